// The settings file: where it lives, what the window writes at its end and
// reads at its first show.
#include <QFile>

#include "IniFile.h"
#include "Messages.h"
#include "Settings.h"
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

TEST_F(SettingsTest, AnUnwritableFileIsReportedAndTheWindowClosesAnyway) {
  const QString unwritable = dir.filePath("no-such-directory/quotio.ini");
  { auto window = open(unwritable); }
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), unwritable.toStdString() + " に書き込めません.");
}

}  // namespace
