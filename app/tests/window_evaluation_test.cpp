// Enter, the history, the error flag, AC and the two result forms, driven
// through the keyboard and the buttons of a real window.
#include <QPushButton>

#include "Messages.h"
#include "window_support.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(WindowTest, StartsEmptyWithValueZero) {
  EXPECT_EQ(lineText(), "");
  EXPECT_EQ(formula(), ";") << "the layout at the first show draws the empty line";
  EXPECT_TRUE(history().empty());
  EXPECT_EQ(window->value.ToText(), "0");
  EXPECT_FALSE(window->errorFlag);
  EXPECT_FALSE(window->firstShow);
}

TEST_F(WindowTest, EnterShowsTheReducedFractionAndRecordsTheText) {
  type("1/2+1/3");
  EXPECT_EQ(formula(), "1/2+1/3;") << "the formula follows the typing";
  enter();
  EXPECT_EQ(lineText(), "5/6");
  EXPECT_EQ(formula(), "5/6;");
  EXPECT_EQ(window->value.ToText(), "5/6");
  EXPECT_FALSE(window->errorFlag);
  EXPECT_EQ(history(), Strings{"1/2+1/3"});

  evaluate("1/2+1/3");  // already first: nothing changes
  EXPECT_EQ(history(), Strings{"1/2+1/3"});
  evaluate("x");
  EXPECT_EQ(history(), (Strings{"x", "1/2+1/3"}));
}

TEST_F(WindowTest, TextLeftUnreadIsIgnored) {
  evaluate("1+1 x");
  EXPECT_EQ(lineText(), "2");
  evaluate("1/3+0.25*(2/5)^2");
  EXPECT_EQ(lineText(), "28/75");
}

TEST_F(WindowTest, EmptyLineEntersTheHistoryAndShowsItsMessage) {
  type("7");
  enter();
  enter();  // the line now holds "7": entering it again changes nothing
  line()->clear();
  enter();
  EXPECT_EQ(history(), (Strings{"", "7"}));
  EXPECT_EQ(lineText(), Utf8(msg::kNoNumber));
  EXPECT_TRUE(window->errorFlag);
}

TEST_F(WindowTest, FailureKeepsTheFormulaOfTheTypedText) {
  type("(1+2");
  enter();
  EXPECT_EQ(lineText(), Utf8(msg::kParenMismatch));
  EXPECT_EQ(formula(), "(1+2;");
  EXPECT_EQ(history(), Strings{"(1+2"});
}

// The history rule, applied through addHistory with CP932 texts.
struct HistoryCase {
  const char* name;
  Strings before;
  std::string entered;
  Strings after;
};

Strings Numbers(int from, int to) {
  Strings s;
  for (int i = from; i >= to; --i) s.push_back(std::to_string(i));
  return s;
}

const HistoryCase kHistoryCases[] = {
    {"first entry", {}, "a", {"a"}},
    {"top entry again", {"a", "b", "c"}, "a", {"a", "b", "c"}},
    {"third entry moves up", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
    {"last entry moves up", {"a", "b", "c"}, "c", {"c", "a", "b"}},
    {"comparison is case-sensitive", {"a"}, "A", {"A", "a"}},
    {"a trailing blank makes another text", {"1"}, "1 ", {"1 ", "1"}},
    {"eleventh entry drops the oldest", Numbers(10, 1), "11", Numbers(11, 2)},
    {"a repeat in a full list drops nothing", Numbers(10, 1), "1",
     [] {
       Strings s{"1"};
       for (int i = 10; i >= 2; --i) s.push_back(std::to_string(i));
       return s;
     }()},
};

TEST_F(WindowTest, HistoryRule) {
  for (const auto& c : kHistoryCases) {
    SCOPED_TRACE(c.name);
    window->hist->clear();
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) window->addHistory(*it);
    ASSERT_EQ(history(), c.before);
    window->addHistory(c.entered);
    EXPECT_EQ(history(), c.after);
  }
}

TEST_F(WindowTest, HistoryComparesJapaneseTextsByTheirBytes) {
  const std::string kana = ToCp932(u"１／２"_qs);
  window->addHistory(kana);
  window->addHistory("x");
  window->addHistory(kana);
  EXPECT_EQ(history(), (Strings{"１／２", "x"}));
}

TEST_F(WindowTest, ElevenEnteredTextsLeaveTheNewestTen) {
  for (int i = 1; i <= 11; ++i) evaluate(QString::number(i));
  EXPECT_EQ(history(), Numbers(11, 2));
}

