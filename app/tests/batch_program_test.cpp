// The batch mode end to end: the real program started with file names, on
// the offscreen platform. It stays open after the batch, so the test waits
// until the output is complete and then ends it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>

#include "Messages.h"
#include "batch_support.h"
#include "quotio_copy.h"
#include "test_environment.h"

#ifdef QUOTIO_EXE
namespace {
using batch_test::ReadBytes;
using batch_test::TempDir;
using batch_test::WriteBytes;

// Ends the program however the test leaves.
class RunningProgram {
 public:
  RunningProgram(const QString& program, const QStringList& arguments, const QString& runtimeDir) {
    // Its service socket and settings stay in the test's directory.
    process_.setProcessEnvironment(test_env::ForProcess(runtimeDir));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
  }
  ~RunningProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

TEST(BatchProgramTest, ProgramEvaluatesTheFileAndStaysOpen) {
  TempDir dir;
  const std::string data = QUOTIO_TEST_DATA "/acceptance/";
  const std::string expected = ReadBytes(data + "batch_out.txt");
  const std::string output = dir / "out.txt";
  // A copy runs, so that the settings file it writes beside itself stays in
  // the test's directory.
  CopyQuotio(dir / "quotio");
  RunningProgram program(QString::fromStdString(dir / "quotio"),
                         {QString::fromStdString(data + "batch_in.txt"), QString::fromStdString(output), "ignored"},
                         QString::fromStdString(dir.path()));
  ASSERT_TRUE(program.process().waitForStarted(10000));

  QDeadlineTimer deadline(60000);
  while (ReadBytes(output) != expected && !deadline.hasExpired() && program.process().state() == QProcess::Running) {
    program.process().waitForFinished(50);
  }
  EXPECT_EQ(ReadBytes(output), expected);
  EXPECT_EQ(program.process().state(), QProcess::Running) << "the window should stay open after the batch";
}

TEST(BatchProgramTest, ProgramWritesToStandardOutputWithoutOutputName) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "# two\n1/2+1/3\n1/0\n");
  const std::string expected = "# two\r\n1/2+1/3 = 5/6\r\n1/0 = " + std::string(msg::kZeroDenominator) + "\r\n";
  CopyQuotio(dir / "quotio");
  RunningProgram program(QString::fromStdString(dir / "quotio"), {QString::fromStdString(dir / "in.txt")},
                         QString::fromStdString(dir.path()));
  ASSERT_TRUE(program.process().waitForStarted(10000));

  std::string got;
  QDeadlineTimer deadline(60000);
  while (got != expected && !deadline.hasExpired() && program.process().state() == QProcess::Running) {
    program.process().waitForReadyRead(50);
    got += program.process().readAllStandardOutput().toStdString();
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(program.process().state(), QProcess::Running);
}
}  // namespace
#endif
