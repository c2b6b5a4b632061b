// The clipboard of a real X server (Xvfb), which the offscreen platform does
// not have: a clipboard owner that never answers, and the middle button's
// primary selection. The owner and the window each run in a child process
// of this test program (the DISABLED_ helpers below), on the xcb platform.
#include <signal.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>

#include "Messages.h"
#include "helper_output.h"
#include "test_environment.h"
#include "virtual_x.h"
#include "window_support.h"

namespace {

// This test program again, running one helper on the X server. A window
// the helper opens keeps its settings in `settingsFile`, which the test owns:
// the helper is killed once it has reported, maybe before its own
// destructors would have removed a folder of its own.
void StartHelper(QProcess& process, const char* helper, const QString& display, const QString& mode,
                 const QString& settingsFile = {}) {
  QProcessEnvironment env = test_env::ForProcess(QDir::homePath());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", display);
  env.insert("QUOTIO_CLIPBOARD_MODE", mode);
  env.insert("QUOTIO_CLIPBOARD_SETTINGS", settingsFile);
  process.setProcessEnvironment(env);
  process.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=ClipboardHelper.DISABLED_") + helper, "--gtest_also_run_disabled_tests"});
}

QClipboard::Mode HelperMode() {
  return qgetenv("QUOTIO_CLIPBOARD_MODE") == "selection" ? QClipboard::Selection : QClipboard::Clipboard;
}

class ClipboardOwnerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (x.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  }
  void TearDown() override {
    for (QProcess* p : {&owner, &paster}) {
      if (p->state() == QProcess::NotRunning) continue;
      ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
      p->kill();
      p->waitForFinished(5000);
    }
  }
  // Starts the owner of `mode` and waits until it holds the text.
  void own(const QString& mode) {
    StartHelper(owner, "Owner", x.display(), mode);
    ASSERT_EQ(ReadTagged(owner, "owner ", 20000), "ready");
  }
  // Runs the window's paste by `mode` and returns its report.
  QString paste(const QString& mode) {
    StartHelper(paster, "Paste", x.display(), mode, settings.filePath("quotio.ini"));
    return ReadTagged(paster, "pasted ", 60000);
  }

  VirtualX x;
  QTemporaryDir settings;  // removed after the helpers have ended (TearDown)
  QProcess owner, paster;
};

TEST_F(ClipboardOwnerTest, AnOwnerThatNeverAnswersGivesTheErrorBoxSoon) {
  ASSERT_NO_FATAL_FAILURE(own("clipboard"));
  ::kill(static_cast<pid_t>(owner.processId()), SIGSTOP);  // it owns the clipboard and answers no one
  const QString report = paste("clipboard");
  const QStringList parts = report.split(' ');
  ASSERT_EQ(parts.size(), 3) << report.toStdString();
  EXPECT_LT(parts[0].toInt(), 8000) << "milliseconds the window froze";
  EXPECT_EQ(parts[1].toStdString(), "0") << "bytes pasted";
  EXPECT_EQ(parts[2].toStdString(), Utf8(msg::kClipboardOpen) + ".");
}

TEST_F(ClipboardOwnerTest, MiddleButtonPasteIsCutAt999Bytes) {
  ASSERT_NO_FATAL_FAILURE(own("selection"));
  const QString report = paste("selection");
  const QStringList parts = report.split(' ');
  ASSERT_EQ(parts.size(), 3) << report.toStdString();
  EXPECT_EQ(parts[1].toStdString(), "999");
  EXPECT_EQ(parts[2].toStdString(), "-") << "no box";
}

// Helpers, run only as children of the tests above.

// Puts 3000 characters with line breaks after the first 2000 on the
// clipboard or the primary selection, and keeps them there.
TEST(ClipboardHelper, DISABLED_Owner) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QString(2000, u'7') + u"\n"_qs + QString(1000, u'8'), HelperMode());
  const bool owns = QTest::qWaitFor(
      [&] { return HelperMode() == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection(); },
      5000);
  std::printf(owns ? "owner ready\n" : "owner never got the text\n");
  std::fflush(stdout);
  QTest::qWait(120000);  // owns the text until the test ends this process
}

// Pastes into an empty line of a window by the menu's paste or by the middle
// button, and reports "pasted <ms> <bytes in the line> <box text or ->".
TEST(ClipboardHelper, DISABLED_Paste) {
  InstallFontSubstitutions();
  ErrorBoxRecorder boxes;
  Tfquotio window(qEnvironmentVariable("QUOTIO_CLIPBOARD_SETTINGS"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QElapsedTimer timer;
  timer.start();
  if (HelperMode() == QClipboard::Selection)
    QTest::mouseClick(window.hist->lineEdit(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
  else window.KP1->trigger();
  const qint64 elapsed = timer.elapsed();
  const std::string box = boxes.texts.empty() ? "-" : Utf8(boxes.texts[0]);
  std::printf("pasted %lld %zu %s\n", static_cast<long long>(elapsed), window.histText().size(), box.c_str());
  std::fflush(stdout);
}

}  // namespace
