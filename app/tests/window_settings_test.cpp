// The settings file: where it lives, what the window writes at its end and
// reads at its first show.
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <cstring>
#include <functional>

#include "Exception.h"
#include "Help.h"
#include "IniFile.h"
#include "Messages.h"
#include "Settings.h"
#include "WindowBounds.h"
#include "program_server.h"
#include "quotio_copy.h"
#include "test_environment.h"
#include "window_support.h"

namespace {

TEST(SettingsFileName, TakesTheExtensionOfTheFileNameOnly) {
  const struct {
    const char *program, *settings;
  } cases[] = {
      {"/usr/bin/quotio", "/usr/bin/quotio.ini"},
      {"/home/u/.local/bin/quotio", "/home/u/.local/bin/quotio.ini"},
      {"C:/tools/quotio.exe", "C:/tools/quotio.ini"},
      {"/opt/v1.2/quotio.x.exe", "/opt/v1.2/quotio.x.ini"},
      {"/home/u/.quotio", "/home/u/.quotio.ini"},
      {"quotio", "quotio.ini"},
      {"quotio.", "quotio.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsFileNameFor(c.program).toStdString(), c.settings) << c.program;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(SettingsLocation, UserConfigHomeTakesAnAbsoluteXdgConfigHomeOnly) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  const QString fallback = QDir::homePath() + "/.config";
  const struct {
    const char* xdg;  // nullptr: unset
    QString home;
  } cases[] = {{"/tmp/cfg", "/tmp/cfg"}, {nullptr, fallback}, {"", fallback}, {"relative/cfg", fallback}};
  for (const auto& c : cases) {
    if (c.xdg) qputenv("XDG_CONFIG_HOME", c.xdg);
    else qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigHome(), c.home) << (c.xdg ? c.xdg : "unset");
  }
  if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", saved);
}

constexpr uid_t kNobody = 65534;

// Runs job in a child process and returns what it returned. Under root the
// child gives its rights up first (root writes anywhere, so a read-only
// folder only shows as one to an ordinary user).
std::string InChildWithoutRootRights(const std::function<std::string()>& job) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(1);
    std::string result;
    try {
      result = job();
    } catch (const Exception& e) {
      result = "<threw> " + e.message();
    }
    const bool written = write(pipeFds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    _exit(written ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child failed>";
  return result;
}

// Makes path belong to the user the child runs as, with the given mode.
void Own(const QString& path, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(name.constData(), kNobody, kNobody), 0) << name.constData();
  }
  ASSERT_EQ(chmod(name.constData(), mode), 0) << name.constData();
}

TEST(SettingsLocation, BesideAWritableProgramElseInTheUsersFolder) {
  struct Case {
    const char* name;
    mode_t programFolder;
    const char* beside;  // the file beside the program, or nullptr
    mode_t besideMode;
    const char* user;        // the file already in the user's folder, or nullptr
    std::string expected;    // the location, then what it holds
    bool installed = false;  // the program's installed data folder exists
  };
  const Case cases[] = {
      {"writable folder", 0755, nullptr, 0, "[FORM]\nleft=9\n", "prog/quotio.ini: <none>"},
      {"writable folder and file", 0755, "[FORM]\nleft=1\n", 0644, nullptr, "prog/quotio.ini: [FORM]\nleft=1\n"},
      {"writable folder, read-only file", 0755, "[FORM]\nleft=1\n", 0444, nullptr,
       "config/quotio/quotio.ini: [FORM]\nleft=1\n"},
      {"read-only folder", 0555, nullptr, 0, nullptr, "config/quotio/quotio.ini: <none>"},
      {"read-only folder, writable file", 0555, "[FORM]\nleft=2\n", 0644, nullptr, "prog/quotio.ini: [FORM]\nleft=2\n"},
      {"read-only folder and file: the user's copy starts from it", 0555, "[FORM]\nleft=3\n", 0444, nullptr,
       "config/quotio/quotio.ini: [FORM]\nleft=3\n"},
      {"read-only folder and file: the user's own file wins", 0555, "[FORM]\nleft=3\n", 0444, "[FORM]\nleft=4\n",
       "config/quotio/quotio.ini: [FORM]\nleft=4\n"},
      // An installed program shares its bin/ with the prefix's other programs:
      // never its settings, even where the user may write (~/.local/bin).
      {"installed, writable folder", 0755, nullptr, 0, nullptr, "config/quotio/quotio.ini: <none>", true},
      {"installed, writable folder and file: the user's copy starts from it", 0755, "[FORM]\nleft=5\n", 0644, nullptr,
       "config/quotio/quotio.ini: [FORM]\nleft=5\n", true},
      {"installed, the user's own file wins", 0755, "[FORM]\nleft=5\n", 0644, "[FORM]\nleft=6\n",
       "config/quotio/quotio.ini: [FORM]\nleft=6\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(root + "prog") && QDir().mkpath(root + "config"));
    if (c.installed) {
      ASSERT_TRUE(QDir(root + "prog").mkpath(InstalledDataFolderFromProgram()));
    }
    if (c.beside) {
      WriteAll(root + "prog/quotio.ini", c.beside);
      Own(root + "prog/quotio.ini", c.besideMode);
    }
    if (c.user) {
      ASSERT_TRUE(QDir().mkpath(root + "config/quotio"));
      WriteAll(root + "config/quotio/quotio.ini", c.user);
      Own(root + "config/quotio", 0755);
      Own(root + "config/quotio/quotio.ini", 0644);
    }
    Own(root + "config", 0755);
    Own(root + "prog", c.programFolder);

    const std::string got = InChildWithoutRootRights([&] {
      const QString location = SettingsFileLocation(root + "prog/quotio", root + "config");
      QFile file(location);
      const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
      // The location must take a write: the settings are saved there at exit.
      TIniFile(location).WriteInteger("FORM", "top", 5);
      const bool saved = TIniFile(location).ReadInteger("FORM", "top", 0) == 5;
      return location.mid(root.size()).toStdString() + ": " + contents.toStdString() + (saved ? "" : " <not saved>");
    });
    EXPECT_EQ(got, c.expected);
    // A portable copy leaves the user's folder alone.
    if (c.expected.starts_with("prog/") && !c.user) {
      EXPECT_FALSE(QFileInfo::exists(root + "config/quotio"));
    }
    Own(root + "prog", 0755);
  }
}

TEST(SettingsLocation, AUserFolderThatCannotBeMadeIsLeftToTheWriteToReport) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString root = dir.path() + "/";
  ASSERT_TRUE(QDir().mkpath(root + "prog") && QDir().mkpath(root + "config"));
  Own(root + "prog", 0555);
  Own(root + "config", 0555);
  const std::string got = InChildWithoutRootRights(
      [&] { return SettingsFileLocation(root + "prog/quotio", root + "config").mid(root.size()).toStdString(); });
  EXPECT_EQ(got, "config/quotio/quotio.ini");
  EXPECT_FALSE(QFileInfo::exists(root + "config/quotio"));
}

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallFontSubstitutions();
    ASSERT_TRUE(dir.isValid());
  }
  // A shown window over the test's settings file.
  std::unique_ptr<Tfquotio> open(const QString& path) const {
    auto window = std::make_unique<Tfquotio>(path);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  QString path() const { return dir.filePath("quotio.ini"); }

  QTemporaryDir dir;
  ErrorBoxRecorder boxes;
};

