// The evaluator: precedence, the quirks of its grammar, every failure with
// the class that raises it, the places that absorb the end of the text, and
// the nesting limit.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <string_view>

#include "Eval.h"
#include "Messages.h"

namespace {

// What an evaluation gave: the value's ToText, or the message and the class
// of the failure.
struct Outcome {
  std::string text;
  std::string_view raisedBy;  // empty for a value
};

Outcome Describe(auto&& evaluate) {
  try {
    return {evaluate(), {}};
  } catch (const TEvalException& e) {
    return {e.message(), "TEvalException"};
  } catch (const TLoRationalException& e) {
    return {e.message(), "TLoRationalException"};
  } catch (const TStreamException& e) {
    return {e.message(), "TStreamException"};
  } catch (const TSeisuException& e) {
    return {e.message(), "TSeisuException"};
  }
}

// ParseExpression over text exactly as given (callers append the ";").
Outcome EvaluateRaw(std::string_view text, int* position = nullptr) {
  return Describe([&] {
    TLoRational x(7, 3);  // the previous value must not matter
    StringStream s(text);
    ParseExpression(x, s);
    if (position != nullptr) *position = s.position();
    return x.ToText();
  });
}

Outcome Evaluate(std::string_view expr) { return EvaluateRaw(std::string(expr) + ";"); }

struct Case {
  std::string_view expr;
  std::string_view text;
  std::string_view raisedBy = {};
};

constexpr std::string_view kEval = "TEvalException";
constexpr std::string_view kLrat = "TLoRationalException";
constexpr std::string_view kStream = "TStreamException";

void ExpectCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << "expression [" << c->expr << "]");
    const Outcome got = Evaluate(c->expr);
    EXPECT_EQ(got.text, c->text);
    EXPECT_EQ(got.raisedBy, c->raisedBy);
  }
}

