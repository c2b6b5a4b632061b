// Integer keys in an INI file: reading with defaults, and writing that keeps
// everything else in the file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "Cp932.h"
#include "Exception.h"
#include "IniFile.h"

namespace {

// Runs TIniFile against real files in a temporary directory that each test gets afresh. Tests put
// down raw bytes with write(), go through TIniFile by path, and compare raw bytes from read(), so
// line ends, key order and a byte order mark all count. The failure tests also check that a write
// that cannot be done throws, and that an existing file keeps its old content.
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
    // The marker tells a file that cannot be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsIntegersAndFallsBackToTheDefault) {
  write(
      "; comment\n[Other]\ntop=1\n[FORM]\n top = 12 \nleft=-7\r\nWIDTH=+30\nheight=1.5\nbig=99999999999\n"
      "empty=\nx=12abc\n[Form]\nlate=4\n");
  const TIniFile ini(path());
  // Blanks around key and value, a leading "+" and differing case are accepted. A fraction, a
  // number too big for int, an empty value and trailing letters give the default, not a partial
  // number such as 12 for "12abc". "late" is found although it stands in a second section of the
  // same name.
  const struct {
    const char *section, *key;
    int value;
  } cases[] = {
      {"FORM", "top", 12}, {"FORM", "left", -7},  {"form", "width", 30}, {"FORM", "height", -1},
      {"FORM", "big", -1}, {"FORM", "empty", -1}, {"FORM", "x", -1},     {"FORM", "missing", -1},
      {"Other", "top", 1}, {"None", "top", -1},   {"FORM", "late", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(TIniFile(dir.filePath("absent.ini")).ReadInteger("FORM", "top", 5), 5);
}

TEST_F(IniFileTest, WritingCreatesTheFileAndTheSection) {
  TIniFile ini(path());
  ini.WriteInteger("FORM", "top", 478);
  ini.WriteInteger("FORM", "left", 268);
  ini.WriteInteger("FORM", "top", -3);
  // The third call replaced top where it stood, so top still comes before left.
  EXPECT_EQ(read(), "[FORM]\ntop=-3\nleft=268\n");
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
  write("; mine\r\n[Recent]\r\nfile=a.txt\r\n\r\n[form]\r\nTop=1\r\ncolour=7\r\n\r\n[Last]\r\nk=v");
  TIniFile ini(path());
  ini.WriteInteger("FORM", "top", 20);     // replaced in place, the file's line ends kept
  ini.WriteInteger("FORM", "width", 300);  // after the section's last key
  ini.WriteInteger("New", "n", 1);         // a new section at the end
  // "Top" takes the caller's spelling while the header "[form]" keeps its own. width goes in
  // before the blank line that ends the section. The old last line had no line end and gets a bare
  // "\n"; the added section uses "\r\n".
  EXPECT_EQ(read(),
            "; mine\r\n[Recent]\r\nfile=a.txt\r\n\r\n[form]\r\ntop=20\r\ncolour=7\r\nwidth=300\r\n\r\n"
            "[Last]\r\nk=v\n\r\n[New]\r\nn=1\r\n");
  EXPECT_EQ(ini.ReadInteger("Recent", "file", -1), -1);
  EXPECT_EQ(ini.ReadInteger("FORM", "colour", -1), 7);
}

TEST_F(IniFileTest, AnUnwritableFileThrowsWithItsPath) {
  // The parent directory does not exist, so the file cannot be created. Constructing the object
  // does not throw; the write does.
  const QString bad = dir.filePath("missing-dir/settings.ini");
  TIniFile ini(bad);
  try {
    ini.WriteInteger("FORM", "top", 1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(FromCp932(e.message()), bad + u" に書き込めません"_qs);
  }
}

TEST_F(IniFileTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
  write("\xEF\xBB\xBF[FORM]\ntop=5\n[Other]\nx=1\n");
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), 5);
  ini.WriteIntegers("FORM", {{"top", 6}, {"left", 7}});
  // The mark is skipped when matching the section but is still written back in front of it.
  EXPECT_EQ(read(), "\xEF\xBB\xBF[FORM]\ntop=6\nleft=7\n[Other]\nx=1\n");
}

TEST_F(IniFileTest, SeveralKeysInOneWriteKeepTheFilesPermissions) {
  write("[FORM]\nleft=1\n");
  // A mode unlike the usual 0644 of a new file, so a rewrite that lost the old permissions would
  // show.
  ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0640), 0);
  TIniFile(path()).WriteIntegers("FORM", {{"top", 1}, {"left", 2}, {"width", 3}, {"height", 4}});
  // left is replaced in place and stays first; the missing keys follow in the order given.
  EXPECT_EQ(read(), "[FORM]\nleft=2\ntop=1\nwidth=3\nheight=4\n");
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"settings.ini"_qs})
      << "no temporary file is left";
}

TEST_F(IniFileTest, AFileOverTheBoundIsNeitherReadNorRewritten) {
  QByteArray big = "[FORM]\ntop=5\n";
  // The 13 bytes already there put the file 13 bytes over kMaxBytes.
  big.append(QByteArray(static_cast<qsizetype>(TIniFile::kMaxBytes), ';'));
  write(big);
  TIniFile ini(path());
  // The default comes back although top=5 stands at the very start: nothing of an oversized file
  // is used.
  EXPECT_EQ(ini.ReadInteger("FORM", "top", -1), -1);
  EXPECT_THROW(ini.WriteIntegers("FORM", {{"top", 1}}), Exception);
  EXPECT_EQ(read(), big);
}

// A real file system with no room left: a small tmpfs (mounting one takes
// the right to, as root has), filled to the last byte.
TEST_F(IniFileTest, AFullDiskLeavesTheOldFileWholeAndIsReported) {
  const QString mountPoint = dir.filePath("small");
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  const QByteArray where = QFile::encodeName(mountPoint);
  if (mount("quotio-test", where.constData(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
  }
  // Unmounts on every way out, a failed assertion included. It is declared before the QFile
  // objects, so they are closed first, and it runs before the fixture removes the directory.
  struct Unmount {
    QByteArray at;
    ~Unmount() { umount2(at.constData(), MNT_DETACH); }
  } unmount{where};

  const QString settings = mountPoint + u"/quotio.ini"_qs;
  QByteArray old = "; kept\n[Recent]\nfile=a.txt\n\n[FORM]\ntop=1\nleft=2\nwidth=300\nheight=163\n";
  // Brings the file to about 11 KB, several 4096-byte blocks, so a new copy cannot fit into a
  // leftover corner of the full disk.
  for (int i = 0; i < 200; ++i)
    old += "; a comment that fills the file a little more, line " + QByteArray::number(i) + "\n";
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(old), old.size());
  }
  QFile filler(mountPoint + u"/filler"_qs);
  // Unbuffered, so a write reports the lack of room at once instead of succeeding into a buffer.
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const QByteArray block(4096, 'x');
  // Ends at the first short or failed write, after at most 256 whole blocks in 1 MiB.
  while (filler.write(block) == block.size()) {
  }
  filler.close();

  TIniFile ini(settings);
  try {
    ini.WriteIntegers("FORM", {{"top", 10}, {"left", 20}, {"width", 400}, {"height", 170}});
    FAIL() << "a write to a full disk succeeded";
  } catch (const Exception& e) {
    EXPECT_EQ(FromCp932(e.message()), settings + u" に書き込めません"_qs);
  }
  QFile after(settings);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), old) << "the old file stays whole";
  // The two are quotio.ini and filler.
  EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
}

}  // namespace
