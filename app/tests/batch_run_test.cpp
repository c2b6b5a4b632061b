// The batch mode through RunBatch, in process: what it writes for what it
// reads, and where it reads and writes.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "Batch.h"
#include "Messages.h"
#include "batch_support.h"

namespace {
using batch_test::Exists;
using batch_test::Fd;
using batch_test::ReadBytes;
using batch_test::StreamRedirect;
using batch_test::TempDir;
using batch_test::WriteBytes;

// Runs the batch over `input` into a fresh output file and returns its bytes.
std::string RunOver(const std::string& input) {
  // The directory lives only as long as this call, so the bytes are read before it goes. ReadBytes
  // gives an empty string for a file it cannot open, so an expected "" holds for an empty output
  // as well as for none.
  TempDir dir;
  WriteBytes(dir / "in.txt", input);
  RunBatch({dir / "in.txt", dir / "out.txt"});
  return ReadBytes(dir / "out.txt");
}

TEST(BatchRunTest, AcceptanceFileByteForByte) {
  const std::string data = QUOTIO_TEST_DATA "/acceptance/";
  TempDir dir;
  RunBatch({data + "batch_in.txt", dir / "out.txt"});
  EXPECT_EQ(ReadBytes(dir / "out.txt"), ReadBytes(data + "batch_out.txt"));
}

TEST(BatchRunTest, LinesAndResults) {
  // Made a std::string here so that the table can join it to literals.
  const std::string zeroDivide(msg::kZeroDenominator);
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Results end in CR LF whatever the input ends in. In the case with trailing blanks, "1+1" keeps
  // its two blanks and the " = " adds a third, hence three before the sign. The Ctrl-Z literal is
  // split because "\x1a4" would be read as one longer hex escape.
  const Case cases[] = {
      {"expression", "1/2+1/3\r\n", "1/2+1/3 = 5/6\r\n"},
      {"failed evaluation is a result", "1/0\r\n", "1/0 = " + zeroDivide + "\r\n"},
      {"comment with leading blanks", "   # note\r\n", "# note\r\n"},
      {"comment kept to its end", "#  a = b  \r\n", "#  a = b  \r\n"},
      {"blank lines give nothing", "1+1\r\n\r\n   \r\n\t \t\r\n2*3\r\n", "1+1 = 2\r\n2*3 = 6\r\n"},
      {"trailing blanks stay", "1+1  \r\n", "1+1   = 2\r\n"},
      {"Ctrl-Z ends the input",
       "1+1\r\n2*3\x1a"
       "4\r\n5\r\n",
       "1+1 = 2\r\n2*3 = 6\r\n"},
      {"empty file", "", ""},
      {"only blank lines", "\r\n  \r\n\t\r\n", ""},
      {"no final line end", "1+1", "1+1 = 2\r\n"},
      {"CP932 bytes untouched", "# \x95\x5c\x8e\xa6\r\n", "# \x95\x5c\x8e\xa6\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunOver(c.in), c.out);
  }
}

TEST(BatchRunTest, EveryLineEndGivesTheSameLines) {
  const std::string expected = "# sums\r\n1+1 = 2\r\n1/2+1/3 = 5/6\r\n";
  for (const char* end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const std::string e(end);
    // The doubled end puts a blank line between the two sums, which must vanish for each kind of
    // end: "\r\r" and "\n\n" count as two ends, not one.
    EXPECT_EQ(RunOver("# sums" + e + "1+1" + e + e + "1/2+1/3" + e), expected);
  }
}

TEST(BatchRunTest, ExistingOutputIsReplacedAndThirdParameterIgnored) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n");
  // Far longer than the 9 bytes of the result, so an output opened without truncation would show
  // 991 left-over x's.
  WriteBytes(dir / "out.txt", std::string(1000, 'x'));
  RunBatch({dir / "in.txt", dir / "out.txt", dir / "third.txt"});
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "1+1 = 2\r\n");
  EXPECT_FALSE(Exists(dir / "third.txt"));
}

// Without an input name there is nothing to read: no failure, and nothing
// reaches the standard output, where a missing output name would send results.
TEST(BatchRunTest, NoParametersDoNothing) {
  TempDir dir;
  Fd target(open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_GE(target.get(), 0);
  {
    // The inner scope ends the redirection before the file is read. Its destructor flushes stdio
    // while the descriptor still points at the file, so text left in the stdio buffer is counted
    // too.
    StreamRedirect redirect(STDOUT_FILENO, target.get());
    EXPECT_NO_THROW(RunBatch({}));
  }
  EXPECT_EQ(ReadBytes(dir / "stdout.txt"), "");
}

TEST(BatchRunTest, StandardOutputWhenTheOutputNameIsMissingOrEmpty) {
  for (const bool emptyName : {false, true}) {
    SCOPED_TRACE(emptyName ? "empty name" : "missing name");
    TempDir dir;
    WriteBytes(dir / "in.txt", "#c\r\n1+1\r\n");
    Fd target(open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_GE(target.get(), 0);
    {
      StreamRedirect redirect(STDOUT_FILENO, target.get());
      // One vector has a second element that is empty, the other has no second element; both must
      // send the results to the standard output.
      RunBatch(emptyName ? std::vector<std::string>{dir / "in.txt", ""} : std::vector<std::string>{dir / "in.txt"});
    }
    EXPECT_EQ(ReadBytes(dir / "stdout.txt"), "#c\r\n1+1 = 2\r\n");
  }
}

TEST(BatchRunTest, StandardOutputThroughAPipe) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1+1\r\n2*3\r\n");
  int ends[2];
  // Nobody reads while RunBatch writes, since both happen on this thread. That works because the
  // 18 bytes of results fit in the pipe's buffer; a much larger input would block here.
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  Fd readEnd(ends[0]), writeEnd(ends[1]);
  {
    StreamRedirect redirect(STDOUT_FILENO, writeEnd.get());
    RunBatch({dir / "in.txt"});
  }
  // The redirection has already given back its copy, so this closes the last write end. With it
  // open, the loop below would wait for more bytes instead of seeing the end of the data.
  writeEnd.reset();
  std::string got, chunk(64, '\0');
  // Appends just the n bytes of this read, as the chunk may hold older ones behind them. Both the
  // end (0) and an error (-1) stop the loop.
  for (ssize_t n; (n = read(readEnd.get(), chunk.data(), chunk.size())) > 0;) got.append(chunk, 0, n);
  EXPECT_EQ(got, "1+1 = 2\r\n2*3 = 6\r\n");
}

TEST(BatchRunTest, EmptyInputNameReadsStandardInput) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "2*3\r\n");
  Fd source(open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC));
  {
    StreamRedirect redirect(STDIN_FILENO, source.get());
    // An empty input name that is present differs from no parameters at all, which reads nothing.
    RunBatch({"", dir / "out.txt"});
  }
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "2*3 = 6\r\n");
}
}  // namespace
