#include "KeyboardMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

bool IsMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

void PopUpFromKeyboard(QMenu* menu, QWidget* at, QPoint point) {
  menu->popup(at->mapToGlobal(point));
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
    menu->setActiveAction(action);
    break;
  }
}
