#include "FirstWindow.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Whether the window system is Wayland's: there a start state given before
// the map is dropped (see MinimizeAfterFirstFrame).
bool OnWayland() { return QGuiApplication::platformName().startsWith(u"wayland"_qs); }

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

// On Wayland: xdg-shell has no minimized start state, and a compositor maps a
// surface (into its normal layer, often with the keyboard focus) at its first
// commit with content, whatever was asked before. So the window asks to be
// minimized (xdg_toplevel.set_minimized, which Qt sends for the minimized
// state) once that first frame is out: after the first expose, whose paint
// the widgets commit while they handle it. Then goes.
class MinimizeAfterFirstFrame : public QObject {
 public:
  explicit MinimizeAfterFirstFrame(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window-system window exists from the show event on (just before
    // the map); its expose events do not reach the widget.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      window_->removeEventFilter(this);
      window_->windowHandle()->installEventFilter(this);
    } else if (event->type() == QEvent::Expose && window_->windowHandle() == watched &&
               window_->windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      // The next turn of the event loop: the expose's frame is committed by then.
      QTimer::singleShot(0, window_, [window = QPointer<QWidget>(window_)] {
        if (window) window->windowHandle()->setWindowState(Qt::WindowMinimized);
      });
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
    if (OnWayland()) {
      window.installEventFilter(new MinimizeAfterFirstFrame(&window));
    } else {
      window.installEventFilter(new MinimizeAtShow(&window));
    }
  }
  window.show();
}
