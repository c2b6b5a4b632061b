#include "LineAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Marks the combo boxes that get the interface below.
constexpr const char* kOwnInterface = "quotioLineAccessible";

class LineAccessible : public QAccessibleWidget {
 public:
  explicit LineAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    // The name is the widget's accessible name (QAccessibleWidget's); the
    // value is what the line holds.
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }

  // The pop-up list first, then the edit line, as Qt orders them.
  int childCount() const override { return box()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const bool open = box()->view()->isVisible();
    s.expandable = true;
    s.expanded = open;
    s.collapsed = !open;
    s.hasPopup = true;
    s.editable = box()->isEditable();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      if (box()->view()->isVisible()) {
        box()->hidePopup();
      } else {
        box()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* LineFactory(const QString&, QObject* object) {
  auto* box = qobject_cast<QComboBox*>(object);
  if (box == nullptr || !box->property(kOwnInterface).toBool()) return nullptr;
  return new LineAccessible(box);
}

}  // namespace

void InstallLineAccessible(QComboBox* line) {
  line->setProperty(kOwnInterface, true);
  QAccessible::installFactory(LineFactory);
  // Qt keeps the first interface made for an object; one made before the
  // factory was there (an event sent while the line was built) goes.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(line);
  if (made != nullptr && dynamic_cast<LineAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}
