// CP932 <-> Unicode at the edge to Qt, with the windows-31j mapping, and the
// prefix that never ends inside a double-byte character.
#include <gtest/gtest.h>

#include <string>

#include "Cp932.h"
#include "Cp932Text.h"

namespace {

struct Pair {
  const char* utf8;
  std::string cp932;
};

// windows-31j, not plain Shift_JIS: "－" is U+FF0D (Shift_JIS has U+2212) and
// "～" is U+FF5E (Shift_JIS has U+301C).
const Pair kPairs[] = {
    {"×", "\x81\x7E"},      {"÷", "\x81\x80"},  {"－", "\x81\x7C"},
    {"＋", "\x81\x7B"},     {"～", "\x81\x60"}, {"数字がない", "\x90\x94\x8E\x9A\x82\xAA\x82\xC8\x82\xA2"},
    {"ｱｲ", "\xB1\xB2"},  // half-width katakana: one byte each
    {"1/2+1/3", "1/2+1/3"}, {"", ""},
};

TEST(Cp932, RoundTripsJapaneseTextAndTheFullWidthSigns) {
  for (const auto& p : kPairs) {
    SCOPED_TRACE(p.utf8);
    EXPECT_EQ(ToCp932(QString::fromUtf8(p.utf8)), p.cp932);
    EXPECT_EQ(FromCp932(p.cp932).toStdString(), p.utf8);
  }
}

TEST(Cp932, UnrepresentableAndUndecodableTextIsReplacedNotDropped) {
  EXPECT_EQ(ToCp932(u"a€b😀c"_qs), "a?b?c");
  EXPECT_EQ(FromCp932("a\x82").toStdString(), "a\uFFFD");  // lead byte at the end
  EXPECT_EQ(FromCp932("\xA0z").toStdString(), "\uFFFDz");  // not a CP932 byte
  EXPECT_EQ(FromCp932(std::string("1\0"
                                  "2",
                                  3))
                .size(),
            3);  // a zero byte is a character
}

TEST(Cp932, PrefixNeverEndsInsideADoubleByteCharacter) {
  const std::string text = "1\x82\xA0\xB1\x81\x7E";  // 1 あ ｱ ×
  const struct {
    std::size_t limit;
    std::string prefix;
  } cases[] = {
      {0, ""},
      {1, "1"},
      {2, "1"},  // would end inside "あ"
      {3, "1\x82\xA0"},
      {4, "1\x82\xA0\xB1"},
      {5, "1\x82\xA0\xB1"},  // would end inside "×"
      {6, text},
      {100, text},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932Prefix(text, c.limit), c.prefix) << c.limit;
  // A trail byte that looks like a lead byte (0x81..0x9F, 0xE0..0xFC) does
  // not start a character of its own.
  const std::string pairs = "\x81\x81\x81\x81";  // two "＝"
  EXPECT_EQ(Cp932Prefix(pairs, 3), "\x81\x81");
}

// What of a text enters the window's line (999 bytes there): up to the first
// line break, CR or LF, then at most the limit, at a whole character.
TEST(Cp932, EnteredTextEndsAtTheFirstLineBreakAndTheLimit) {
  const std::string a = "\x82\xA0", times = "\x81\x7E", kana = "\xB1";  // あ × ｱ
  const auto n = [](std::size_t count, const std::string& unit) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += unit;
    return s;
  };
  const struct {
    std::string text, entered;
  } cases[] = {
      {"1+2", "1+2"},
      {"", ""},
      {n(999, "1") + "2", n(999, "1")},
      {n(997, "1") + a, n(997, "1") + a},  // 999 bytes exactly
      {n(998, "1") + a + a, n(998, "1")},  // "あ" would be bytes 999 and 1000
      {n(600, times), n(499, times)},      // double-byte characters only
      {n(1200, kana), n(999, kana)},       // single-byte katakana
      {"1+2\n3+4\n5", "1+2"},
      {"1+2\r\n", "1+2"},
      {"7\r8", "7"},
      {"\n1", ""},
      {n(1200, "4") + "\n5", n(999, "4")},  // the limit before the break
      {"\x82\x51\n\x82\x52", "\x82\x51"},   // "２", a break, "３"
      {std::string("1\0"
                   "2\n3",
                   5),
       std::string("1\0"
                   "2",
                   3)},  // a zero byte is text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(EnteredText(c.text, 999), c.entered);
  }
}

}  // namespace
