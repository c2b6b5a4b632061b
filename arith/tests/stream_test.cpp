/*
 * Checks the byte streams that the number parsers read from. A StringStream starts at position 1,
 * moves forward with Next and back with Back, and throws a message at either end without moving. A
 * bare TInputStream and a small descendant show what the base class supplies by itself.
 */
#include <gtest/gtest.h>

#include "Messages.h"
#include "Stream.h"
#include "numbers_test_util.h"

namespace {

using numbers_test::FailureOf;

TEST(StringStream, EmptyTextIsAtItsEndFromTheStart) {
  StringStream s("");
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(FailureOf([&] { s.Next(); }), msg::kEndOfStream);
  EXPECT_EQ(FailureOf([&] { s.Peek(); }), msg::kEndOfStream);
  EXPECT_EQ(FailureOf([&] { s.Back(); }), msg::kBeginningOfStream);
  // Positions count from 1, and none of the three failures moved it.
  EXPECT_EQ(s.position(), 1);
}

TEST(StringStream, ReadsPeeksAndRecoversAfterEndOfStream) {
  StringStream s("7;");
  EXPECT_EQ(s.Peek(), '7');
  EXPECT_EQ(s.Next(), '7');
  EXPECT_EQ(s.Next(), ';');
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(FailureOf([&] { s.Next(); }), msg::kEndOfStream);
  EXPECT_EQ(s.position(), 3);
  EXPECT_TRUE(s.AtEnd());  // still at the end after the failure
  // A single Back suffices, because the failed Next consumed nothing.
  s.Back();
  EXPECT_EQ(s.Next(), ';');
}

TEST(StringStream, BackStepsRepeatedlyDownToTheFirstCharacter) {
  StringStream s("abcd");
  s.Next(), s.Next(), s.Next();
  s.Back();
  s.Back();
  EXPECT_EQ(s.Next(), 'b');
  s.Back();
  s.Back();
  EXPECT_EQ(FailureOf([&] { s.Back(); }), msg::kBeginningOfStream);
  EXPECT_EQ(s.Next(), 'a');  // usable after the failure
}

TEST(StringStream, DeliversDoubleByteCharactersLeadByteFirst) {
  StringStream s("\x82\xA0;");  // あ
  // The cast is needed where char is signed: 0x82 would compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(s.Next()), 0x82);
  EXPECT_EQ(static_cast<unsigned char>(s.Next()), 0xA0);
  EXPECT_EQ(s.Next(), ';');
}

// A descendant that provides only Next and Back gets a working Peek.
TEST(TInputStream, PeekIsBuiltFromNextAndBack) {
  struct Counting : TInputStream {
    int pos = 0;
    char Next() override { return static_cast<char>('a' + pos++); }
    void Back() override { --pos; }
  } s;
  EXPECT_EQ(s.Peek(), 'a');
  EXPECT_EQ(s.Next(), 'a');
  EXPECT_EQ(s.Peek(), 'b');

  // The base class by itself delivers 'x' while reporting its end.
  TInputStream null;
  EXPECT_EQ(null.Next(), 'x');
  EXPECT_EQ(null.Peek(), 'x');
  EXPECT_TRUE(null.AtEnd());
}

}  // namespace
