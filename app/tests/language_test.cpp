// The same failures in Japanese and in English: the window's line and its
// captions, an error box, -e and -b follow the user's language; the plain
// batch form's files keep the calculator's own messages under both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "Help.h"
#include "Messages.h"
#include "Translate.h"
#include "screenshots.h"
#include "window_support.h"

namespace {

struct Failure {
  const char* expression;
  std::string_view cp932;  // the calculator's message
  const char* english;
};

const Failure kFailures[] = {
    {"1/0", msg::kZeroDenominator, "Division by 0"},
    {"2^3316+1", msg::kLongMulOverflow, "The number is too large: a product or power has at most 1000 digits"},
    {"(1", msg::kParenMismatch, "The parentheses do not match"},
    {"2^(1/2)", msg::kRationalPower, "The exponent must be a whole number"},
};

struct Language {
  const char* locale;
  bool japanese;
  const char* decimalButton;
  const char* lineName;
  const char* caption;
  const char* helpPage;
  const char* usageError;  // of `-e 1 -i`
  const char* unreadText;  // of `-e '1 2'` and of the line "1 2" of -b
  const char* helpFirstLine;
};

const Language kLanguages[] = {
    {"ja_JP.UTF-8", true, "小数化", "式", "クオティオ", "quotio.html",
     "quotio: -e、-b、-i はどれか 1 つしか使えません\n詳しくは 'quotio --help' を実行してください。\n",
     "3 文字目から先を読めません: '2'", "使用法: quotio [OPTION]... [IN [OUT]]"},
    {"en_US.UTF-8", false, "Decimal", "Expression", "Quotio", "quotio.en.html",
     "quotio: only one of -e, -b and -i can be used\nTry 'quotio --help' for more information.\n",
     "unread text at column 3: '2'", "Usage: quotio [OPTION]... [IN [OUT]]"},
};

// For one test: this process's texts, and those of the programs it starts,
// in one locale's language; back to Japanese after.
class InLanguage {
 public:
  // LC_ALL, which the run may have set, would hide LC_MESSAGES.
  explicit InLanguage(const char* locale) {
    if (const char* all = std::getenv("LC_ALL")) savedAll_ = all;
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", locale, 1);
    i18n::UseCatalogsIn(QUOTIO_LOCALE_DIR);
  }
  ~InLanguage() {
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    if (!savedAll_.empty()) setenv("LC_ALL", savedAll_.c_str(), 1);
    i18n::UseCatalogsIn(QUOTIO_LOCALE_DIR);
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

 private:
  std::string savedAll_;
};

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

Outcome RunQuotio(const QTemporaryDir& dir, const QStringList& arguments, const std::string& input = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("XDG_RUNTIME_DIR", dir.path());
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir.path());
  process.start(QUOTIO_EXE, arguments);
  EXPECT_TRUE(process.waitForStarted(10000));
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

std::string ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

class LanguageTest : public testing::TestWithParam<Language> {
 protected:
  std::string expected(const Failure& f) const { return GetParam().japanese ? Utf8(f.cp932) : f.english; }
  QTemporaryDir dir;
};

TEST_P(LanguageTest, FailuresSpeakTheUsersLanguage) {
  const Language& language = GetParam();
  const InLanguage in(language.locale);
  ASSERT_TRUE(dir.isValid());

  // The window: its captions and names, and each failure in its line.
  {
    InstallFontSubstitutions();
    ErrorBoxRecorder boxes;
    Tfquotio window(dir.filePath("quotio.ini"));
    window.show();
    EXPECT_EQ(window.fraction->text().toStdString(), language.decimalButton);
    EXPECT_EQ(window.hist->accessibleName().toStdString(), language.lineName);
    EXPECT_EQ(window.windowTitle().toStdString(), language.caption);
    // The designed buttons keep their width: each caption must fit it.
    for (const QPushButton* b : {window.ac, window.fraction, window.HelpButton, window.taibun})
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4) << b->text().toStdString();
    for (const Failure& f : kFailures) {
      SCOPED_TRACE(f.expression);
      window.hist->lineEdit()->setText(QString::fromLatin1(f.expression));
      QTest::keyClick(window.hist, Qt::Key_Return);
      EXPECT_EQ(window.hist->lineEdit()->text().toStdString(), expected(f));
    }
    window.grab().save(ScreenshotPath(QString::fromLatin1("window-%1.png").arg(QString::fromLatin1(language.locale))));
    EXPECT_TRUE(boxes.texts.empty());
  }

