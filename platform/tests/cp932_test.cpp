// CP932 <-> Unicode at the edge to Qt, with the windows-31j mapping, and the
// prefix that never ends inside a double-byte character.
#include <gtest/gtest.h>

#include <string>

#include "Cp932.h"

namespace {

struct Pair {
  const char* utf8;
  std::string cp932;
};

// windows-31j, not plain Shift_JIS: "－" is U+FF0D (Shift_JIS has U+2212) and
// "～" is U+FF5E (Shift_JIS has U+301C).
const Pair kPairs[] = {
    {"×", "\x81\x7E"},
    {"÷", "\x81\x80"},
    {"－", "\x81\x7C"},
    {"＋", "\x81\x7B"},
    {"～", "\x81\x60"},
    {"数字がない", "\x90\x94\x8E\x9A\x82\xAA\x82\xC8\x82\xA2"},
    {"ｱｲ", "\xB1\xB2"},  // half-width katakana: one byte each
    {"1/2+1/3", "1/2+1/3"},
    {"", ""},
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
  EXPECT_EQ(FromCp932("a\x82").toStdString(), "a\uFFFD");     // lead byte at the end
  EXPECT_EQ(FromCp932("\xA0z").toStdString(), "\uFFFDz");     // not a CP932 byte
  EXPECT_EQ(FromCp932(std::string("1\0" "2", 3)).size(), 3);  // a zero byte is a character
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

}  // namespace
