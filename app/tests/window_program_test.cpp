// The program as a whole: help, failures inside handlers, the screenshot of
// the window, and the real program starting and quitting.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>

#include "Help.h"
#include "IniFile.h"
#include "MessageFormat.h"
#include "Messages.h"
#include "helper_output.h"
#include "program_server.h"
#include "quotio_copy.h"
#include "screenshots.h"
#include "test_environment.h"
#include "window_support.h"

namespace {

class HelpTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    saved = ApplicationHelpFile();
  }
  void TearDown() override {
    SetApplicationHelpFile(saved);
    SetHelpOpener("xdg-open");
    WindowTest::TearDown();
  }
  std::string message(std::string_view pattern, const QString& path) const {
    return Utf8(ErrorBoxText(FormatMessage(pattern, ToCp932(path))));
  }
  // An empty help file in the test's directory, made the application's.
  QString helpFile() const {
    QString path = dir.filePath("quotio.html");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    SetApplicationHelpFile(path);
    return path;
  }
  // An opener that notes its process id in "opener.pid" and the file it was
  // given in "opened" (whole once it exists), then ends with the given
  // status, as xdg-open does.
  void useOpener(int status) const {
    const QString script = dir.filePath("opener");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("#!/bin/sh\necho $$ > '%1.pid'\nprintf '%s' \"$1\" > '%2.part'\nmv '%2.part' '%2'\nexit %3\n")
                   .arg(script, dir.filePath("opened"))
                   .arg(status)
                   .toUtf8());
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetHelpOpener(script);
  }
  // Waits until the opener has run and the window has heard of its end: Qt
  // reaps the process in the handler that reports its end, so once its id is
  // gone the window's handler has run.
  QByteArray opened() const {
    QFile file(dir.filePath("opened"));
    if (!QTest::qWaitFor([&] { return file.exists(); }, 5000)) return "<not run>";
    QFile pidFile(dir.filePath("opener.pid"));
    const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toInt() : 0;
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pid <= 0 || ::kill(pid, 0) != 0; }, 5000)) << "the opener never ended";
    QFile::remove(pidFile.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not run>");
  }
  QString saved;
};

TEST_F(HelpTest, HelpFileIsFoundBesideTheProgramElseInTheInstalledDataFolder) {
  // An installed tree: prefix/bin/quotio and its data folder.
  const QString bin = dir.filePath("prefix/bin");
  const QString data = QDir::cleanPath(bin + "/" + InstalledDataFolderFromProgram());
  ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(data));
  const auto touch = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
  };
  EXPECT_EQ(HelpPathFor(bin, "quotio.html"), bin + "/quotio.html") << "nowhere: the message names the place beside";
  ASSERT_TRUE(touch(data + "/quotio.html"));
  EXPECT_EQ(HelpPathFor(bin, "quotio.html"), data + "/quotio.html");
  ASSERT_TRUE(touch(bin + "/quotio.html"));
  EXPECT_EQ(HelpPathFor(bin, "quotio.html"), bin + "/quotio.html") << "a portable copy's own page comes first";
  EXPECT_EQ(HelpPathFor(bin, "/elsewhere/quotio.html"), "/elsewhere/quotio.html");

#ifdef QUOTIO_EXE
  // The build tree: the page sits beside the program.
  const QString built = QFileInfo(QUOTIO_EXE).absolutePath();
  EXPECT_EQ(HelpPathFor(built, "quotio.html"), built + "/quotio.html");
  EXPECT_TRUE(QFileInfo(built + "/quotio.html").isFile());
#endif
}

// The page the program opens: UTF-8 as it declares, and every link of its
// table of contents leads to a heading on the page.
TEST(HelpPage, IsUtf8AndItsContentsLinksResolve) {
  QFile file(QUOTIO_SOURCE_DIR "/app/data/quotio.html");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray page = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(page);
  EXPECT_FALSE(utf8.hasError());
  EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.contains("<html lang=\"ja\">"));
  const QRegularExpression link(R"re(href="#([^"]+)")re");
  int links = 0;
  for (const auto& match : link.globalMatch(text)) {
    ++links;
    EXPECT_TRUE(text.contains(QString("id=\"%1\"").arg(match.captured(1)))) << match.captured(1).toStdString();
  }
  EXPECT_GE(links, 10);
}

TEST_F(HelpTest, MissingHelpFileIsReported) {
  const QString path = dir.filePath("quotio.html");
  SetApplicationHelpFile(path);
  window->HelpButton->click();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), message(msg::kHelpNotFound, path));
}

