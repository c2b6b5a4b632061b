// The real program on an X server of the test's own, with no window manager
// and under real ones: the window's place survives start after start to the
// pixel, and a start asked to be minimized maps iconic.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <sstream>
#include <string>

#include "IniFile.h"
#include "virtual_x.h"
#include "window_manager.h"
#include "x_client.h"
#include "quotio_copy.h"

// Readable points and rectangles in the failures.
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << "x" << r.height();
}

namespace {

// Polls `done` until it holds or `ms` have passed.
template <typename Done>
bool PollFor(Done done, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QThread::msleep(10);
  }
  return true;
}

// quotio, copied into a directory of its own so that its settings file lands
// there, run on the X server under the manager named (none when empty).
class Desktop : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (x.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(dir.isValid());
    CopyQuotio(dir.filePath("quotio").toStdString());
    client = std::make_unique<XClient>(x.display());
    ASSERT_TRUE(client->connected());
    if (*GetParam()) {
      manager = std::make_unique<WindowManager>(GetParam(), x.display());
      if (!manager->available()) GTEST_SKIP() << GetParam() << " is not installed or does not start";
    }
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  bool managed() const { return manager != nullptr; }

  // Starts quotio and returns its window once it is on the screen: mapped,
  // and with a manager, taken on by it (WM_STATE set).
  xcb_window_t start(const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) env.remove(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    env.insert("XDG_RUNTIME_DIR", dir.path());
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(dir.filePath("quotio"), {});
    if (!process.waitForStarted(10000)) return 0;
    xcb_window_t window = 0;
    PollFor([&] {
      const std::vector<xcb_window_t> windows = client->windowsOf(process.processId());
      std::ostringstream state;
      state << windows.size() << " windows";
      seen = state.str();
      if (windows.size() != 1) return false;
      state << ", WM_STATE " << client->wmState(windows[0]).value_or(99) << ", viewable "
            << client->viewable(windows[0]) << ", process " << process.state();
      seen = state.str();
      const bool shown = managed() ? client->wmState(windows[0]).has_value() : client->viewable(windows[0]);
      if (shown) window = windows[0];
      return shown;
    });
    return window;
  }
  // Closes the window as its frame's close button does; the program ends.
  void close(xcb_window_t window) {
    client->requestClose(window);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
  }
  void store(int left, int top, int width) {
    TIniFile ini(dir.filePath("quotio.ini"));
    ini.WriteInteger("FORM", "left", left);
    ini.WriteInteger("FORM", "top", top);
    ini.WriteInteger("FORM", "width", width);
  }
  QPoint stored() const {
    const TIniFile ini(dir.filePath("quotio.ini"));
    return QPoint(ini.ReadInteger("FORM", "left", -1), ini.ReadInteger("FORM", "top", -1));
  }

  VirtualX x;
  // What start() last saw of the program's windows, for a failure's message.
  std::string seen;
  std::unique_ptr<XClient> client;
  std::unique_ptr<WindowManager> manager;
  QTemporaryDir dir;
  QProcess process;
};

// The stored corner is the outer one: the frame's where a manager draws one.
// It comes back to the pixel on every start, also close to the screen's top
// edge, where a creeping window would soon have its title bar off the screen.
TEST_P(Desktop, PlaceRoundTripsOverStartsAndCloses) {
  for (const QPoint place : {QPoint(300, 300), QPoint(7, 10)}) {
    SCOPED_TRACE(testing::Message() << "stored at " << place.x() << "," << place.y());
    store(place.x(), place.y(), 500);
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE(testing::Message() << "start " << round);
      const xcb_window_t window = start();
      ASSERT_NE(window, 0u) << seen;
      const QRect frame = client->frameGeometry(window);
      const QRect inner = client->geometry(window);
      EXPECT_EQ(frame.topLeft(), place);
      if (managed()) {
        EXPECT_GT(inner.top(), frame.top()) << "the manager's title bar is above the window";
      }
      EXPECT_EQ(inner.width(), 500);
      close(window);
      EXPECT_EQ(stored(), place);
    }
  }
}

// A place off the screen (a bad or stale file) gives a window whose frame,
// title bar and all, lies whole on the screen; so does what it writes back.
TEST_P(Desktop, PlaceOffTheScreenComesUpWholeWithItsFrame) {
  const QRect screen(0, 0, 1024, 768);
  for (const QPoint place : {QPoint(99999, 99999), QPoint(-5000, -5000)}) {
    SCOPED_TRACE(testing::Message() << "stored at " << place.x() << "," << place.y());
    store(place.x(), place.y(), 500);
    const xcb_window_t window = start();
    ASSERT_NE(window, 0u) << seen;
    QRect frame;
    EXPECT_TRUE(PollFor([&] { return screen.contains(frame = client->frameGeometry(window)); }, 5000)) << testing::PrintToString(frame);
    close(window);
    EXPECT_TRUE(screen.contains(stored()));
  }
}

// Started for another program, the window maps iconic: it asks for it before
// it maps (WM_HINTS), and a manager honours it (WM_STATE).
TEST_P(Desktop, StartedMinimizedMapsIconic) {
  QProcessEnvironment env;
  env.insert("QUOTIO_START_MINIMIZED", "1");
  const xcb_window_t window = start(env);
  ASSERT_NE(window, 0u) << seen;
  EXPECT_EQ(client->initialStateHint(window), kIconicState);
  if (managed()) {
    EXPECT_EQ(client->wmState(window), kIconicState);
    EXPECT_FALSE(client->viewable(window)) << "an icon, not a window on the screen";
  }
  close(window);
}

INSTANTIATE_TEST_SUITE_P(Managers, Desktop, testing::Values("", "openbox", "twm"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "NoManager");
                         });

}  // namespace