// Up or Down after an Enter (or after typing) recall the newest entry first,
// as a shell's history does; further presses walk the list from there.
TEST_F(WindowTest, HistoryRecallStartsFromTheNewestEntry) {
  const struct {
    Qt::Key first;
    const char* typed;  // typed after the last Enter
  } cases[] = {{Qt::Key_Down, ""}, {Qt::Key_Up, ""}, {Qt::Key_Down, "9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " after '" << c.typed << "'");
    window->hist->clear();
    for (const char* text : {"11", "22", "33", "44", "1/2+1/3", "2/3+1/6"}) evaluate(text);
    type(c.typed);
    QTest::keyClick(window->hist, c.first);
    EXPECT_EQ(lineText(), "2/3+1/6");
    EXPECT_EQ(formula(), "2/3+1/6;");
    QTest::keyClick(window->hist, Qt::Key_Down);
    EXPECT_EQ(lineText(), "1/2+1/3") << "Down goes on to the next older entry";
  }
}

// A character CP932 cannot hold becomes "?" in the line as well, so the line,
// the formula and the evaluation see the same text.
TEST_F(WindowTest, CharactersOutsideCp932BecomeQuestionMarksInTheLine) {
  line()->insert(u"1+\U0001F600"_qs);  // an emoji, two UTF-16 units
  line()->insert(u"2\u00E9"_qs);       // é: not in CP932 either
  EXPECT_EQ(lineText(), "1+?2?");
  EXPECT_EQ(line()->cursorPosition(), 5);
  EXPECT_EQ(formula(), "1+?2?;");
  line()->setCursorPosition(2);
  line()->insert(u"３"_qs);  // full-width digits are CP932: kept
  EXPECT_EQ(lineText(), "1+３?2?");
  EXPECT_EQ(line()->cursorPosition(), 3);
  enter();
  EXPECT_EQ(history(), Strings{"1+３?2?"});
}

TEST_F(WindowTest, ChoosingFromTheListCopiesWithoutEvaluating) {
  evaluate("1/2+1/3");
  evaluate("2^10");
  window->hist->setCurrentIndex(1);  // the list entry "1/2+1/3"
  emit window->hist->activated(1);   // as a choice by the user raises it
  EXPECT_EQ(lineText(), "1/2+1/3");
  EXPECT_EQ(formula(), "1/2+1/3;");
  EXPECT_EQ(window->value.ToText(), "1024");
  EXPECT_EQ(history(), (Strings{"2^10", "1/2+1/3"}));
}

TEST_F(WindowTest, ResultFormsShowTheLastValue) {
  evaluate("7/3");
  window->taibun->click();
  EXPECT_EQ(lineText(), "2+1/3");
  EXPECT_EQ(formula(), "2+1/3;");
  window->fraction->click();
  EXPECT_EQ(lineText(), Utf8(TLoRational(7, 3).ToDecimalText()));
  EXPECT_EQ(window->value.ToText(), "7/3");
  EXPECT_TRUE(window->hist->hasFocus());
  EXPECT_EQ(history(), Strings{"7/3"}) << "the forms do not enter the history";
}

TEST_F(WindowTest, ResultFormsWorkOnZeroBeforeAnyEvaluation) {
  window->taibun->click();
  EXPECT_EQ(lineText(), "0");
}

TEST_F(WindowTest, AfterAFailureTheFormsOnlyMoveTheFocusUntilTheNextSuccess) {
  evaluate("7/3");
  evaluate("1/0");
  ASSERT_TRUE(window->errorFlag);
  const std::string message = lineText();
  EXPECT_EQ(message, Utf8(msg::kZeroDenominator));

  for (QPushButton* button : {window->fraction, window->taibun}) {
    button->setFocus();
    button->click();
    EXPECT_EQ(lineText(), message);
    EXPECT_TRUE(window->hist->hasFocus());
  }

  window->ac->click();  // AC clears the value but not the flag
  EXPECT_TRUE(window->errorFlag);
  window->taibun->click();
  EXPECT_EQ(lineText(), "0");

  evaluate("5/2");
  window->taibun->click();
  EXPECT_EQ(lineText(), "2+1/2");
}

TEST_F(WindowTest, AllClearResetsTheLineTheFormulaAndTheValue) {
  evaluate("5/6");
  for (const char* text : {"DDE", "dde", "12+"}) {
    SCOPED_TRACE(text);
    line()->setText(text);
    window->ac->setFocus();
    window->ac->click();
    EXPECT_EQ(lineText(), "0");
    EXPECT_EQ(formula(), "0;");
    EXPECT_EQ(window->value.ToText(), "0");
    EXPECT_TRUE(window->hist->hasFocus());
  }
  EXPECT_EQ(history(), Strings{"5/6"});
}

TEST_F(WindowTest, ZeroDenominatorValueHasNoMixedFormAndTheWindowCarriesOn) {
  evaluate("0^-1");
  ASSERT_EQ(lineText(), "1/0");
  ASSERT_FALSE(window->errorFlag);
  window->taibun->click();  // the conversion throws inside the handler
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), "0 では割れません.");
  EXPECT_EQ(Utf8(boxes.captions[0]), "クオティオ");
  EXPECT_EQ(lineText(), "1/0");

  window->fraction->click();
  EXPECT_EQ(lineText(), "ERROR");
  evaluate("1+1");
  EXPECT_EQ(lineText(), "2");
}

}  // namespace