TEST_F(HelpTest, TheButtonAndF1OpenTheHelpFileWithTheDesktopsOpener) {
  const QString path = helpFile();
  useOpener(0);
  window->HelpButton->click();
  EXPECT_EQ(opened(), path.toUtf8());
  QFile::remove(dir.filePath("opened"));
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(opened(), path.toUtf8());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(HelpTest, NoViewerIsReportedAlsoWhenTheOpenerStartsButFails) {
  const QString path = helpFile();
  useOpener(3);  // xdg-open's status when it finds no viewer
  window->HelpButton->click();
  EXPECT_TRUE(boxes.texts.empty()) << "the opener runs without blocking the window";
  EXPECT_EQ(opened(), path.toUtf8());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), message(msg::kHelpNoViewer, path));

  SetHelpOpener(dir.filePath("no-such-opener"));
  window->HelpButton->click();
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(Utf8(boxes.texts[1]), message(msg::kHelpNoViewer, path));
}

// The picture for the README: the window after an evaluation.
TEST_F(WindowTest, Screenshot) {
  window->resize(425, window->height());
  evaluate("1/3+0.25*(2/5)^2");
  type("+1/2");
  const QImage shot = window->grab().toImage();
  const QString path = ScreenshotPath(u"quotio.png"_qs);
  EXPECT_TRUE(shot.save(path)) << path.toStdString();
  // Something is drawn in the formula's strip besides the background.
  const QImage strip = window->disp->grab().toImage();
  bool inked = false;
  for (int y = 0; y < strip.height() && !inked; ++y)
    for (int x = 0; x < strip.width() && !inked; ++x) inked = qGray(strip.pixel(x, y)) < 128;
  EXPECT_TRUE(inked);
}

#ifdef QUOTIO_EXE
// The real program, copied into a directory of its own so that its settings
// file lands there: it starts, and a termination signal ends it cleanly, its
// settings saved.
TEST(Program, StartsAndQuitsCleanlyOnATerminationSignal) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("quotio");
  CopyQuotio(program.toStdString());

  QProcess process;
  process.setProcessEnvironment(test_env::ForProcess(dir.path()));
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));
  ASSERT_TRUE(dde_test::ServesItsTopic(process)) << "the window is up";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);

  const TIniFile ini(dir.filePath("quotio.ini"));
  EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 268);
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), 478);
  EXPECT_EQ(ini.ReadInteger("FORM", "width", -1), 417);
}

// An installed copy: its folder is not the user's to write, so the settings
// go to the user's configuration folder. Under root the program runs as an
// ordinary user, for whom the folder really is read-only.
TEST(Program, ReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + "/";
  ASSERT_TRUE(QDir().mkpath(root + "bin") && QDir().mkpath(root + "config") && QDir().mkpath(root + "run"));
  CopyQuotio((root + "bin/quotio").toStdString());
  const bool asRoot = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  const auto mode = [&](const QString& path, mode_t bits, bool toUser) {
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(chmod(name.constData(), bits), 0);
    if (asRoot && toUser) {
      ASSERT_EQ(chown(name.constData(), kNobody, kNobody), 0);
    }
  };
  mode(dir.path(), 0755, false);
  mode(root + "bin", 0555, false);
  mode(root + "config", 0700, true);
  mode(root + "run", 0700, true);

  QProcess process;
  QProcessEnvironment env = test_env::ForProcess(root + "run");
  env.insert("XDG_CONFIG_HOME", root + "config");
  env.insert("LC_ALL", "C.UTF-8");  // what it says in English, as read below
  process.setProcessEnvironment(env);
  if (asRoot) {
    process.setChildProcessModifier([] {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    });
  }
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(root + "bin/quotio", {});
  ASSERT_TRUE(process.waitForStarted(10000));
  if (asRoot) {
    // As nobody it cannot reach the test's bus (a session bus takes its own
    // user only), and says so once it takes termination signals.
    EXPECT_NE(ReadTagged(process, "quotio: the evaluation service is off", 20000), "<none>");
  } else {
    EXPECT_TRUE(dde_test::ServesItsTopic(process)) << "the window is up";
  }
  ASSERT_EQ(process.state(), QProcess::Running);
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);

  EXPECT_FALSE(QFile::exists(root + "bin/quotio.ini"));
  const TIniFile ini(root + "config/quotio/quotio.ini");
  EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 268);
  EXPECT_EQ(ini.ReadInteger("FORM", "width", -1), 417);
  mode(root + "bin", 0755, false);
}
#endif

}  // namespace