  // The help page the window opens (both are beside the test program).
  EXPECT_EQ(HelpFileInUsersLanguage(u"quotio.html"_qs).toStdString(), language.helpPage);

  // An error box as the user sees it: a missing help file.
  {
    const QString saved = ApplicationHelpFile();
    const QString missing = dir.filePath("nosuch.html");
    SetApplicationHelpFile(missing);
    const ErrorBoxPresenter previous = SetErrorBoxPresenter({});
    std::string caption, text;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        caption = box->windowTitle().toStdString();
        text = box->text().toStdString();
        box->accept();
      }
    });
    RunHandler([] { ShowHelpContents(); });
    SetErrorBoxPresenter(previous);
    SetApplicationHelpFile(saved);
    EXPECT_EQ(caption, language.caption);
    EXPECT_EQ(text, language.japanese ? "ヘルプファイル " + missing.toStdString() + " が見つかりません."
                                      : "The help file " + missing.toStdString() + " was not found.");
  }

  // -e and -b, and the plain form's file, which never changes.
  QStringList evaluations;
  std::string lines, evaluated, batch, plain;
  for (const Failure& f : kFailures) {
    evaluations << u"-e"_qs << QString::fromLatin1(f.expression);
    evaluated += std::string("quotio: ") + f.expression + ": " + expected(f) + "\n";
    lines += std::string(f.expression) + "\n";
    batch += std::string(f.expression) + " = " + expected(f) + "\n";
    plain += std::string(f.expression) + " = " + std::string(f.cp932) + "\r\n";
  }
  const Outcome e = RunQuotio(dir, evaluations);
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_EQ(e.err, evaluated);
  const Outcome b = RunQuotio(dir, {u"-b"_qs, u"-"_qs, u"-"_qs}, lines);
  EXPECT_EQ(b.exitCode, 1) << "its lines failed";
  EXPECT_EQ(b.out, batch);
  const Outcome missing = RunQuotio(dir, {u"-b"_qs, u"nosuch.txt"_qs});
  // The system's own words, in the same language.
  EXPECT_EQ(missing.err, language.japanese ? "quotio: nosuch.txt: そのようなファイルやディレクトリはありません\n"
                                           : "quotio: nosuch.txt: No such file or directory\n");
  QFile input(dir.filePath("in.txt"));
  ASSERT_TRUE(input.open(QIODevice::WriteOnly));
  input.write(lines.data(), static_cast<qint64>(lines.size()));
  input.close();
  const Outcome p = RunQuotio(dir, {dir.filePath("in.txt"), dir.filePath("out.txt")});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(ReadFile(dir.filePath("out.txt")), plain);

  // The command line's own texts: a usage error, the text -e left unread
  // (also in -b's output), the help.
  const Outcome usage = RunQuotio(dir, {u"-e"_qs, u"1"_qs, u"-i"_qs});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, language.usageError);
  const Outcome unread = RunQuotio(dir, {u"-e"_qs, u"1 2"_qs});
  EXPECT_EQ(unread.exitCode, 1);
  EXPECT_EQ(unread.err, "quotio: 1 2: " + std::string(language.unreadText) + "\n");
  const Outcome unreadLine = RunQuotio(dir, {u"-b"_qs, u"-"_qs}, "1 2\n");
  EXPECT_EQ(unreadLine.out, "1 2 = " + std::string(language.unreadText) + "\n");
  const Outcome help = RunQuotio(dir, {u"--help"_qs});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')), language.helpFirstLine);
}

INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                           return std::string(info.param.japanese ? "Japanese" : "English");
                         });

}  // namespace