TEST_F(SettingsTest, BoundsAreWrittenAtTheEndAndReadAtTheFirstShow) {
  int height = 0;
  {
    auto window = open(path());
    window->move(130, 90);
    window->resize(520, window->height() + 40);
    height = window->height();
  }
  const TIniFile ini(path());
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), 90);
  EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 130);
  EXPECT_EQ(ini.ReadInteger("FORM", "width", -1), 520);
  EXPECT_EQ(ini.ReadInteger("FORM", "height", -1), height);

  auto again = open(path());
  EXPECT_EQ(again->pos(), QPoint(130, 90));
  EXPECT_EQ(again->width(), 520);
  EXPECT_EQ(again->hist->width(), 520 + 8 - 18);
  EXPECT_EQ(again->height(), height) << "the layout decides the height";
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SettingsTest, MissingOrNonIntegerKeysLeaveTheirBoundsAlone) {
  const auto designed = open(dir.filePath("unused.ini"));  // no file: the designed bounds
  const struct {
    QByteArray file;
    QPoint pos;
    int width;
  } cases[] = {
      {"[FORM]\nwidth=480\n", designed->pos(), 480},
      {"[FORM]\r\ntop=abc\r\nleft=12x\r\nwidth= 500 \r\n", designed->pos(), 500},
      {"[form]\nLEFT=40\nTop=+30\n", QPoint(40, 30), designed->width()},
      {"[OTHER]\nwidth=480\n", designed->pos(), designed->width()},
      {"width=480\n", designed->pos(), designed->width()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    WriteAll(path(), c.file);
    const auto window = open(path());
    EXPECT_EQ(window->pos(), c.pos);
    EXPECT_EQ(window->width(), c.width);
    EXPECT_EQ(window->height(), designed->height());
    window->showMinimized();  // keeps the file for the next case
  }
}

TEST_F(SettingsTest, NothingIsWrittenWhenMinimizedOrMaximized) {
  const QByteArray kept = "; by hand\n[FORM]\nwidth=480\n";
  for (const auto state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
    WriteAll(path(), kept);
    {
      auto window = open(path());
      window->setWindowState(state);
    }
    EXPECT_EQ(ReadAll(path()), kept) << state;
  }
  {
    auto window = open(dir.filePath("none.ini"));
    window->showMinimized();
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("none.ini")));
}

