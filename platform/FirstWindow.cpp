#include "FirstWindow.h"

#include <QByteArray>
#include <QWidget>

void ShowFirstWindow(QWidget& window) {
  const bool minimized = qgetenv(kStartMinimizedVariable) == QByteArrayLiteral("1");
  qunsetenv(kStartMinimizedVariable);
  if (!minimized) {
    window.show();
    return;
  }
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.showMinimized();
}
