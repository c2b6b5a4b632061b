// Integer keys in an INI file: reading with defaults, and writing that keeps
// everything else in the file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Cp932.h"
#include "Exception.h"
#include "IniFile.h"

namespace {

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path() const { return dir.filePath("settings.ini"); }
  void write(const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray read() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsIntegersAndFallsBackToTheDefault) {
  write("; comment\n[Other]\ntop=1\n[FORM]\n top = 12 \nleft=-7\r\nWIDTH=+30\nheight=1.5\nbig=99999999999\n"
        "empty=\nx=12abc\n[Form]\nlate=4\n");
  const TIniFile ini(path());
  const struct {
    const char *section, *key;
    int value;
  } cases[] = {
      {"FORM", "top", 12},    {"FORM", "left", -7},   {"form", "width", 30},  {"FORM", "height", -1},
      {"FORM", "big", -1},    {"FORM", "empty", -1},  {"FORM", "x", -1},      {"FORM", "missing", -1},
      {"Other", "top", 1},    {"None", "top", -1},    {"FORM", "late", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(TIniFile(dir.filePath("absent.ini")).ReadInteger("FORM", "top", 5), 5);
}

TEST_F(IniFileTest, WritingCreatesTheFileAndTheSection) {
  TIniFile ini(path());
  ini.WriteInteger("FORM", "top", 478);
  ini.WriteInteger("FORM", "left", 268);
  ini.WriteInteger("FORM", "top", -3);
  EXPECT_EQ(read(), "[FORM]\ntop=-3\nleft=268\n");
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
  write("; mine\r\n[Recent]\r\nfile=a.txt\r\n\r\n[form]\r\nTop=1\r\ncolour=7\r\n\r\n[Last]\r\nk=v");
  TIniFile ini(path());
  ini.WriteInteger("FORM", "top", 20);     // replaced in place, the file's line ends kept
  ini.WriteInteger("FORM", "width", 300);  // after the section's last key
  ini.WriteInteger("New", "n", 1);         // a new section at the end
  EXPECT_EQ(read(),
            "; mine\r\n[Recent]\r\nfile=a.txt\r\n\r\n[form]\r\ntop=20\r\ncolour=7\r\nwidth=300\r\n\r\n"
            "[Last]\r\nk=v\n\r\n[New]\r\nn=1\r\n");
  EXPECT_EQ(ini.ReadInteger("Recent", "file", -1), -1);
  EXPECT_EQ(ini.ReadInteger("FORM", "colour", -1), 7);
}

TEST_F(IniFileTest, AnUnwritableFileThrowsWithItsPath) {
  const QString bad = dir.filePath("missing-dir/settings.ini");
  TIniFile ini(bad);
  try {
    ini.WriteInteger("FORM", "top", 1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(FromCp932(e.message()), bad + u" に書き込めません"_qs);
  }
}

}  // namespace
