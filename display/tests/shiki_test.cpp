// The token list: order, the read cursor, and ownership of its records.
#include <gtest/gtest.h>

#include "Shiki.h"

TEST(TShiki, HandsOutTokensInOrderThenNothing) {
  TShiki list;
  EXPECT_EQ(list.NextToken(), nullptr);
  EXPECT_EQ(list.Cursor(), 0);
  list.AddToken(KindFraction, "1", "2");
  list.AddToken(KindText, "+", "");
  const elm* first = list.NextToken();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Kind, KindFraction);
  EXPECT_EQ(first->Text, "1");
  EXPECT_EQ(first->Text2, "2");
  EXPECT_EQ(list.NextToken()->Text, "+");
  EXPECT_EQ(list.NextToken(), nullptr);
  EXPECT_EQ(list.NextToken(), nullptr);
  EXPECT_EQ(list.Cursor(), 2);
}

TEST(TShiki, ClearEmptiesAndRestartsTheCursor) {
  TShiki list;
  list.AddToken(KindInteger, "1", "");
  list.NextToken();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Cursor(), 0);
  EXPECT_EQ(list.NextToken(), nullptr);
  list.AddToken(KindInteger, "7", "");
  ASSERT_NE(list.NextToken(), nullptr);
}

// A record handed out stays where it is while more tokens are added.
TEST(TShiki, HandedOutRecordSurvivesGrowth) {
  TShiki list;
  list.AddToken(KindInteger, "first", "");
  const elm* first = list.NextToken();
  for (int i = 0; i < 1000; ++i) list.AddToken(KindText, "x", "");
  EXPECT_EQ(first->Text, "first");
  EXPECT_EQ(&list[0], first);
}