TEST_F(SettingsTest, OtherSectionsAndKeysSurviveTheWrite) {
  WriteAll(path(), "[Recent]\nfile=a.txt\n\n[FORM]\ncolour=7\nwidth=480\n");
  { auto window = open(path()); }
  const QByteArray written = ReadAll(path());
  EXPECT_TRUE(written.startsWith("[Recent]\nfile=a.txt\n\n[FORM]\ncolour=7\nwidth=480\n")) << written.toStdString();
  EXPECT_TRUE(written.contains("\ntop=")) << written.toStdString();
}

// Whatever the file holds, the window comes up whole on a screen, and what it
// writes back at its end can be shown again.
TEST_F(SettingsTest, BadFilesGiveAWindowWholeOnAScreen) {
  const auto designed = open(dir.filePath("unused.ini"));
  const QRect screen = designed->screen()->availableGeometry();
  const QByteArray cases[] = {
      "",
      QByteArray("\x00\xff[FORM\n==\n[FORM]]\nwidth\n\x81", 19),
      "[FORM]\nwidth=-1\n",
      "[FORM]\nwidth=0\nheight=0\n",
      "[FORM]\nwidth=1\n",
      "[FORM]\nwidth=100000\nheight=100000\n",
      "[FORM]\nleft=-5000\ntop=-5000\n",
      "[FORM]\nleft=99999\ntop=99999\n",
      "[FORM]\nleft=2147483647\ntop=-2147483648\nwidth=2147483647\n",
      "[FORM]\nleft=1e3\ntop=0x10\nwidth=abc\n",
  };
  for (const auto& file : cases) {
    SCOPED_TRACE(file.toStdString());
    WriteAll(path(), file);
    {
      const auto window = open(path());
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(screen.contains(window->frameGeometry())) << "at " << window->x() << "," << window->y();
      EXPECT_GE(window->width(), kMinimumWindowWidth);
      EXPECT_EQ(window->height(), designed->height());
    }
    const TIniFile ini(path());
    const QRect written(ini.ReadInteger("FORM", "left", -1), ini.ReadInteger("FORM", "top", -1),
                        ini.ReadInteger("FORM", "width", -1), ini.ReadInteger("FORM", "height", -1));
    EXPECT_TRUE(screen.contains(written)) << "written back: " << ReadAll(path()).toStdString();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// The window is never narrower than its settings keep: a width below it
// (a user's drag, a program's resize) stops there, and is written back.
TEST_F(SettingsTest, TheWindowIsNeverNarrowerThanItsSettingsKeep) {
  {
    auto window = open(path());
    window->resize(kMinimumWindowWidth - 40, window->height());
    EXPECT_EQ(window->width(), kMinimumWindowWidth);
    EXPECT_TRUE(BoundsCanBeShown(QRect(window->pos(), window->minimumSize()), {window->screen()->availableGeometry()}));
  }
  EXPECT_EQ(TIniFile(path()).ReadInteger("FORM", "width", -1), kMinimumWindowWidth);
}

// A window that was never shown and lies on no screen (the state a bad file
// left it in before) writes nothing: every later start would be invisible too.
// (No width can be too small any more: the window's minimum is the least the
// settings keep.)
TEST_F(SettingsTest, BoundsThatCannotBeShownAreNotWritten) {
  {
    Tfquotio window(path());
    window.move(-900000, -900000);
  }
  EXPECT_FALSE(QFile::exists(path()));
}

// The settings file is unreadable (a directory stands in its place): the
// designed bounds, and the write at the end is reported.
TEST_F(SettingsTest, AnUnreadableFileGivesTheDesignedBounds) {
  const auto designed = open(dir.filePath("unused.ini"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("quotio.ini"));
  {
    const auto window = open(path());
    EXPECT_EQ(window->geometry(), designed->geometry());
  }
  ASSERT_EQ(boxes.texts.size(), 1u);
}

// Only a regular file is a settings file. In the place of one, a FIFO (whose
// open would wait for a writer for good), a socket, a device, or a link to
// any of these: the window comes up at once with the designed bounds, says
// once at its end that the file cannot be used, and leaves the node as it
// was. Without read rights (which root has anyway) a file is kept as it is.
TEST_F(SettingsTest, AFileThatCannotBeUsedIsKeptAndSaidOnce) {
  const auto designed = open(dir.filePath("unused.ini"));
  const QByteArray kept = "; by hand\n[Other]\nkey=1\n[FORM]\nwidth=480\n";
  const QByteArray node = QFile::encodeName(path());
  const QByteArray target = QFile::encodeName(dir.filePath("target"));
  const std::string notRegular = " は通常のファイルではないため、使えません.";
  struct Case {
    const char* name;
    std::function<bool()> make;  // false: not here
    std::string said;            // after the path
    mode_t kind;                 // what stays at the path, through links
  };
  const auto socketAt = [](const QByteArray& at) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(at.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, at.constData(), static_cast<std::size_t>(at.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);  // the socket file stays
    return bound;
  };
  const Case cases[] = {
      {"a FIFO", [&] { return ::mkfifo(node.constData(), 0600) == 0; }, notRegular, S_IFIFO},
      {"a socket", [&] { return socketAt(node); }, notRegular, S_IFSOCK},
      {"a device (/dev/null's)", [&] { return ::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       notRegular, S_IFCHR},
      {"a link to a FIFO",
       [&] { return ::mkfifo(target.constData(), 0600) == 0 && ::symlink("target", node.constData()) == 0; },
       notRegular, S_IFIFO},
      {"a file without read rights",
       [&] {
         WriteAll(path(), kept);
         return geteuid() != 0 && ::chmod(node.constData(), 0200) == 0;
       },
       " を読み込めないため、書き換えません.", S_IFREG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path());
    QFile::remove(dir.filePath("target"));
    boxes.texts.clear();
    if (!c.make()) continue;  // a device node needs root, a file without rights a user
    {
      const auto window = open(path());
      EXPECT_EQ(window->geometry(), designed->geometry());
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(Utf8(boxes.texts[0]), path().toStdString() + c.said);
    struct stat st {};
    ASSERT_EQ(::stat(node.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the node was replaced";
    if (c.kind == S_IFREG) {
      ::chmod(node.constData(), 0600);
      EXPECT_EQ(ReadAll(path()), kept);
    }
  }
}

// A symbolic link is written through to the file it names, a chain of links
// included, and one that names no file yet makes it; the links stay.
TEST_F(SettingsTest, LinksAreWrittenThroughToTheFileTheyName) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const struct {
    const char* name;
    QByteArray existing;                             // what the named file holds, or null for none
    std::vector<std::pair<QString, QString>> links;  // link, what it names
  } cases[] = {
      {"to a file", "; mine\n[FORM]\nwidth=480\n", {{"quotio.ini", "real/settings.ini"}}},
      {"dangling", QByteArray(), {{"quotio.ini", "real/settings.ini"}}},
      {"a chain, dangling",
       QByteArray(),
       {{"quotio.ini", "middle.ini"}, {"middle.ini", dir.filePath("real/settings.ini")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, named] : c.links) QFile::remove(dir.filePath(link));
    QFile::remove(dir.filePath("real/settings.ini"));
    boxes.texts.clear();
    if (!c.existing.isNull()) WriteAll(dir.filePath("real/settings.ini"), c.existing);
    for (const auto& [link, named] : c.links) {
      ASSERT_EQ(::symlink(QFile::encodeName(named).constData(), QFile::encodeName(dir.filePath(link)).constData()), 0);
    }
    {
      auto window = open(path());
      window->move(130, 90);
    }
    EXPECT_TRUE(boxes.texts.empty()) << Utf8(boxes.texts.front());
    for (const auto& [link, named] : c.links)
      EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink()) << link.toStdString();
    const QByteArray written = ReadAll(dir.filePath("real/settings.ini"));
    EXPECT_TRUE(written.startsWith(c.existing.isNull() ? "[FORM]\n" : c.existing)) << written.toStdString();
    EXPECT_EQ(TIniFile(path()).ReadInteger("FORM", "left", -1), 130);
  }
}

// Without read rights the file is neither read nor rewritten, for an
// ordinary user (root reads it anyway); the write says why.
TEST(SettingsFile, AFileThatCannotBeReadIsNotRewritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString file = dir.filePath("quotio.ini");
  const QByteArray kept = "; by hand\n[Other]\nkey=1\n[FORM]\nwidth=480\n";
  WriteAll(file, kept);
  Own(dir.path(), 0755);
  Own(file, 0200);
  const std::string got = InChildWithoutRootRights([&] {
    TIniFile ini(file);
    const int width = ini.ReadInteger("FORM", "width", -1);
    ini.WriteInteger("FORM", "top", 5);
    return "written, width " + std::to_string(width);
  });
  EXPECT_EQ(Utf8(got), "<threw> " + file.toStdString() + " を読み込めないため、書き換えません");
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
  EXPECT_EQ(ReadAll(file), kept);
}

#ifdef QUOTIO_EXE
// The real program with a FIFO as its settings file: it comes up at once
// (the open of a FIFO without a writer would hold it there for good, deaf
// to signals), a termination signal ends it, it says once on standard error
// that the file cannot be used, and the FIFO stays.
TEST(SettingsProgram, AFifoAsTheSettingsFileHoldsNothingUp) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CopyQuotio(dir.filePath("quotio").toStdString());
  const QByteArray fifo = QFile::encodeName(dir.filePath("quotio.ini"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  QProcess process;
  process.setProcessEnvironment(test_env::ForProcess(dir.path()));
  process.start(dir.filePath("quotio"), {});
  ASSERT_TRUE(process.waitForStarted(10000));
  EXPECT_TRUE(dde_test::ServesItsTopic(process)) << "the window is up";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(errors.count(dir.filePath("quotio.ini") + u" は通常のファイルではないため、使えません"_qs), 1)
      << errors.toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

// Placement among several screens: the window goes whole onto the screen it
// overlaps most, moved as little as it takes.
TEST(PlaceOnScreen, MovesTheWindowTheLeastOntoTheScreenItOverlapsMost) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  const QSize fallback(417, 160);
  const QSize frame(8, 30);
  const struct {
    const char* name;
    QRect wanted, placed;
  } cases[] = {
      {"whole on the first", QRect(268, 478, 417, 160), QRect(268, 478, 417, 160)},
      {"whole on the second", QRect(2000, 100, 417, 160), QRect(2000, 100, 417, 160)},
      {"across both, mostly on the second", QRect(1800, 100, 417, 160), QRect(1920, 100, 417, 160)},
      {"below the first", QRect(100, 1070, 417, 160), QRect(100, 1080 - 190, 417, 160)},
      {"off every screen", QRect(-9000, -9000, 417, 160), QRect(0, 0, 417, 160)},
      {"wider than the screen it is on", QRect(2000, 0, 3000, 160), QRect(1920, 0, 1280 - 8, 160)},
      {"no width", QRect(100, 100, 0, 160), QRect(100, 100, 417, 160)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceOnScreen(c.wanted, fallback, screens, frame), c.placed);
  }
}

TEST_F(SettingsTest, AnUnwritableFileIsReportedAndTheWindowClosesAnyway) {
  const QString unwritable = dir.filePath("no-such-directory/quotio.ini");
  { auto window = open(unwritable); }
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), unwritable.toStdString() + " に書き込めません.");
}

}  // namespace
