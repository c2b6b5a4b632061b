// A control's pop-up menu from the keyboard: the Menu key and Shift+F10, the
// desktop's two keys for it. The menu opens with its first item selected, so
// that the arrows start from it and a screen reader names it at once.
#pragma once

#include <QPoint>

class QEvent;
class QMenu;
class QWidget;

// Shift+F10 or the Menu key pressed, or the context menu event the window
// system makes of the Menu key (X11 sends it ahead of the key itself).
bool AsksForMenuFromKeyboard(const QEvent& event);
// Opens menu at the point of `at` (in its coordinates), its first item selected.
void PopUpFromKeyboard(QMenu* menu, QWidget* at, QPoint point);
