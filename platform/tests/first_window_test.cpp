// A program started to serve another comes up minimized without taking the
// focus, once: the request is used up by the first window.
#include <gtest/gtest.h>

#include <QWidget>

#include "FirstWindow.h"

TEST(FirstWindow, StartRequestAppliesToTheFirstWindowOnly) {
  qputenv(kStartMinimizedVariable, "1");
  QWidget first;
  ShowFirstWindow(first);
  EXPECT_TRUE(first.isVisible());
  EXPECT_TRUE(first.isMinimized());
  EXPECT_TRUE(first.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(qEnvironmentVariableIsSet(kStartMinimizedVariable)) << "a program started later would inherit it";

  QWidget second;
  ShowFirstWindow(second);
  EXPECT_TRUE(second.isVisible());
  EXPECT_FALSE(second.isMinimized());
}

TEST(FirstWindow, OtherValuesShowTheWindowNormally) {
  for (const char* value : {"0", "", "yes"}) {
    SCOPED_TRACE(value);
    qputenv(kStartMinimizedVariable, value);
    QWidget window;
    ShowFirstWindow(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  }
}
