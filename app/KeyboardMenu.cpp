/*
 * Recognises a keyboard request for a menu in either kind of event, and opens the menu with its
 * first usable entry active.
 */
#include "KeyboardMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

bool AsksForMenuFromKeyboard(const QEvent& event) {
  if (event.type() == QEvent::ContextMenu) {
    return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard;
  }
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  // The keypad flag is dropped because the modifiers are compared exactly: Ctrl+Shift+F10 does not
  // match.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

void PopUpFromKeyboard(QMenu* menu, QWidget* at, QPoint point) {
  menu->popup(at->mapToGlobal(point));
  for (QAction* action : menu->actions()) {
    // If no entry passes, the menu stays open with none selected.
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
    menu->setActiveAction(action);
    break;
  }
}
