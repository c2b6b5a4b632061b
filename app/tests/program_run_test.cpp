// The real program's ends: a termination signal while an error box is up,
// and the batch mode on a machine without a display.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "IniFile.h"
#include "Messages.h"
#include "QuitOnTerminationSignals.h"
#include "quotio_copy.h"
#include "requests.h"
#include "test_environment.h"
#include "virtual_x.h"
#include "window_support.h"
#include "x_client.h"

namespace {

// True once process `pid` has a handler for `signal` (its SigCgt mask).
bool Catches(qint64 pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A copy of the program in a fresh directory, so that its settings file
// lands there.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CopyQuotio(program().toStdString());
    env = test_env::ForProcess(dir.path());
  }
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  QString program() const { return dir.filePath("quotio"); }
  QString path(const char* name) const { return dir.filePath(name); }
  void start(const QStringList& arguments) {
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  QTemporaryDir dir;
  QProcessEnvironment env;
  QProcess process;
};

// The same file as input and output stops the batch at the first show with
// the box "I/O エラー (32)"; the box's own loop takes the signal.
TEST_F(ProgramTest, TerminationSignalEndsTheErrorBoxAtTheStart) {
  WriteFile(path("in.txt"), "1/2+1/3\r\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(path("quotio.ini"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    start({path("in.txt"), path("in.txt")});
    for (int i = 0; i < 200 && !Catches(process.processId(), signal); ++i) process.waitForFinished(50);
    EXPECT_FALSE(process.waitForFinished(1000)) << "the box keeps the program open";
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(10000)) << "the signal was lost";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const TIniFile ini(path("quotio.ini"));
    EXPECT_EQ(ini.ReadInteger("FORM", "left", -1), 268) << "the settings are saved as on a close";
    EXPECT_EQ(ReadFile(path("in.txt")), "1/2+1/3\r\n");
  }
}

// Ending on a signal, a settings file that cannot be written is told on
// standard error: a box would hold the ending program up for an OK.
TEST_F(ProgramTest, TerminationSignalWaitsForNoBoxOnTheWayOut) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("quotio.ini"));  // the settings file cannot be used
  env.insert("QT_QPA_PLATFORM", "offscreen");
  start({});
  for (int i = 0; i < 200 && !Catches(process.processId(), SIGTERM); ++i) process.waitForFinished(50);
  ASSERT_EQ(process.state(), QProcess::Running);
  ASSERT_TRUE(Catches(process.processId(), SIGTERM)) << "the window is up and takes the signal";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000)) << "a box holds the program";
  EXPECT_EQ(process.exitCode(), 0);
  const QString error = QString::fromUtf8(process.readAllStandardError());  // Qt's own notes may come first
  EXPECT_TRUE(error.endsWith(path("quotio.ini") + u" は通常のファイルではないため、使えません.\n"_qs))
      << error.toStdString();
}