TEST(Evaluator, PrecedenceAndGrouping) {
  const Case cases[] = {
      {"1/3+0.25*(2/5)^2", "28/75"},
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"10-4-3", "3"},      // '-' groups from the left
      {"2*3/4*5", "15/2"},  // so do '*' and '/'
      {"1-2*3^2", "-17"},
      {"6/8", "3/4"},
      {"1.5^2", "9/4"},
      {"-2^2", "-4"},  // the sign applies after the power
      {"(-2)^2", "4"},
      {"2^3^2", "512"},  // '^' groups from the right
      {"2^-2", "1/4"},
      {"-2^-2", "-1/4"},
      {"3/4^2", "9/16"},  // a fraction literal binds tighter than '^'
      {"3 / 4^2", "3/16"},
      {"2^5 / 2", "16"},
      {"2^5/ 2", "16"},
      {"2^(4/2)", "4"},
      {"0^0", "1"},
      {"0^-1", "1/0"},
      {"-0^-1", "-1/0"},
      {"12.5/2", "25/4"},
      {"1/2.5", "1/2"},  // the literal 1/2 ends at the '.'
      {"1.2.3", "6/5"},
      {" ( 1 + 2 ) * 3 ", "9"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(Evaluator, SignsAndTheEndOfTheText) {
  const Case cases[] = {
      {"--3", "3"},  // one sign for the factor, one for the literal
      {"-+3", "-3"},
      {"2--3", "5"},
      {"2---3", "-1"},  // the third sign is skipped by the digit reader
      {"2*-3", "-6"},
      {"- 5", "-5"},
      {"-0", "0"},
      {"-1+1", "0"},
      {"--x5", "5"},
      // A sign without digits runs off the end; the loop that was reading a
      // right operand drops that operation and keeps what it had.
      {"--", "end of stream", kStream},
      {"1+--", "1"},
      {"2*--", "2"},
      {"1+2*--", "3"},
      {"2^--", "end of stream", kStream},
      {"(--", "end of stream", kStream},
      {"(1+--", msg::kParenMismatch, kEval},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(Evaluator, TrailingTextIsNotRead) {
  const Case cases[] = {
      {"2 3", "2"},   {"2)", "2"},    {"2;3", "2"},    {"2#3", "2"},
      {"2\t+3", "2"}, {"1+2 3", "3"}, {"(1+2))", "3"}, {"3x", "3"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(Evaluator, FailuresAndWhereTheyComeFrom) {
  const Case cases[] = {
      {"1/(2-2)", msg::kZeroDenominator, kEval},  // the evaluator's divisor test
      {"2/ 0", msg::kZeroDenominator, kEval},
      {"1/0", msg::kZeroDenominator, kLrat},  // the literal 1/0
      {"3/000", msg::kZeroDenominator, kLrat},
      {"(1+2", msg::kParenMismatch, kEval},
      {"((2)", msg::kParenMismatch, kEval},
      {"()", msg::kNoNumber, kLrat},
      {"", msg::kNoNumber, kLrat},
      {"   ", msg::kNoNumber, kLrat},
      {".5", msg::kNoNumber, kLrat},
      {"1*", msg::kNoNumber, kLrat},
      {"3 * x", msg::kNoNumber, kLrat},
      {"2^5/2", msg::kRationalPower, kLrat},  // asks for the power 5/2
      {"2^(1/2)", msg::kRationalPower, kLrat},
      {"2^0.5", msg::kRationalPower, kLrat},
      {"0^-1*0", msg::kDivideByZero, "TSeisuException"},
      {"10^1000", msg::kLongMulOverflow, "TSeisuException"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// Without the ";" terminator the end of the text shows the other absorbing
// places and the messages that only it can produce.
TEST(Evaluator, TextWithoutTerminator) {
  int position = 0;
  EXPECT_EQ(EvaluateRaw("2/3", &position).text, "2/3");  // the fraction part absorbs
  EXPECT_EQ(position, 3);                                // the factor stepped back over the last character

  Outcome parenthesised = EvaluateRaw("(2)", &position);
  EXPECT_EQ(parenthesised.text, "2");
  EXPECT_EQ(position, 3);

  EXPECT_EQ(EvaluateRaw("2").text, "end of stream");  // a number must be ended
  EXPECT_EQ(EvaluateRaw("1+").text, msg::kNoTerm);
  EXPECT_EQ(EvaluateRaw("1+").raisedBy, kEval);
  EXPECT_EQ(EvaluateRaw("(").text, msg::kNoTerm);

  StringStream empty("");
  TLoRational x;
  EXPECT_EQ(Describe([&] {
              ParsePrimary(x, empty);
              return std::string();
            }).text,
            msg::kNoTerm);
  StringStream blanks("   ");
  const Outcome number = Describe([&] {
    ParseNumber(x, blanks);
    return std::string();
  });
  EXPECT_EQ(number.text, msg::kNoNumber);
  EXPECT_EQ(number.raisedBy, kEval);
}

TEST(Evaluator, StopsOnTheCharacterThatEndedTheExpression) {
  struct PositionCase {
    std::string_view text;
    int position;  // 1-based, of the next character to read
  };
  const PositionCase cases[] = {
      {"1+2;", 4}, {"1+2 3;", 5}, {"2);", 2}, {"(1) ^ 2 ;x", 9}, {"6/8#;", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int position = 0;
    EvaluateRaw(c.text, &position);
    EXPECT_EQ(position, c.position);
  }
}

std::string Repeat(std::string_view piece, int n) {
  std::string s;
  s.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Nesting shapes, each with `levels` open parentheses or pending exponents.
std::string Parentheses(int levels) { return Repeat("(", levels) + "7" + Repeat(")", levels); }
std::string ExponentChain(int levels) { return "2" + Repeat("^1", levels); }
// Every parenthesis in the right operand of a '+' and of a '*': two values
// are pending per level, the costliest shape for the stack.
std::string TwoPendingPerLevel(int levels) { return Repeat("1+1*(", levels) + "2" + Repeat(")", levels); }
// Right operands and exponents mixed: three values pending per two levels.
std::string PendingEverywhere(int levels) { return Repeat("1+1*1^(", levels / 2) + "2" + Repeat(")", levels / 2); }

TEST(EvaluatorNesting, DeepNestingUpToTheLimitEvaluates) {
  EXPECT_EQ(Evaluate(Parentheses(kMaxNesting)).text, "7");
  EXPECT_EQ(Evaluate(ExponentChain(kMaxNesting)).text, "2");
  EXPECT_EQ(Evaluate(PendingEverywhere(kMaxNesting)).text, "2");
  EXPECT_EQ(Evaluate(TwoPendingPerLevel(kMaxNesting)).text, std::to_string(kMaxNesting + 2));
  EXPECT_EQ(Evaluate(Repeat("(1+", 1000) + "0" + Repeat(")", 1000)).text, "1000");
  EXPECT_EQ(Evaluate(Repeat("-(", 1001) + "1" + Repeat(")", 1001)).text, "-1");
}

TEST(EvaluatorNesting, DeeperNestingIsRefused) {
  struct LongCase {
    std::string expr;
    std::string_view text, raisedBy;
  };
  const LongCase cases[] = {
      {Parentheses(kMaxNesting + 1), msg::kTooComplex, kEval},
      {ExponentChain(kMaxNesting + 1), msg::kTooComplex, kEval},
      {Repeat("(", 100000), msg::kTooComplex, kEval},
      {"2" + Repeat("^2", 100000), msg::kTooComplex, kEval},
      {Repeat("^", 100000), msg::kNoNumber, kLrat},  // no primary: never nests
      {Repeat("1+1*1^(", 100000), msg::kTooComplex, kEval},
      {TwoPendingPerLevel(kMaxNesting + 1), msg::kTooComplex, kEval},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.expr.size());
    const Outcome got = Evaluate(c.expr);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.raisedBy, c.raisedBy);
  }
  // A refused evaluation leaves nothing behind: the limit is whole again.
  EXPECT_EQ(Evaluate(Parentheses(kMaxNesting)).text, "7");
}

TEST(EvaluatorNesting, LongFlatInputNeedsNoStack) {
  // The factor takes one sign, the literal the next; the digit reader skips
  // the rest.
  EXPECT_EQ(Evaluate(Repeat("-", 100001) + "5").text, "5");
  EXPECT_EQ(Evaluate("0" + Repeat("+1", 100000)).text, "100000");
}

// The limit leaves room: the costliest shape at the limit runs on a thread
// with half of the usual 8 MiB main-thread stack, in every build (it takes
// about 2.7 MiB optimised and 3.4 MiB in the sanitizer build).
TEST(EvaluatorNesting, TheLimitFitsInHalfTheMainThreadStack) {
  struct Job {
    std::string expr = TwoPendingPerLevel(kMaxNesting);
    Outcome outcome;
  } job;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 4u << 20), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  auto* j = static_cast<Job*>(p);
                  j->outcome = Evaluate(j->expr);
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.outcome.text, std::to_string(kMaxNesting + 2));
}

}  // namespace
