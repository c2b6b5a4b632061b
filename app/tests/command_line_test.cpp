// quotio as a command-line tool, end to end: the real program with its
// options, standard streams and exit status; and the reading of command
// lines and the text conversions it rests on.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "FileEncoding.h"
#include "Messages.h"
#include "compiled_comma_locale.h"
#include "quotio_copy.h"
#include "test_environment.h"
#include "virtual_x.h"
#include "window_support.h"

namespace {

// CP932 bytes of a core message in UTF-8, as the terminal shows them.
std::string U(std::string_view cp932) { return Utf8(cp932); }

const std::string kUtf8Lines = "# 合計\n1/2+1/3\n\n  1/0\n";          // UTF-8, LF
const std::string kCp932Lines = "# \x8D\x87\x8C\x76\r\n1/2+1/3\r\n";  // "# 合計" in CP932, CR LF

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// A copy of the program in a fresh directory (its settings file would land
// there), started in a fixed Japanese UTF-8 locale (its messages are compared).
class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CopyQuotio(path("quotio").toStdString());
    // No display: the windowless forms must end by themselves. English: the
    // C library's and the program's messages as the rows spell them.
    env = test_env::ForProcess(dir.path(), "C.UTF-8");
    env.remove("QT_QPA_PLATFORM");
  }
  QString path(const char* name) const { return dir.filePath(name); }
  std::string file(const char* name) const { return path(name).toStdString(); }
  void write(const char* name, const std::string& bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string read(const char* name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
  // Runs the program to its end (it must end by itself: no window).
  Outcome run(const std::vector<std::string>& arguments, const std::string& input = "", const QString& program = {}) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    process.start(program.isEmpty() ? path("quotio") : program, args);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(30000);
    EXPECT_TRUE(ended) << "still running: a window is open";
    if (!ended) process.kill(), process.waitForFinished(5000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }

  QTemporaryDir dir;
  QProcessEnvironment env;
};

// Every windowless form, with an X server present when there is one: they
// all end by themselves, and none opens the window (which would keep the
// program running and write its settings file when closed).
TEST_F(CommandLineTest, WindowlessFormsNeverOpenTheWindow) {
  VirtualX x;
  if (!x.display().isEmpty()) env.insert("DISPLAY", x.display());
  write("utf8.txt", kUtf8Lines);
  write("cp932.txt", kCp932Lines);
  const std::string hint = "Try 'quotio --help' for more information.\n";
  // Under C the messages are English (the plain form's files alone keep the
  // calculator's own).
  const std::string results = "# 合計\n1/2+1/3 = 5/6\n1/0 = Division by 0\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string out, err;
    const char* outFile = nullptr;  // a file the run writes, and what it holds
    std::string outFileBytes = {};
  };
  const Case cases[] = {
      {{"-e", "(2/3)^10", "--eval=1/3+1/4", "-e2^-2"}, "", 0, "1024/59049\n7/12\n1/4\n", ""},
      {{"--form", "calc", "-e", "6/8"}, "", 0, "3/4\n", ""},
      {{"--form=frac", "-e", "1/3"}, "", 0, "0.333333333333333\n", ""},
      {{"--form", "tai", "-e", "-7/2"}, "", 0, "-(3+1/2)\n", ""},
      {{"--form", "decimal", "-e", "1/8", "-e", "1/3"}, "", 0, "0.125\n0." + std::string(98, '3') + "…\n", ""},
      // The locale's encoding unless told: the ellipsis in CP932.
      {{"--encoding", "cp932", "--form", "decimal", "-e", "1/3"},
       "",
       0,
       "0." + std::string(98, '3') + "\x81\x63\n",
       ""},
      {{"-e", "1/2", "-e", "1/0", "-e", ""},
       "",
       1,
       "1/2\n",
       "quotio: 1/0: Division by 0\nquotio: : A number is missing\n"},
      // The batch's 1/0 fails: status 1 with every line written.
      {{"-b", "-", "-"}, kUtf8Lines, 1, results, ""},
      {{"--batch", "utf8.txt"}, "", 1, results, ""},
      {{"-b", "utf8.txt", "out.txt"}, "", 1, "", "", "out.txt", results},
      {{"-b", "-", "out.txt"}, kUtf8Lines, 1, "", "", "out.txt", results},
      {{"-b", "utf8.txt", "--encoding=utf-8", "-"}, "", 1, results, ""},
      // Read with the wrong encoding: a warning, and output all in one.
      {{"-b", "cp932.txt"},
       "",
       0,
       "# \uFFFD\uFFFD\uFFFDv\n1/2+1/3 = 5/6\n",
       "quotio: cp932.txt: warning: not valid UTF-8 text; the file seems to be CP932 (read it with --encoding "
       "cp932); what cannot be read shows as a replacement character\n"},
      {{"-b", "cp932.txt", "--encoding", "cp932"}, "", 0, "# \x8D\x87\x8C\x76\n1/2+1/3 = 5/6\n", ""},
      // File errors in words: the program, the file, the reason.
      {{"-b", "nosuch.txt", "out.txt"},
       "",
       1,
       "",
       "quotio: nosuch.txt: No such file or directory\n",
       "out.txt",
       "<missing>"},
      {{"-b", "utf8.txt", "."}, "", 1, "", "quotio: .: Is a directory\n"},
      {{"-b", "utf8.txt", "utf8.txt"},
       "",
       1,
       "",
       "quotio: utf8.txt: is both the input and the output; nothing was written\n",
       "utf8.txt",
       kUtf8Lines},
      {{"--bogus"}, "", 2, "", "quotio: unrecognized option '--bogus'\n" + hint},
      {{"-x", "in.txt"}, "", 2, "", "quotio: invalid option -- 'x'\n" + hint},
      {{"--form", "hex", "-e", "1"}, "", 2, "", "quotio: invalid form 'hex' (calc, frac, tai or decimal)\n" + hint},
      {{"--encoding", "latin1", "-e", "1"}, "", 2, "", "quotio: invalid encoding 'latin1' (cp932 or utf-8)\n" + hint},
      {{"-b"}, "", 2, "", "quotio: -b needs an input file ('-' for standard input)\n" + hint},
      {{"-e"}, "", 2, "", "quotio: option '-e' requires an argument\n" + hint},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.arguments) trace += a + " ";
    SCOPED_TRACE(trace);
    QFile::remove(path("out.txt"));
    const Outcome r = run(c.arguments, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.outFile) {
      EXPECT_EQ(read(c.outFile), c.outFileBytes);
    }
  }
  EXPECT_FALSE(QFile::exists(path("quotio.ini"))) << "a window was opened";

  // An expression given in CP932 (by the shell: QProcess passes UTF-8 only),
  // shown in the terminal's UTF-8 with its message.
  const Outcome cp932 = run({"-c", "exec ./quotio --encoding cp932 -e \"$(printf '\\202P')\""}, "", "/bin/sh");
  EXPECT_EQ(cp932.exitCode, 1);
  EXPECT_EQ(cp932.err, "quotio: １: A number is missing\n");

  const Outcome version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.starts_with("quotio " QUOTIO_VERSION "\n")) << version.out;

  const Outcome help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: quotio ")) << help.out;
  for (const char* option : {"--eval", "--form", "--batch", "--encoding", "--help", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// What a script relies on: no part of a text taken for the whole, no failure
// with status 0, the values alone when asked, file errors in words. Each
// row runs the real program without a display.
TEST_F(CommandLineTest, NeverReportsSuccessFalsely) {
  write("in.txt", "1/2\n");
  write("sums.txt", "# sums\n1/2+1/3\n\n  2 (3)\n0^-1\n\n");
  // The calculator's messages in English: the test runs in C locales.
  const std::string zero = "Division by 0";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string out, err;
    const char* locale = "C.UTF-8";
  };
  const Case cases[] = {
      // Unread text: the column where reading stopped, and the rest.
      {{"-e", "1 2"}, "", 1, "", "quotio: 1 2: unread text at column 3: '2'\n"},
      {{"-e", "1,5"}, "", 1, "", "quotio: 1,5: unread text at column 2: ',5'\n"},
      {{"-e", "1/2x"}, "", 1, "", "quotio: 1/2x: unread text at column 4: 'x'\n"},
      {{"-e", "1e3"}, "", 1, "", "quotio: 1e3: unread text at column 2: 'e3'\n"},
      {{"-e", "2(3)"}, "", 1, "", "quotio: 2(3): unread text at column 2: '(3)'\n"},
      {{"-e", "1+2)"}, "", 1, "", "quotio: 1+2): unread text at column 4: ')'\n"},
      {{"-e", "2\t+3"}, "", 1, "", "quotio: 2\t+3: unread text at column 2: '\t+3'\n"},
      {{"-e", "1;2", "-e", " 1 + 2  "}, "", 1, "3\n", "quotio: 1;2: unread text at column 2: ';2'\n"},
      {{"-e", "1+(" + std::string(100, '1')},
       "",
       1,
       "",
       "quotio: 1+(" + std::string(100, '1') + ": " + "The parentheses do not match\n"},
      // A zero denominator fails in every form, on standard error.
      {{"-e", "0^-1"}, "", 1, "", "quotio: 0^-1: " + zero + "\n"},
      {{"--form", "frac", "-e", "0^-1"}, "", 1, "", "quotio: 0^-1: " + zero + "\n"},
      {{"--form", "decimal", "-e", "0^-3"}, "", 1, "", "quotio: 0^-3: " + zero + "\n"},
      // -b: a failing line makes the status 1; the message is its value.
      {{"-b", "-"}, "1/0\n", 1, "1/0 = " + zero + "\n", ""},
      {{"-b", "-"}, "1/2x\n1/2\n", 1, "1/2x = unread text at column 4: 'x'\n1/2 = 1/2\n", ""},
      {{"-b", "in.txt"}, "", 0, "1/2 = 1/2\n", ""},
      // A UTF-8 byte-order mark is skipped, before a comment too; UTF-16 is refused.
      {{"-b", "-"},
       "\xEF\xBB\xBF"
       "1/2+1/3\n",
       0,
       "1/2+1/3 = 5/6\n",
       ""},
      {{"-b", "-"}, "\xEF\xBB\xBF# c\n1\n", 0, "# c\n1 = 1\n", ""},
      {{"-b", "-"}, "\xEF\xBC\x91\n", 1, "\xEF\xBC\x91 = A number is missing\n", ""},  // "１": not a mark
      {{"-b", "-"},
       std::string("\xFF\xFE"
                   "1\0/\0"
                   "2\0\n\0",
                   10),
       1,
       "",
       "quotio: -: is UTF-16 text, which quotio does not read; convert it first (iconv -f UTF-16 -t UTF-8)\n"},
      // --form and --terse: one output line for every input line.
      {{"-b", "--form", "decimal", "-"}, "1/8\n", 0, "1/8 = 0.125\n", ""},
      {{"-b", "-t", "sums.txt"},
       "",
       1,
       "\n5/6\n\n"
       "unread text at column 3: '(3)'\n" +
           zero + "\n\n",
       ""},
      {{"--batch", "--terse", "--form=TAI", "-"}, "\n\n7/2", 0, "\n\n3+1/2\n", ""},
      // Small ones: -h, a form in any case, "..." where the locale has no "…".
      {{"--form", "FRAC", "-e", "1/4"}, "", 0, "0.25\n", ""},
      {{"--form", "decimal", "-e", "1/3"}, "", 0, "0." + std::string(98, '3') + "...\n", "", "C"},
      {{"-b", "--form", "decimal", "-"}, "1/3\n", 0, "1/3 = 0." + std::string(98, '3') + "...\n", "", "C"},
      {{"-t", "-e", "1"}, "", 2, "", "quotio: --terse applies to -b only\nTry 'quotio --help' for more information.\n"},
      // The plain form without a display: the forgotten -e, '-' as a
      // standard stream, file errors in words.
      {{"1/2+1/3"},
       "",
       1,
       "",
       "quotio: 1/2+1/3: the folder '1/2+1' does not exist\n"
       "quotio: to evaluate it as an expression, run: quotio -e '1/2+1/3'\n"},
      {{"2024"},
       "",
       1,
       "",
       "quotio: 2024: No such file or directory\n"
       "quotio: to evaluate it as an expression, run: quotio -e '2024'\n"},
      {{"-", "-"}, "1/2+1/3\r\n", 0, "1/2+1/3 = 5/6\r\n", ""},
      {{"in.txt", "nodir/out.txt"}, "", 1, "", "quotio: nodir/out.txt: the folder 'nodir' does not exist\n"},
      {{"-b", "in.txt", "nodir/out.txt"}, "", 1, "", "quotio: nodir/out.txt: the folder 'nodir' does not exist\n"},
      {{".", "out.txt"}, "", 1, "", "quotio: .: Is a directory\n"},
      {{"in.txt", "in.txt"}, "", 1, "", "quotio: in.txt: is both the input and the output; nothing was written\n"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.arguments) trace += a + " ";
    SCOPED_TRACE(trace);
    env.insert("LC_ALL", c.locale);
    const Outcome r = run(c.arguments, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(QFile::exists(path("-")));
  EXPECT_EQ(read("in.txt"), "1/2\n");

  // The help says what each status means and what an expression is.
  env.insert("LC_ALL", "C.UTF-8");
  const Outcome help = run({"-h"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* part : {"Expressions:", "2/3^2 is (2/3)^2 = 4/9", "10^998 fails", "Exit status:", " 0  if", " 1  if",
                           " 2  if", "LC_ALL=C", "--terse", "--interactive"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// Japanese messages: the calculator's own and the C library's reasons, in
// the locale's UTF-8.
TEST_F(CommandLineTest, MessagesInAJapaneseLocale) {
  env.insert("LC_ALL", "ja_JP.UTF-8");
  const Outcome e = run({"-e", "1/0"});
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_EQ(e.err, "quotio: 1/0: " + U(msg::kZeroDenominator) + "\n");
  const Outcome b = run({"-b", "nosuch.txt"});
  EXPECT_EQ(b.exitCode, 1);
  EXPECT_TRUE(b.err.starts_with("quotio: nosuch.txt: ")) << b.err;
  EXPECT_TRUE(IsValidText(b.err, FileEncoding::Utf8)) << b.err;
}

// The command line reads the locale only where its text depends on it (the
// floating form's separator, text beyond ASCII, messages); in a locale with a
// decimal comma, each form that writes the separator must have read it first.
TEST_F(CommandLineTest, FormsReadTheLocaleBeforeTheyWriteItsSeparator) {
  const std::string& locales = CompiledCommaLocale::Get().dir();
  if (locales.empty()) GTEST_SKIP() << "localedef could not compile a locale with a decimal comma";
  env.insert("LOCPATH", QString::fromStdString(locales));
  env.insert("LC_ALL", CompiledCommaLocale::Name());
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input, out;
  };
  const Case cases[] = {
      {"-e in the floating form", {"--form", "frac", "-e", "5/2", "-e", "1/8"}, "", "2,5\n0,125\n"},
      {"-e as a fraction, which has no separator", {"-e", "5/2"}, "", "5/2\n"},
      {"-b in the floating form", {"-b", "--form=frac", "-"}, "5/2\n", "5/2 = 2,5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.arguments, c.input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// A program that talks to quotio through pipes gets each answer as soon as
// its line is complete, while its input stays open.
TEST_F(CommandLineTest, AnswersThroughPipesAsEachLineEnds) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-b", "-"}, std::vector<std::string>{"-", "-"}}) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    process.start(path("quotio"), args);
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray answers;
    for (const char* line : {"1/2+1/3\n", "2^10\n"}) {
      process.write(line);
      const QByteArray before = answers;
      while (answers.count('\n') == before.count('\n') && process.waitForReadyRead(30000))
        answers += process.readAllStandardOutput();
    }
    EXPECT_EQ(answers.replace("\r", ""), "1/2+1/3 = 5/6\n2^10 = 1024\n");
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
  }
}

// A reader that leaves early (`| head`) ends the batch as it ends any filter:
// by the signal, without a message.
TEST_F(CommandLineTest, BatchIntoAClosedPipeEndsQuietly) {
  std::string lines;
  for (int i = 0; i < 50000; ++i) lines += "1/3\n";  // more than a pipe holds
  write("many.txt", lines);
  // -b, and the plain form without a display: one runner, one behaviour.
  for (const char* command : {"{ ./quotio -b many.txt - 2>err.txt; echo $? >status.txt; } | head -c 1 >/dev/null",
                              "{ ./quotio many.txt 2>err.txt; echo $? >status.txt; } | head -c 1 >/dev/null"}) {
    SCOPED_TRACE(command);
    const Outcome r = run({"-c", command}, "", "/bin/sh");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(read("status.txt"), "141\n");
    EXPECT_EQ(read("err.txt"), "");
  }
}

// Without a display: the window cannot come up and says so; the plain form
// runs its batch alone, in CP932 with CR LF unless told.
TEST_F(CommandLineTest, WithoutADisplay) {
  write("utf8.txt", kUtf8Lines);
  const std::string cp932Results = "1/2+1/3 = 5/6\r\n1/0 = " + std::string(msg::kZeroDenominator) + "\r\n";
  Outcome r = run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quotio: no display available for the window (see quotio --help for use without one)\n");

  r = run({"--encoding", "utf-8", "utf8.txt", "out.txt"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read("out.txt"), "# 合計\r\n1/2+1/3 = 5/6\r\n1/0 = " + U(msg::kZeroDenominator) + "\r\n");

  // A UTF-8 file read as CP932: the bytes CP932 cannot read become "?", so
  // the output is CP932 through and through.
  r = run({"utf8.txt", "out.txt"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "quotio: utf8.txt: warning: not valid CP932 text; the file seems to be UTF-8 (read it with --encoding "
            "utf-8); what cannot be read shows as a replacement character\n");
  EXPECT_EQ(read("out.txt"), "# \xE5\x90\x88\xE8\xA8?\r\n" + cp932Results);
  EXPECT_TRUE(IsValidText(read("out.txt"), FileEncoding::Cp932));
  EXPECT_FALSE(QFile::exists(path("quotio.ini")));
}

// The plain form with a display: the batch, its warning, then the window,
// which keeps the program running.
TEST_F(CommandLineTest, PlainFormOpensTheWindowAfterItsBatch) {
  write("utf8.txt", kUtf8Lines);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir.path());
  process.start(path("quotio"), {"utf8.txt", "out.txt"});
  ASSERT_TRUE(process.waitForStarted(10000));
  const std::string expected =
      "# \xE5\x90\x88\xE8\xA8?\r\n1/2+1/3 = 5/6\r\n1/0 = " + std::string(msg::kZeroDenominator) + "\r\n";
  for (int i = 0; i < 600 && read("out.txt") != expected && process.state() == QProcess::Running; ++i)
    process.waitForFinished(50);
  EXPECT_EQ(read("out.txt"), expected);
  EXPECT_FALSE(process.waitForFinished(1000)) << "the window stays open after the batch";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  const std::string err = process.readAllStandardError().toStdString();
  EXPECT_NE(err.find("quotio: utf8.txt: warning: not valid CP932 text; the file seems to be UTF-8"), std::string::npos)
      << err;
}

// The reading of command lines, where the process table above does not go.
TEST(ParseCommandLine, ModesOperandsAndQtOptions) {
  using Mode = Invocation::Mode;
  struct Case {
    std::vector<const char*> argv;
    Mode mode;
    std::vector<std::string> files;
    std::vector<std::string> expressions = {};
  };
  const Case cases[] = {
      {{}, Mode::Window, {}},
      {{"-platform", "offscreen"}, Mode::Window, {}},
      {{"-platform", "offscreen", "in", "out", "third"}, Mode::PlainBatch, {"in", "out", "third"}},
      {{"--style=fusion", "-reverse", "in"}, Mode::PlainBatch, {"in"}},
      {{"--encoding", "utf-8", "in", "out"}, Mode::PlainBatch, {"in", "out"}},
      {{"", "out"}, Mode::PlainBatch, {"", "out"}},  // the empty name: standard input, as ever
      {{"--", "-e", "--help"}, Mode::PlainBatch, {"-e", "--help"}},
      {{"-b", "-", "-"}, Mode::Batch, {"-", "-"}},
      {{"in", "--batch"}, Mode::Batch, {"in"}},
      {{"-e", "-1", "--eval", "--x", "-e-2", "--ev=3", "--f", "tai"}, Mode::Evaluate, {}, {"-1", "--x", "-2", "3"}},
      {{"--vers"}, Mode::Version, {}},
      {{"--e", "1"}, Mode::Error, {}},  // --eval or --encoding
      {{"--bogus", "--help"}, Mode::Error, {}},
      {{"--help", "--bogus"}, Mode::Error, {}},
      {{"-e", "1", "--help"}, Mode::Help, {}, {"1"}},
      {{"--version", "-b"}, Mode::Version, {}},
      {{"--help=x"}, Mode::Error, {}},
      {{"-b", "a", "b", "c"}, Mode::Error, {"a", "b", "c"}},
      {{"-b", "a", "-e", "1"}, Mode::Error, {"a"}, {"1"}},
      {{"-e", "1", "file"}, Mode::Error, {"file"}, {"1"}},
      {{"--form", "tai", "in"}, Mode::Error, {"in"}},
      {{"-bx"}, Mode::Error, {}},
      {{"-h"}, Mode::Help, {}},
      {{"-i", "--form", "DECIMAL"}, Mode::Interactive, {}},
      {{"--inter"}, Mode::Interactive, {}},
      {{"-b", "-t", "--form", "Frac", "in"}, Mode::Batch, {"in"}},
      {{"-i", "x"}, Mode::Error, {"x"}},
      {{"-i", "-e", "1"}, Mode::Error, {}, {"1"}},
      {{"-t", "in"}, Mode::Error, {"in"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"quotio"};
    std::string trace;
    for (const char* a : c.argv) argv.push_back(a), trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const Invocation i = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(i.mode, c.mode) << i.error;
    if (i.mode == Mode::Error) {
      EXPECT_FALSE(i.error.empty());
      EXPECT_EQ(i.error.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(i.files, c.files);
    EXPECT_EQ(i.expressions, c.expressions);
  }
}

// The conversions at the edge: valid text comes through byte for byte, and
// whatever cannot be read or held becomes the target's replacement.
TEST(FileEncoding, ConversionsAndGuesses) {
  using E = FileEncoding;
  struct Case {
    std::string in;
    E from, to;
    std::string out;
  };
  const Case cases[] = {
      {"\x8D\x87\x8C\x76", E::Cp932, E::Utf8, "合計"},
      {"合計", E::Utf8, E::Cp932, "\x8D\x87\x8C\x76"},
      {"\xFA\x54", E::Cp932, E::Cp932, "\xFA\x54"},  // a duplicate code of "¬", kept as it is
      {"a\xF0\x9F\x98\x80"
       "b",
       E::Utf8, E::Cp932, "a?b"},  // an emoji: no such character in CP932
      {"a\xE3\x81"
       "b",
       E::Utf8, E::Cp932, "a??b"},                                         // a cut UTF-8 sequence
      {"a\xED\xA0\x80", E::Utf8, E::Utf8, "a\uFFFD\uFFFD\uFFFD"},          // a surrogate is not UTF-8
      {"\xF6\xBF\x9F\xBF", E::Utf8, E::Utf8, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // nor a code point above U+10FFFF
      {"a\x82", E::Cp932, E::Cp932, "a?"},                                 // a lead byte at the end
      {"a\x82", E::Cp932, E::Utf8, "a\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ConvertText(c.in, c.from, c.to), c.out);
    EXPECT_TRUE(IsValidText(ConvertText(c.in, c.from, c.to), c.to));
  }
  EXPECT_EQ(GuessFileEncoding("合計"), E::Utf8);
  EXPECT_EQ(GuessFileEncoding("\x8D\x87\x8C\x76"), E::Cp932);
  EXPECT_EQ(GuessFileEncoding("\xFF\xFE"), std::nullopt);
  EXPECT_EQ(ParseFileEncoding("UTF8"), E::Utf8);
  EXPECT_EQ(ParseFileEncoding("latin1"), std::nullopt);
}

}  // namespace
