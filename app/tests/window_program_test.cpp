// The program as a whole: help, failures inside handlers, the screenshot of
// the window, and the real program starting and quitting.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "Help.h"
#include "IniFile.h"
#include "MessageFormat.h"
#include "Messages.h"
#include "window_support.h"

namespace {

// Stands in for the desktop's viewer of local files.
class Viewer : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

class HelpTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    saved = ApplicationHelpFile();
  }
  void TearDown() override {
    SetApplicationHelpFile(saved);
    QDesktopServices::unsetUrlHandler("file");
    WindowTest::TearDown();
  }
  std::string message(std::string_view pattern, const QString& path) const {
    return Utf8(ErrorBoxText(FormatMessage(pattern, ToCp932(path))));
  }
  QString saved;
};

TEST_F(HelpTest, HelpFileIsLookedUpBesideTheProgram) {
  SetApplicationHelpFile("quotio.hlp");
  EXPECT_EQ(ApplicationHelpPath(), QDir(QCoreApplication::applicationDirPath()).filePath("quotio.hlp"));
}

TEST_F(HelpTest, MissingHelpFileIsReported) {
  const QString path = dir.filePath("quotio.hlp");
  SetApplicationHelpFile(path);
  window->HelpButton->click();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), message(msg::kHelpNotFound, path));
}

TEST_F(HelpTest, HelpFileOpensInTheDesktopsViewer) {
  const QString path = dir.filePath("quotio.hlp");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  SetApplicationHelpFile(path);

  // The offscreen platform has no viewer at all.
  window->HelpButton->click();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), message(msg::kHelpNoViewer, path));

  Viewer viewer;
  QDesktopServices::setUrlHandler("file", &viewer, "open");
  window->HelpButton->click();
  EXPECT_EQ(boxes.texts.size(), 1u);
  ASSERT_EQ(viewer.opened.size(), 1);
  EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(path));
  QDesktopServices::unsetUrlHandler("file");
}

// The picture for the README: the window after an evaluation.
TEST_F(WindowTest, Screenshot) {
  window->resize(425, window->height());
  evaluate("1/3+0.25*(2/5)^2");
  type("+1/2");
  const QImage shot = window->grab().toImage();
  EXPECT_TRUE(shot.save(QUOTIO_BUILD_DIR "/quotio.png"));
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
  ASSERT_TRUE(QFile::copy(QUOTIO_EXE, program));

  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", dir.path());
  process.setProcessEnvironment(env);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));
  EXPECT_FALSE(process.waitForFinished(1500)) << "the window stays open";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);

  const TIniFile ini(dir.filePath("quotio.ini"));
  EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 268);
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), 478);
  EXPECT_EQ(ini.ReadInteger("FORM", "width", -1), 417);
}
#endif

}  // namespace

#include "window_program_test.moc"
