// The real program on an X server of the test's own, with no window manager
// and under real ones: the window's place survives start after start to the
// pixel, and a start asked to be minimized maps iconic.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "IniFile.h"
#include "WindowBounds.h"
#include "quotio_copy.h"
#include "test_environment.h"
#include "virtual_x.h"
#include "window_manager.h"
#include "x_client.h"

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
  xcb_window_t start(const QProcessEnvironment& extra = {}, const QString& program = {}) {
    QProcessEnvironment env = test_env::ForProcess(dir.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program.isEmpty() ? dir.filePath("quotio") : program, {});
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
    EXPECT_TRUE(PollFor([&] { return screen.contains(frame = client->frameGeometry(window)); }, 5000))
        << testing::PrintToString(frame);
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

// What identifies the file's one version: its bytes, its inode (a rewrite
// puts a new file in its place) and its modification time.
std::string FileVersion(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "<missing>";
  QFile file(path);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  return bytes.toStdString() + " inode " + std::to_string(st.st_ino) + " mtime " + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec);
}

// At a fractional scale the frame's corner comes back to the same screen
// pixel on every start, and a start where no one moves or sizes the window
// leaves the settings file as it was: not a byte, not even rewritten.
TEST_P(Desktop, PlaceHoldsAtFractionalScalesAndAStartAloneWritesNothing) {
  for (const char* scale : {"1.25", "1.5", "1.75", "1"}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    QProcessEnvironment env;
    env.insert("QT_SCALE_FACTOR", scale);
    ASSERT_TRUE(QFile::remove(dir.filePath("quotio.ini")) || !QFile::exists(dir.filePath("quotio.ini")));
    store(37, 61, 400);
    std::string version;
    std::optional<QPoint> first;
    for (int round = 0; round <= 3; ++round) {
      SCOPED_TRACE(testing::Message() << "start " << round);
      const xcb_window_t window = start(env);
      ASSERT_NE(window, 0u) << seen;
      const QPoint corner = client->frameGeometry(window).topLeft();
      if (!first) first = corner;
      EXPECT_EQ(corner, *first);
      const double factor = std::stod(scale);
      EXPECT_LE((corner - QPoint(qRound(37 * factor), qRound(61 * factor))).manhattanLength(), 2);
      close(window);
      // The first start completes the file (its height); no later one touches it.
      if (round == 0) version = FileVersion(dir.filePath("quotio.ini"));
      EXPECT_EQ(FileVersion(dir.filePath("quotio.ini")), version);
      EXPECT_EQ(stored(), QPoint(37, 61));
    }
  }
}

// A panel (a dock that reserves the screen's bottom 40 pixels): a place whose
// frame reaches 5 pixels into it comes back moved up by those 5, no more.
TEST_P(Desktop, APlaceOverlappingAPanelMovesOnlyAsFarAsNeeded) {
  if (!managed()) GTEST_SKIP() << "no one keeps a work area without a manager";
  const std::vector<uint32_t> supported = client->cardinals(client->root(), "_NET_SUPPORTED", 1024);
  if (std::find(supported.begin(), supported.end(), client->atom("_NET_WM_STRUT_PARTIAL")) == supported.end())
    GTEST_SKIP() << GetParam() << " keeps no panels out of the work area";
  xcb_connection_t* c = client->connection();
  const xcb_window_t panel = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, client->root(), 0, 728, 1024, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t dock = client->atom("_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, client->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                      &dock);
  const uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1023};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, client->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                      strut);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, client->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
  xcb_map_window(c, panel);
  xcb_flush(c);
  std::vector<uint32_t> area;
  if (!PollFor(
          [&] { return (area = client->cardinals(client->root(), "_NET_WORKAREA")).size() >= 4 && area[3] == 728; },
          5000))
    GTEST_SKIP() << GetParam() << " keeps no work area";

  // The frame's height, from a start where the window fits.
  store(100, 100, 400);
  xcb_window_t window = start();
  ASSERT_NE(window, 0u) << seen;
  const int frameHeight = client->frameGeometry(window).height();
  close(window);

  const int top = 728 - frameHeight + 5;
  store(100, top, 400);
  window = start();
  ASSERT_NE(window, 0u) << seen;
  QRect frame;
  EXPECT_TRUE(PollFor([&] { return (frame = client->frameGeometry(window)).bottom() < 728; }, 5000))
      << testing::PrintToString(frame);
  EXPECT_EQ(frame.topLeft(), QPoint(100, top - 5));
  close(window);
  EXPECT_EQ(stored(), QPoint(100, top - 5));
}

// Both windows carry the program's icon for the window manager
// (_NET_WM_ICON: width, height and the pixels, for each size), and the
// calculator's cannot be made narrower than its settings keep (WM_NORMAL_HINTS'
// minimum size).
TEST_P(Desktop, BothWindowsHaveTheProgramsIcon) {
  if (managed()) GTEST_SKIP() << "the properties are the program's own: one run, without a manager, shows them";
  for (const QString& program : {dir.filePath("quotio"), QString(LINKPROBE_EXE)}) {
    SCOPED_TRACE(program.toStdString());
    const xcb_window_t window = start({}, program);
    ASSERT_NE(window, 0u) << seen;
    const std::vector<uint32_t> icon = client->cardinals(window, "_NET_WM_ICON", 1 << 16);
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (std::size_t i = 0; i + 2 <= icon.size(); i += 2 + std::size_t{icon[i]} * icon[i + 1]) {
      sizes.emplace_back(icon[i], icon[i + 1]);
      // Not blank: the key's blue is opaque somewhere.
      const auto pixels = icon.begin() + static_cast<std::ptrdiff_t>(i + 2);
      EXPECT_TRUE(std::any_of(pixels, pixels + icon[i] * icon[i + 1], [](uint32_t p) { return (p >> 24) == 0xff; }));
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<uint32_t, uint32_t>>{
                         {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    if (program == dir.filePath("quotio")) {
      const std::vector<uint32_t> hints = client->cardinals(window, "WM_NORMAL_HINTS");
      constexpr uint32_t kMinSize = 1u << 4;
      ASSERT_GE(hints.size(), 7u);
      EXPECT_TRUE(hints[0] & kMinSize);
      EXPECT_EQ(hints[5], static_cast<uint32_t>(kMinimumWindowWidth));
    }
    close(window);
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, Desktop, testing::Values("", "openbox", "twm", "icewm"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "NoManager");
                         });

}  // namespace
