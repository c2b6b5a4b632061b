// The batch line reader on its own: what counts as a line, at every buffer
// size, so that a line end or a blank run split across two reads is handled
// like one inside a read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "BatchReader.h"
#include "InOutError.h"
#include "batch_support.h"

namespace {
using batch_test::TempDir;
using batch_test::WriteBytes;

std::vector<std::string> ReadLines(const std::string& path, std::size_t bufferSize) {
  BatchReader reader(path, bufferSize);
  std::vector<std::string> lines;
  std::string line;
  while (reader.NextLine(line)) lines.push_back(line);
  reader.Close();
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(BatchReaderTest, LinesAtEveryBufferSize) {
  const std::vector<ReaderCase> cases = {
      {"empty file", "", {}},
      {"only blanks and line ends", " \t\r\n\r\n  \n\x0b\x0c\r", {}},
      {"CR LF", "1+1\r\n2*3\r\n", {"1+1", "2*3"}},
      {"lone CR", "1+1\r2*3\r", {"1+1", "2*3"}},
      {"lone LF", "1+1\n2*3\n", {"1+1", "2*3"}},
      {"mixed ends, LF CR counted once", "1+1\n\r2*3\r\n4\r5", {"1+1", "2*3", "4", "5"}},
      {"no final line end", "#c\r\n7/8", {"#c", "7/8"}},
      {"leading blanks and controls skipped, trailing kept",
       std::string("   # note  \r\n\t\x01\x1f") + std::string(1, '\0') + " 1 + 2  \r\n",
       {"# note  ", "1 + 2  "}},
      {"blank inside a line kept", "1 /  2\r\n", {"1 /  2"}},
      {"Ctrl-Z inside a line ends the input",
       "1+1\r\n2*\x1a"
       "3\r\n4\r\n",
       {"1+1", "2*"}},
      {"Ctrl-Z before a line ends the input",
       "1\r\n  \x1a"
       "2\r\n",
       {"1"}},
      {"Ctrl-Z first",
       "\x1a"
       "1\r\n",
       {}},
      {"bytes above 127 pass untouched", "# \x95\x5c\x8e\xa6\r\n\x82\x50+1\r\n", {"# \x95\x5c\x8e\xa6", "\x82\x50+1"}},
      {"DEL is no blank",
       "\x7f"
       "1\r\n",
       {"\x7f"
        "1"}},
  };
  TempDir dir;
  const std::string path = dir / "in.txt";
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 64u * 1024u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", buffer " << size);
      EXPECT_EQ(ReadLines(path, size), c.lines);
    }
  }
}

TEST(BatchReaderTest, LineLongerThanTheBufferIsWhole) {
  TempDir dir;
  const std::string path = dir / "in.txt";
  const std::string longLine(3 * BatchReader::kBufferSize + 17, '1');
  WriteBytes(path, "  " + longLine + "\r\n#end");
  EXPECT_EQ(ReadLines(path, BatchReader::kBufferSize), (std::vector<std::string>{longLine, "#end"}));
}

// Lines around a bound of 4 bytes: one at the bound is whole; a longer one
// gives its first 4 bytes, cut, and the rest passes piece by piece to its
// end, after which the next line reads as ever.
TEST(BatchReaderTest, LinesOverTheBoundAreCut) {
  struct Cut {
    std::string line;
    bool cut;
    std::string rest;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Cut> lines;
  };
  const std::vector<Case> cases = {
      {"at the bound", "1234\r\n5", {{"1234", false, ""}, {"5", false, ""}}},
      {"one byte over", "12345\r\n6", {{"1234", true, "5"}, {"6", false, ""}}},
      {"far over, no end", "#234567890", {{"#234", true, "567890"}}},
      {"blanks kept in the rest", "1234 6 \n7", {{"1234", true, " 6 "}, {"7", false, ""}}},
      {"Ctrl-Z ends the rest",
       "123456\x1a"
       "7\r\n",
       {{"1234", true, "56"}}},
  };
  TempDir dir;
  const std::string path = dir / "in.txt";
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    for (std::size_t size : {1u, 3u, 64u * 1024u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", buffer " << size);
      BatchReader reader(path, size, 4);
      std::vector<Cut> got;
      std::string line;
      while (reader.NextLine(line)) {
        Cut cut{line, reader.LineCut(), ""};
        if (cut.cut) {
          EXPECT_TRUE(reader.PassRestOfLine([&](std::string_view part) { cut.rest += part; }));
        }
        got.push_back(cut);
      }
      ASSERT_EQ(got.size(), c.lines.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].line, c.lines[i].line);
        EXPECT_EQ(got[i].cut, c.lines[i].cut);
        EXPECT_EQ(got[i].rest, c.lines[i].rest);
      }
    }
  }
}

// A stop request ends the input at once, also while the reader waits for a
// pipe that sends nothing, and a line half read is not handed out.
TEST(BatchReaderTest, StopEndsTheInput) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1\r\n2\r\n");
  volatile std::sig_atomic_t stop = 0;
  BatchReader file(dir / "in.txt");
  file.StopWhen(&stop);
  std::string line;
  ASSERT_TRUE(file.NextLine(line));
  stop = SIGTERM;
  EXPECT_FALSE(file.NextLine(line));

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "half", 4), 4);  // a line without its end, then silence
  batch_test::StreamRedirect input(STDIN_FILENO, fds[0]);
  stop = 0;
  BatchReader waiting("");
  waiting.StopWhen(&stop);
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = SIGTERM;
  });
  EXPECT_FALSE(waiting.NextLine(line));
  signaller.join();
  close(fds[0]);
  close(fds[1]);
}

TEST(BatchReaderTest, OpenFailures) {
  TempDir dir;
  struct Case {
    std::string name;
    int code;
  };
  WriteBytes(dir / "file", "1");
  const Case cases[] = {
      {dir / "missing.txt", io::kFileNotFound},
      {dir / "no-such-dir/in.txt", io::kPathNotFound},
      {dir / "file/in.txt", io::kPathNotFound},  // a file where a directory should be
      {dir.path(), io::kAccessDenied},           // a directory opens but is no input
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      BatchReader reader(c.name);
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
}
}  // namespace
