// The interactive mode through a pseudo-terminal, as a user meets it: line
// editing, values in the chosen form, going on after a failure, the history
// kept across runs, and the end at Ctrl-D or "quit".
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "Messages.h"
#include "quotio_copy.h"
#include "window_support.h"

namespace {

// The strings' pointers with a null after the last, as execve takes them.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// quotio started on the slave side of a pseudo-terminal, with its own
// environment (no display, a UTF-8 locale, HOME and XDG_STATE_HOME in a
// fresh directory).
class Terminal {
 public:
  Terminal(const QString& program, const std::vector<std::string>& arguments, const std::string& home,
           const std::string& stateHome) {
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env{"LC_ALL=C.UTF-8", "TERM=dumb", "HOME=" + home};
    if (!stateHome.empty()) env.push_back("XDG_STATE_HOME=" + stateHome);
    // Built before the fork: the child of a program with threads must not
    // allocate.
    const std::vector<char*> argv = NullEnded(args), envp = NullEnded(env);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), (ssize_t)keys.size()); }

  // Reads what the terminal shows until `text` appears (true) or 30 s pass.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 300 && screen_.find(text, seen_) == std::string::npos; ++i) readSome(100);
    const std::size_t at = screen_.find(text, seen_);
    if (at == std::string::npos) return false;
    seen_ = at + text.size();
    return true;
  }

  // True once the terminal has left line mode (libedit waits for a key);
  // false after 30 s.
  bool waitForKeyByKey() {
    for (int i = 0; i < 300; ++i) {
      termios mode{};
      if (tcgetattr(master_, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
      readSome(100);
    }
    return false;
  }

  // The exit status once the program has ended (reading what it still shows).
  int status() {
    int status = -1;
    for (int i = 0; i < 300; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      readSome(100);
    }
    return -1;
  }

  const std::string& screen() const { return screen_; }

 private:
  // Waits up to `ms` for output; once the program has closed the terminal
  // (poll then answers at once), it just waits.
  void readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      screen_.append(buffer, static_cast<std::size_t>(n));
    } else {
      usleep(ms * 1000);
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

class InteractiveTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CopyQuotio(dir.filePath("quotio").toStdString());
  }
  QString program() const { return dir.filePath("quotio"); }
  std::string home() const { return dir.filePath("home").toStdString(); }
  QTemporaryDir dir;
};

TEST_F(InteractiveTest, EvaluatesEachLineAndKeepsTheHistory) {
  const std::string state = dir.filePath("state").toStdString();
  {
    Terminal t(program(), {"-i", "--form", "tai"}, home(), state);
    ASSERT_TRUE(t.waitFor("> ")) << t.screen();
    t.type("7/2\r");
    EXPECT_TRUE(t.waitFor("3+1/2")) << t.screen();
    // A failure is said, and the mode goes on.
    t.type("1 2\r");
    EXPECT_TRUE(t.waitFor("quotio: 1 2: unread text at column 3: '2'")) << t.screen();
    // Line editing: the line is changed before it is entered (Ctrl-A, Ctrl-K
    // take it back to nothing).
    t.type(
        "9999\x01\x0b"
        "1/0\r");
    EXPECT_TRUE(t.waitFor("quotio: 1/0: Division by 0")) << t.screen();  // in English: a C locale
    t.type("quit\r");
    const int status = t.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << t.screen();
  }
  QFile history(QString::fromStdString(state + "/quotio/history"));
  ASSERT_TRUE(history.open(QIODevice::ReadOnly));
  const QByteArray kept = history.readAll();
  EXPECT_TRUE(kept.contains("7/2")) << kept.toStdString();
  EXPECT_FALSE(kept.contains("quit")) << kept.toStdString();

  // The next run has it: up-arrow brings back the last line entered. Plain
  // quotio at a terminal with no display is the same mode; Ctrl-D ends it.
  Terminal t(program(), {}, home(), state);
  ASSERT_TRUE(t.waitFor("> ")) << t.screen();
  t.type("\x1b[A\r");
  EXPECT_TRUE(t.waitFor("quotio: 1/0: ")) << t.screen();
  t.type("2^10\r");
  EXPECT_TRUE(t.waitFor("1024")) << t.screen();
  // Ctrl-D once libedit reads the terminal key by key again: typed while the
  // terminal is still in line mode, it would be taken by the line discipline.
  EXPECT_TRUE(t.waitFor("> ") && t.waitForKeyByKey()) << t.screen();
  t.type("\x04");
  const int status = t.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << t.screen();
}

// Without XDG_STATE_HOME the history goes under HOME, in the folders the
// specification of base directories names.
TEST_F(InteractiveTest, HistoryUnderHomeByDefault) {
  {
    Terminal t(program(), {"-i"}, home(), "");
    ASSERT_TRUE(t.waitFor("> ")) << t.screen();
    t.type("1/2+1/3\r");
    EXPECT_TRUE(t.waitFor("5/6")) << t.screen();
    EXPECT_TRUE(t.waitFor("> ") && t.waitForKeyByKey()) << t.screen();
    t.type("\x04");
    EXPECT_EQ(t.status(), 0);
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(home() + "/.local/state/quotio/history")));
}

}  // namespace