// A box opened while the main loop runs: the signal ends both loops. Runs in
// a child process of its own, as the signal ends every loop of the process.
TEST(TerminationSignal, EndsABoxOpenedLaterAndTheMainLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);  // a loop the signal did not end fails the test instead of hanging it
        QTemporaryDir dir;
        const QString settings = dir.filePath("quotio.ini");
        QuitOnTerminationSignals();
        bool boxWasUp = false;
        {
          Tfquotio window(settings);
          window.show();
          QTimer::singleShot(100, [] { ShowErrorBox("box"); });
          QTimer::singleShot(1000, [&boxWasUp] {
            boxWasUp = QApplication::activeModalWidget() != nullptr;
            ::raise(SIGTERM);
          });
          QApplication::exec();
        }
        const bool saved = QFile::exists(settings);
        dir.remove();
        std::exit(!TerminationRequested() ? 2 : !boxWasUp ? 3 : !saved ? 4 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// Without a display the batch runs on its own: no window, no settings file,
// the box's text on standard error, and the outcome as the exit status.
TEST_F(ProgramTest, BatchRunsWithoutADisplay) {
  WriteFile(path("in.txt"), "# sum\r\n1/2+1/3\r\n");
  const QByteArray results = "# sum\r\n1/2+1/3 = 5/6\r\n";
  // The windowless runner's words: program, file, the reason (the C
  // library's, in the locale set here).
  env.insert("LC_ALL", "C.UTF-8");
  const QByteArray notFound = "quotio: missing.txt: No such file or directory\n";
  struct Case {
    const char* name;
    QStringList arguments;
    QByteArray platform;  // QT_QPA_PLATFORM, when set
    int exitCode;
    QByteArray output, standardOutput, standardError;
  };
  const Case cases[] = {
      {"output file", {"in.txt", "out.txt", "ignored"}, "", 0, results, "", ""},
      {"standard output", {"in.txt"}, "", 0, "<missing>", results, ""},
      {"missing input", {"missing.txt", "out.txt"}, "", 1, "<missing>", "", notFound},
      {"same file twice",
       {"in.txt", "in.txt"},
       "",
       1,
       "<missing>",
       "",
       "quotio: in.txt: is both the input and the output; nothing was written\n"},
      {"standard streams", {"-", "-"}, "", 0, "<missing>", "", ""},
      {"X11 asked for, no server", {"in.txt", "out.txt"}, "xcb", 0, results, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path("out.txt"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
    if (!c.platform.isEmpty()) {
      env.insert("QT_QPA_PLATFORM", c.platform);
      env.insert("DISPLAY", ":97");
    }
    process.setWorkingDirectory(dir.path());
    start(c.arguments);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode);
    EXPECT_EQ(ReadFile(path("out.txt")), c.output);
    EXPECT_EQ(process.readAllStandardOutput(), c.standardOutput);
    EXPECT_EQ(process.readAllStandardError(), c.standardError);
    EXPECT_FALSE(QFile::exists(path("quotio.ini"))) << "no window, no settings";
  }
  EXPECT_EQ(ReadFile(path("in.txt")), "# sum\r\n1/2+1/3\r\n");
  EXPECT_FALSE(QFile::exists(path("-"))) << "'-' is a standard stream, not a file";
}

// A termination signal ends a batch that would run on (endless input from
// /dev/zero, whose bytes are all skipped as blanks) or for long (a million
// lines), with and without a window: promptly, the output ending at a whole
// line, and says at which line it was cut. With the window the program
// first saves its settings as on a close; either way the process then ends
// by the signal.
TEST_F(ProgramTest, TerminationSignalEndsABatch) {
  QByteArray lines;
  for (int i = 0; i < 1000000; ++i) lines += "1/2+1/3\r\n";
  WriteFile(path("long.txt"), lines);
  struct Case {
    const char* name;
    const char* input;
    bool window;
    bool option = false;  // -b IN OUT, whose lines end in LF alone
  };
  const Case cases[] = {
      {"endless, window", "/dev/zero", true},      {"long, window", "long.txt", true},
      {"endless, no display", "/dev/zero", false}, {"long, no display", "long.txt", false},
      {"long, -b", "long.txt", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path("out.txt"));
    QFile::remove(path("quotio.ini"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
    env.insert("LC_ALL", "C.UTF-8");  // the message in English, as spelt below
    if (c.window) env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setWorkingDirectory(dir.path());
    if (c.option) {
      start({"-b", c.input, "out.txt"});
    } else {
      start({c.input, "out.txt"});
    }
    // Under way: the handler is in place and, for the long input, the first
    // lines are out.
    const bool endless = c.input == std::string("/dev/zero");
    for (int i = 0;
         i < 400 && !(Catches(process.processId(), SIGTERM) && (endless || QFileInfo(path("out.txt")).size() > 0));
         ++i) {
      process.waitForFinished(25);
    }
    ASSERT_EQ(process.state(), QProcess::Running) << "the batch ended on its own";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(5000)) << "the signal did not end the batch";
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ends by the signal";
    if (c.window) {
      EXPECT_TRUE(QFile::exists(path("quotio.ini"))) << "the settings are saved as on a close";
    }
    const QByteArray out = ReadFile(path("out.txt"));
    // The line it was cut at is the one after the last complete output line.
    const QByteArray err = process.readAllStandardError();
    const QByteArray said = QByteArray("quotio: ") + c.input + ": the batch was cut by SIGTERM at line ";
    EXPECT_TRUE(err.startsWith(said)) << err.toStdString();
    if (!endless) {
      EXPECT_EQ(err.mid(said.size()).split(';').front().toLongLong(), out.count('\n') + 1) << err.toStdString();
    }
    if (endless) {
      EXPECT_EQ(out, "");
    } else {
      const QByteArray line = c.option ? "1/2+1/3 = 5/6\n" : "1/2+1/3 = 5/6\r\n";
      EXPECT_GT(out.size(), 0);
      EXPECT_LT(out.size(), 1000000 * line.size()) << "stopped before the end";
      EXPECT_TRUE(out.endsWith(line.right(1)));
      EXPECT_EQ(out.count(line) * line.size(), out.size()) << "whole lines only";
    }
  }
}

// A batch writing into a pipe that nobody reads waits for the reader; a
// termination signal still ends it, by that signal, and it says where.
TEST_F(ProgramTest, TerminationSignalEndsABatchIntoAPipeNobodyReads) {
  QByteArray lines;
  for (int i = 0; i < 100000; ++i) lines += "1/3\n";  // more than a pipe holds
  WriteFile(path("many.txt"), lines);
  for (const char* option : {"-b", ""}) {
    SCOPED_TRACE(option);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const QByteArray programPath = QFile::encodeName(program());
    const QByteArray inPath = QFile::encodeName(path("many.txt"));
    const QByteArray errPath = QFile::encodeName(path("err.txt"));
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      const int err = open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) unsetenv(name);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (*option) {
        execl(programPath.constData(), programPath.constData(), option, inPath.constData(), "-", nullptr);
      } else {
        execl(programPath.constData(), programPath.constData(), inPath.constData(), "-", nullptr);
      }
      _exit(127);
    }
    close(pipeFds[1]);
    // The pipe is full and the handler in place: the batch waits on its reader.
    int pending = 0;
    for (int i = 0; i < 600 && !(Catches(child, SIGTERM) && pending >= 65536); ++i) {
      usleep(50 * 1000);
      ioctl(pipeFds[0], FIONREAD, &pending);
    }
    ASSERT_GE(pending, 65536) << "the pipe never filled";
    ::kill(child, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) usleep(50 * 1000);
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    close(pipeFds[0]);
    EXPECT_TRUE(ended) << "SIGTERM did not end the batch";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(ReadFile(path("err.txt")).startsWith("quotio: " + inPath + ": the batch was cut by SIGTERM at line "))
        << ReadFile(path("err.txt")).toStdString();
  }
}

// A long UTF-8 line of -b: read, echoed and converted for the evaluation in
// about its own size, not in two or three copies.
TEST_F(ProgramTest, LongUtf8LineHeldInAboutItsOwnSize) {
  constexpr long kMiB = 1024 * 1024;
  constexpr long kLineMiB = 96;
  {
    std::ofstream in(path("long.txt").toStdString(), std::ios::binary);
    const std::string block = [] {
      std::string b;
      for (long i = 0; i < kMiB / 3; ++i) b += "\xEF\xBC\x97";  // "７", two bytes in CP932
      return b;
    }();
    for (long i = 0; i < kLineMiB; ++i) in << block;
    in << "\n1+1\n";
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("LC_ALL", "C.UTF-8");
  const QByteArray programPath = QFile::encodeName(program());
  const QByteArray inPath = QFile::encodeName(path("long.txt"));
  const QByteArray outPath = QFile::encodeName(path("out.txt"));
  const pid_t child = fork();
  if (child == 0) {
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(programPath.constData(), programPath.constData(), "-b", inPath.constData(), outPath.constData(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << ": the long line fails, as a number";
  std::printf("[ memory ] a UTF-8 line of %ld MiB: peak resident %ld KiB\n", kLineMiB, usage.ru_maxrss);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(usage.ru_maxrss, kLineMiB * 1024 + 64 * 1024) << "KiB";
#endif
  EXPECT_TRUE(ReadFile(path("out.txt")).endsWith("\n1+1 = 2\n"));
}

// The input cut short by another program while the batch reads it: the
// batch takes what the file still holds, then says so and fails.
TEST_F(ProgramTest, InputThatShrinksUnderTheBatchIsReported) {
  QByteArray lines;
  for (int i = 0; i < 2000000; ++i) lines += "1/2+1/3\r\n";
  WriteFile(path("in.txt"), lines);
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("LC_ALL", "ja_JP.UTF-8");  // the message as the calculator writes it
  process.setWorkingDirectory(dir.path());
  start({"in.txt", "out.txt"});
  for (int i = 0; i < 400 && QFileInfo(path("out.txt")).size() == 0; ++i) process.waitForFinished(10);
  ASSERT_EQ(process.state(), QProcess::Running) << "the batch ended before the file could be cut";
  std::filesystem::resize_file(path("in.txt").toStdString(), 9 * 1000);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(process.readAllStandardError(),
            "quotio: in.txt: " + QByteArray::fromStdString(Utf8(msg::kIoInputShrank)) + "\n");
  // What was read is evaluated (the last line as far as it was read when
  // the file was cut).
  const QByteArray out = ReadFile(path("out.txt"));
  EXPECT_TRUE(out.startsWith("1/2+1/3 = 5/6\r\n") && out.endsWith("\r\n"));
}

// One long line from a pipe: held in about its own size, and beyond the
// bound not held at all, copied to the output with the message in its
// result's place; the next line is evaluated as ever.
TEST_F(ProgramTest, LongLineFromAPipe) {
  constexpr long kMiB = 1024 * 1024;
  struct Case {
    long lineMiB;
    std::string result;
  };
  // A number too long for the arithmetic fails as soon as it has too many
  // digits, whatever its length.
  const Case cases[] = {{200, EvaluateToText(std::string(2000, '7'))}, {300, std::string(msg::kLineTooLong)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lineMiB);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const QByteArray programPath = QFile::encodeName(program());
    const QByteArray outPath = QFile::encodeName(path("out.txt"));
    env.remove("QT_QPA_PLATFORM");  // no display: the batch alone
    const QStringList names = env.toStringList();
    std::vector<QByteArray> variables;
    variables.reserve(names.size());
    for (const QString& variable : names) variables.push_back(variable.toLocal8Bit());
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (QByteArray& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeFds[0], STDIN_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      char* const argv[] = {const_cast<char*>(programPath.constData()), const_cast<char*>("/dev/stdin"),
                            const_cast<char*>(outPath.constData()), nullptr};
      execve(programPath.constData(), argv, environment.data());
      _exit(127);
    }
    close(pipeFds[0]);
    const std::string block(kMiB, '7');
    bool written = true;
    for (long i = 0; i < c.lineMiB && written; ++i) written = ::write(pipeFds[1], block.data(), block.size()) == kMiB;
    written = written && ::write(pipeFds[1], "\r\n1+1\r\n", 8) == 8;
    close(pipeFds[1]);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(written);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::printf("[ memory ] a line of %ld MiB: peak resident %ld KiB\n", c.lineMiB, usage.ru_maxrss);
#ifndef __SANITIZE_ADDRESS__  // its shadow memory and quarantine would be measured too
    const long heldKiB = c.lineMiB * 1024;
    EXPECT_LT(usage.ru_maxrss, std::min<long>(heldKiB, 256 * 1024) + 64 * 1024) << "KiB";
#endif
    const std::string tail = " = " + c.result + "\r\n1+1 = 2\r\n";
    EXPECT_EQ(QFileInfo(path("out.txt")).size(), static_cast<qint64>(c.lineMiB * kMiB + tail.size()));
    QFile out(path("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.seek(out.size() - static_cast<qint64>(tail.size()) - 1));
    EXPECT_EQ(out.readAll().toStdString(), "7" + tail);
    out.close();
    QFile::remove(path("out.txt"));
  }
}

// With an X server the probe finds it: the batch runs and the window comes up
// as ever, until a signal ends it.
TEST_F(ProgramTest, WithAnXServerTheWindowComesUpAfterTheBatch) {
  VirtualX x;
  if (x.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  WriteFile(path("in.txt"), "1/2+1/3\r\n");
  for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
  env.insert("DISPLAY", x.display());
  start({path("in.txt"), path("out.txt")});
  for (int i = 0; i < 400 && ReadFile(path("out.txt")) != "1/2+1/3 = 5/6\r\n"; ++i) process.waitForFinished(50);
  EXPECT_EQ(ReadFile(path("out.txt")), "1/2+1/3 = 5/6\r\n");
  // The window is shown on the X server once the batch is done.
  const XClient client(x.display());
  ASSERT_TRUE(client.connected());
  const auto shown = [&] {
    for (const xcb_window_t window : client.windowsOf(process.processId()))
      if (client.viewable(window)) return true;
    return false;
  };
  for (int i = 0; i < 400 && !shown() && process.state() == QProcess::Running; ++i) process.waitForFinished(50);
  EXPECT_TRUE(shown()) << "the window comes up after the batch";
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(path("quotio.ini")));
}

}  // namespace
