// Input and output failures of the batch mode: the code and message the
// user sees, and what is left of the files afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "Batch.h"
#include "InOutError.h"
#include "Messages.h"
#include "batch_support.h"

namespace {
using batch_test::Exists;
using batch_test::Fd;
using batch_test::ReadBytes;
using batch_test::StreamRedirect;
using batch_test::TempDir;
using batch_test::WriteBytes;

// The code RunBatch fails with, or 0 when it succeeds.
int FailureCode(const std::vector<std::string>& parameters) {
  try {
    // Only EInOutError becomes a code. Another kind of exception passes through to the test
    // framework, which reports it as a failure.
    RunBatch(parameters);
  } catch (const EInOutError& e) {
    return e.code();
  }
  return 0;
}

// In CP932 the "G" and the "[" are the second bytes of two-byte characters. Neither is a hex
// digit, so each also ends the escape before it.
const std::string kIoErrorPrefix = "I/O \x83G\x83\x89\x81[ (";  // I/O エラー (

TEST(BatchErrorsTest, MessagesByCode) {
  struct Case {
    int code;
    std::string message;
  };
  // The first seven codes have a text of their own. 32, 105 and 1117 get the general form, the
  // prefix followed by the number and ")".
  const Case cases[] = {
      {2, std::string(msg::kIoFileNotFound)},  {3, std::string(msg::kIoBadFileName)},
      {4, std::string(msg::kIoTooManyFiles)},  {5, std::string(msg::kIoAccessDenied)},
      {100, std::string(msg::kIoReadPastEnd)}, {101, std::string(msg::kIoDiskFull)},
      {106, std::string(msg::kIoNotNumeric)},  {32, kIoErrorPrefix + "32)"},
      {105, kIoErrorPrefix + "105)"},          {1117, kIoErrorPrefix + "1117)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const EInOutError e(c.code);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.code(), c.code);
    const Exception& base = e;  // the window's error box catches the root
    EXPECT_EQ(base.message(), c.message);
  }
}

TEST(BatchErrorsTest, ErrnoCodes) {
  struct Case {
    int err, code;
  };
  // Several errors share a code: a quota (EDQUOT) and a file-size limit (EFBIG) both count as a
  // full disk, which is what ErrorInsideTheLoopKeepsWhatWasWritten relies on.
  const Case cases[] = {{ENOENT, 2},   {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},
                        {EPERM, 5},    {EROFS, 5},   {EISDIR, 5},  {ETXTBSY, 32}, {ENOSPC, 101},
                        {EDQUOT, 101}, {EFBIG, 101}, {EPIPE, 109}, {EIO, 1117},   {EINVAL, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(InOutCodeFromErrno(c.err), c.code);
  }
}

TEST(BatchErrorsTest, OpenFailuresCreateNoOutput) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    const char* name;
    std::string input, output;
    int code;
    std::string absent;  // a file that must not have been created
  };
  // A missing file and a missing directory have separate expectations although open() reports
  // ENOENT for both, so errno alone cannot tell them apart. Each case with a bad input has its own
  // output name, so a file wrongly created by one cannot be blamed on another. The last case names
  // no absent file because its output, the directory, is there from the start.
  const Case cases[] = {
      {"input missing", dir / "missing.txt", dir / "out1.txt", io::kFileNotFound, dir / "out1.txt"},
      {"input directory missing", dir / "nodir/in.txt", dir / "out2.txt", io::kPathNotFound, dir / "out2.txt"},
      {"input is a directory", dir / "sub", dir / "out3.txt", io::kAccessDenied, dir / "out3.txt"},
      {"output directory missing", dir / "in.txt", dir / "nodir/out.txt", io::kPathNotFound, dir / "nodir"},
      {"output is a directory", dir / "in.txt", dir / "sub", io::kAccessDenied, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureCode({c.input, c.output}), c.code);
    if (!c.absent.empty()) {
      EXPECT_FALSE(Exists(c.absent));
    }
  }
  EXPECT_EQ(ReadBytes(dir / "in.txt"), "1+1\r\n");
}

// FailureCode run as an unprivileged user: root writes anywhere, so a refused
// write can only be seen from a child that has given its rights up. Returns
// -1 when the child could not drop them.
int FailureCodeAsNobody(const std::vector<std::string>& parameters) {
  const pid_t child = fork();
  if (child == 0) {
    constexpr id_t kNobody = 65534;
    // The user id goes last: once it is given up, the process no longer has the right to change
    // its groups.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
    // _exit skips destructors and exit handlers, so the child does not clean up what belongs to
    // the parent's test. An exit status holds 8 bits, so this suits small codes only: 1117 would
    // come back as 93.
    _exit(FailureCode(parameters));
  }
  int status = 0;
  // The order matters: after a failed fork, child is -1, and waitpid(-1) would wait for any child
  // at all. A child ended by a signal also gives -1.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TEST(BatchErrorsTest, OutputWithoutPermissionIsAccessDenied) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  std::filesystem::create_directory(dir / "locked");
  using std::filesystem::perms;
  std::filesystem::permissions(dir / "locked", perms::owner_read | perms::owner_exec | perms::group_read |
                                                   perms::group_exec | perms::others_read | perms::others_exec);
  const std::vector<std::string> parameters = {dir / "in.txt", dir / "locked/out.txt"};
  if (geteuid() == 0) {
    // The unprivileged child must reach the input and the locked directory.
    std::filesystem::permissions(dir.path(), perms::all & ~perms::group_write & ~perms::others_write);
    // A child that could not drop its rights returns -1, which fails here rather than passing
    // unnoticed.
    EXPECT_EQ(FailureCodeAsNobody(parameters), io::kAccessDenied);
  } else {
    EXPECT_EQ(FailureCode(parameters), io::kAccessDenied);
  }
  EXPECT_FALSE(Exists(dir / "locked/out.txt"));
  std::filesystem::permissions(dir / "locked", perms::owner_all);
}

TEST(BatchErrorsTest, SameFileIsRefusedAndLeftUntouched) {
  TempDir dir;
  const std::string original = "# keep me\r\n1+1\r\n2*3\r\n";
  // The "other spelling" case goes through sub/.., which resolves only while sub exists.
  std::filesystem::create_directory(dir / "sub");
  WriteBytes(dir / "in.txt", original);
  std::filesystem::create_symlink(dir / "in.txt", dir / "link.txt");
  std::filesystem::create_hard_link(dir / "in.txt", dir / "hard.txt");
  struct Case {
    const char* name;
    std::string input, output;
  };
  // Five ways to name one file. Comparing the names as text would catch only the first, and
  // resolving links would still miss the hard link, which has a path of its own; it takes the
  // identity of the file itself.
  const Case cases[] = {
      {"same name", dir / "in.txt", dir / "in.txt"},
      {"output through a symbolic link", dir / "in.txt", dir / "link.txt"},
      {"input through a symbolic link", dir / "link.txt", dir / "in.txt"},
      {"hard link", dir / "in.txt", dir / "hard.txt"},
      {"other spelling", dir / "in.txt", dir.path() + "/sub/.././/in.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      RunBatch({c.input, c.output});
      // RunBatch returning normally is the failure here. ADD_FAILURE records it without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.code(), io::kSharingViolation);
      EXPECT_EQ(e.message(), kIoErrorPrefix + "32)");
    }
    // Checked after every case, since opening the output for writing could already have emptied
    // the input before the refusal.
    EXPECT_EQ(ReadBytes(dir / "in.txt"), original);
  }
}

TEST(BatchErrorsTest, StandardOutputRedirectedIntoTheInputIsRefused) {
  // Appending to the file being read would feed the results back in forever.
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  Fd appender(open((dir / "in.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  int code;
  {
    StreamRedirect redirect(STDOUT_FILENO, appender.get());
    code = FailureCode({dir / "in.txt"});
  }
  // Checked after the block, when standard output is no longer the input file: a failure message
  // printed inside it would be appended to in.txt and upset the next check.
  EXPECT_EQ(code, io::kSharingViolation);
  EXPECT_EQ(ReadBytes(dir / "in.txt"), "1+1\r\n");
}

TEST(BatchErrorsTest, NoStandardOutputIsCode105) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  int closedCode, reservedCode, readOnlyFlags;
  {
    StreamRedirect redirect(STDOUT_FILENO, -1);
    closedCode = FailureCode({dir / "in.txt"});
    // What the program does first when it starts without one: the slot
    // is held by a descriptor that cannot be written.
    ReserveClosedStandardStreams();
    readOnlyFlags = fcntl(STDOUT_FILENO, F_GETFL);
    // The empty second name asks for standard output just as leaving it out does, so both forms
    // are covered.
    reservedCode = FailureCode({dir / "in.txt", ""});
  }
  EXPECT_EQ(closedCode, io::kNotOpenForOutput);
  // Held for reading only, so a write to it fails instead of vanishing. Standard error is held the
  // other way round, as the next test shows.
  EXPECT_EQ(readOnlyFlags & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(reservedCode, io::kNotOpenForOutput);
}

TEST(BatchErrorsTest, ClosedStandardErrorIsNotTakenByTheNextFile) {
  // Qt writes its diagnostics to descriptor 2: were the output file (or the
  // window system's socket) to take that slot, they would land in it.
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  int flags;
  {
    StreamRedirect redirect(STDERR_FILENO, -1);
    ReserveClosedStandardStreams();
    flags = fcntl(STDERR_FILENO, F_GETFL);
    const ssize_t written = write(STDERR_FILENO, "warning\n", 8);
    EXPECT_EQ(written, 8) << "diagnostics go nowhere, without an error";
    RunBatch({dir / "in.txt", dir / "out.txt"});
    // Written once more after the batch: had RunBatch taken descriptor 2 for a file and closed it
    // again, this write would fail.
    EXPECT_EQ(write(STDERR_FILENO, "late\n", 5), 5);
  }
  // fcntl gives -1 for a closed descriptor, so this has to hold before the access mode in the next
  // check means anything.
  EXPECT_NE(flags, -1) << "descriptor 2 is held";
  EXPECT_EQ(flags & O_ACCMODE, O_WRONLY);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "1+1 = 2\r\n");
}

TEST(BatchErrorsTest, NoStandardInputIsCode104) {
  TempDir dir;
  int code;
  {
    StreamRedirect redirect(STDIN_FILENO, -1);
    code = FailureCode({"", dir / "out.txt"});
  }
  // The empty first name stands for standard input. It has to be found unusable before the output
  // is created, or an empty out.txt would remain.
  EXPECT_EQ(code, io::kNotOpenForInput);
  EXPECT_FALSE(Exists(dir / "out.txt"));
}

TEST(BatchErrorsTest, FullDiskIsReported) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  // /dev/full opens normally and refuses each write with ENOSPC. A result this short may wait in a
  // buffer until the output is closed, so an error at that point must be reported too.
  EXPECT_EQ(FailureCode({dir / "in.txt", "/dev/full"}), io::kDiskFull);
}

// A file-size limit makes the disk "full" after `bytes` bytes of output.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
  // without privileges. The limit holds for the whole process, so other files should be written
  // outside its lifetime. A write beyond it raises SIGXFSZ, which ends the process by default;
  // EFBIG is seen only where that signal is ignored or handled.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST(BatchErrorsTest, ErrorInsideTheLoopKeepsWhatWasWritten) {
  TempDir dir;
  std::string input, expected;
  // The expected output is 20000 lines of 9 bytes, 180000 in all, so the limit of 100000 falls
  // well inside it.
  for (int i = 0; i < 20000; ++i) {
    input += "1+1\r\n";
    expected += "1+1 = 2\r\n";
  }
  WriteBytes(dir / "in.txt", input);
  constexpr rlim_t kLimit = 100000;  // beyond the first buffer, before the end
  int code;
  {
    FileSizeLimit limit(kLimit);
    code = FailureCode({dir / "in.txt", dir / "out.txt"});
  }
  EXPECT_EQ(code, io::kDiskFull);
  const std::string written = ReadBytes(dir / "out.txt");
  // The write that crosses the limit is cut short at it, so the file is filled exactly: 11111
  // whole lines make 99999 bytes, and one byte of the next line follows.
  EXPECT_EQ(written.size(), kLimit);
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(ReadBytes(dir / "in.txt"), input);
}

TEST(BatchErrorsTest, VanishedReaderIsReportedNotFatal) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  Fd readEnd(ends[0]), writeEnd(ends[1]);
  // With the only read end closed, a write to the pipe fails with EPIPE and raises SIGPIPE, whose
  // default action would end the test program.
  readEnd.reset();
  struct sigaction before {
  }, after{};
  // With a null new action sigaction only reads the current one, so the test itself changes
  // nothing.
  sigaction(SIGPIPE, nullptr, &before);
  int code;
  {
    StreamRedirect redirect(STDOUT_FILENO, writeEnd.get());
    code = FailureCode({dir / "in.txt"});
  }
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(code, io::kBrokenPipe);
  EXPECT_EQ(before.sa_handler, after.sa_handler);  // the program's own handling is back
}
}  // namespace
