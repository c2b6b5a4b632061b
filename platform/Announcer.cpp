/*
 * Qt asks an installed factory for each widget's accessible interface, and a marked announcer gets
 * one with the notification role.
 */
#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

constexpr const char* kAnnouncer = "quotioAnnouncer";

class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
};

QAccessibleInterface* AnnouncerFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Null for an object without the mark leaves it to Qt's own accessible interfaces.
  if (widget == nullptr || !widget->property(kAnnouncer).toBool()) return nullptr;
  return new AnnouncerAccessible(widget);
}

}  // namespace

TAnnouncer::TAnnouncer(QWidget* window) : QWidget(window) {
  setProperty(kAnnouncer, true);
  QAccessible::installFactory(AnnouncerFactory);
  setGeometry(0, 0, 1, 1);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TAnnouncer::Announce(const QString& text) {
  // Coming up again is what a screen reader speaks; the text is its name.
  hide();
  // Named while still hidden, so the show that follows already carries the new text.
  setAccessibleName(text);
  show();
}
