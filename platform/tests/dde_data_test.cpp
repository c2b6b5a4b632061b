// The DDE layer's pure parts: CF_TEXT data and lines, and DDE names on the bus.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DdeData.h"
#include "DdeNames.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Data ends at its first zero byte, or at its last byte without one. CR LF, a lone CR and a lone
// LF each end a line, and the last line end opens no further line: "a\n\rb" holds two line ends
// and so an empty line between them.
TEST(DdeData, LinesFromCfText) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {""s, {}},
      {"\0abc"s, {}},
      {"5/6\r\n\0"s, {"5/6"}},
      {"5/6"s, {"5/6"}},
      {"a\r\nb"s, {"a", "b"}},
      {"a\rb\nc\r\n"s, {"a", "b", "c"}},
      {"a\n\rb"s, {"a", "", "b"}},
      {"a\r\n\r\n"s, {"a", ""}},
      {"\r\n"s, {""}},
      {"\r\r"s, {"", ""}},
      {"1+1\r\n2+2\0junk\r\n"s, {"1+1", "2+2"}},
      {"\x82\xA0\r\n\x81\x7B"s, {"\x82\xA0", "\x81\x7B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(LinesFromCfText(c.bytes), c.lines);
  }
}

// Each line gets CR LF and one zero closes the data, so "5/6" takes six bytes and no lines at all
// take one.
TEST(DdeData, CfTextFromLinesAndBack) {
  EXPECT_EQ(CfTextFromLines({}), "\0"s);
  EXPECT_EQ(CfTextFromLines({"5/6"}), "5/6\r\n\0"s);
  EXPECT_EQ(CfTextFromLines({"a", ""}), "a\r\n\r\n\0"s);

  // Lines without line ends or zeros come back as they went.
  const unsigned seed = std::random_device{}();
  // The seed differs from run to run; the trace prints it so that a failure can be repeated.
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 500; ++round) {
    Lines lines(random() % 5);
    for (auto& line : lines) {
      line.resize(random() % 6);
      for (char& c : line) {
        do c = static_cast<char>(random());
        while (c == '\0' || c == '\r' || c == '\n');
      }
    }
    ASSERT_EQ(LinesFromCfText(CfTextFromLines(lines)), lines);
  }
}

// The lines are set in a row, each followed by two blanks for its CR LF, even where the data had a
// lone LF or no line end. A tab or 0x1F becomes one blank, while 0x7F stays.
TEST(DdeData, ValueLineTurnsControlBytesIntoBlanks) {
  struct Case {
    std::string bytes, line;
  };
  const Case cases[] = {
      {"5/6\r\n\0"s, "5/6  "},
      {"\r\n\0"s, "  "},  // the fresh item's one empty line
      {"\0"s, ""},
      {"a\nb"s, "a  b  "},
      {"a\tb\x1F\x7F"s, "a b \x7F  "},
      {"\x82\xA0\r\n"s, "\x82\xA0  "},  // bytes above 127 are no control bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ValueLineFromCfText(c.bytes), c.line);
  }
}

TEST(DdeNames, ServiceAndTopicOnTheBus) {
  struct Case {
    std::string service, busName;
  };
  // Letters are lowered; a blank, a sign or a leading digit becomes "_" and two hex digits. "_"
  // itself is escaped too, so it cannot be taken for the start of an escape. The 15-character
  // prefix and 81 dots of three characters each make 258, over the limit of 255.
  const Case cases[] = {
      {"quotio", "org.quotio.dde.quotio"},
      {"QUOTIO", "org.quotio.dde.quotio"},
      {"QuoTio2", "org.quotio.dde.quotio2"},
      {"my calc", "org.quotio.dde.my_20calc"},
      {"2go", "org.quotio.dde._32go"},
      {"a_b", "org.quotio.dde.a_5fb"},
      {"a.b-c", "org.quotio.dde.a_2eb_2dc"},
      // ア and its neighbour differ only in a trail byte that looks like a
      // letter: they stay different names.
      {"\x83\x41", "org.quotio.dde._83_41"},
      {"\x83\x61", "org.quotio.dde._83a"},
      {"", ""},
      {std::string(80, 'x'), "org.quotio.dde." + std::string(80, 'x')},
      {std::string(81, '.'), ""},  // over 255 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    EXPECT_EQ(dde::BusNameForService(c.service), c.busName);
  }
  EXPECT_EQ(dde::ObjectPathForTopic("DDE"), "/org/quotio/dde/dde");
  EXPECT_EQ(dde::ObjectPathForTopic("dde"), "/org/quotio/dde/dde");
  EXPECT_EQ(dde::ObjectPathForTopic(""), "");
  EXPECT_TRUE(dde::SameName("Quotio", "qUOTIO"));
  EXPECT_FALSE(dde::SameName("\x83\x41", "\x83\x61"));
}

}  // namespace
