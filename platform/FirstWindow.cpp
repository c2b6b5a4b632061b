#include "FirstWindow.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Minimizes its window at the window's first show event (before the map),
// then goes.
class MinimizeAtShow : public QObject {
 public:
  explicit MinimizeAtShow(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      window_->removeEventFilter(this);
      window_->setWindowState((window_->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void ShowFirstWindow(QWidget& window) {
  const bool minimized = qgetenv(kStartMinimizedVariable) == QByteArrayLiteral("1");
  qunsetenv(kStartMinimizedVariable);
  if (minimized) {
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.installEventFilter(new MinimizeAtShow(&window));
  }
  window.show();
}
