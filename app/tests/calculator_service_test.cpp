// The service's call for scripts, in process: org.quotio.Calculator served
// beside the window's conversation on the test program's private bus, called
// by clients on connections of their own.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CalculatorService.h"
#include "DdeClient.h"
#include "DdeServer.h"
#include "DdeWait.h"
#include "Messages.h"
#include "dde_flood_client.h"
#include "dde_test_client.h"
#include "requests.h"
#include "window_support.h"

namespace {

using dde_test::ClientBus;

using dde_flood::EvaluateCall;

// Blocks until the reply or 20 s have passed. A failed call comes back as an error message, not an
// exception: its arguments are then no result, so value(0).toString() cannot match an expected
// answer and the comparison fails.
QDBusMessage Evaluate(const QDBusConnection& bus, const QString& form, const QString& expression) {
  return dde::CallAndWait(bus, EvaluateCall(form, expression), 20000);
}

// The evaluator and the messages give CP932 bytes, the bus gives Unicode strings; expected texts
// pass through here before the two are compared.
QString Text(std::string_view cp932) { return FromCp932(cp932); }

// The program's server instance, the window and the calculator object, as
// the program starts them.
class CalculatorServiceTest : public WindowTest {
 protected:
  // The server comes first because the calculator object is built on it, and the window last. A
  // fatal failure here skips the test's body, but TearDown still runs.
  void SetUp() override {
    server = std::make_unique<TDdeServer>("quotio");
    ASSERT_TRUE(server->IsOn()) << server->OffReason();
    calculator = std::make_unique<TCalculatorService>(*server);
    ASSERT_TRUE(calculator->IsOn());
    WindowTest::SetUp();
  }
  // The reverse of SetUp: the window goes while the server still stands, and the calculator before
  // the server it was given by reference.
  void TearDown() override {
    WindowTest::TearDown();
    calculator.reset();
    server.reset();
  }
  // Declared before calculator, so that destruction by the members' order also ends the calculator
  // first.
  std::unique_ptr<TDdeServer> server;
  std::unique_ptr<TCalculatorService> calculator;
};

TEST_F(CalculatorServiceTest, EachFormAnswersAsTheCalculatorDoes) {
  const ClientBus client(u"c"_qs);
  struct Case {
    QString form, expression, result;
  };
  // Literals fix the plain answers, such as -6/8 with leading blanks reduced to -3/4. The frac and
  // tai rows take theirs from the evaluator's own functions, so those rows check that the service
  // passes the same text on, not that the text is right.
  const Case cases[] = {
      {u"calc"_qs, u"1/2+1/3"_qs, u"5/6"_qs},
      {u"calc"_qs, u"  -6/8 "_qs, u"-3/4"_qs},
      {u"frac"_qs, u"1/3"_qs, Text(EvaluateToFloatText("1/3"))},
      {u"tai"_qs, u"7/2"_qs, Text(EvaluateToMixedText("7/2"))},
      {u"tai"_qs, u"-7/2"_qs, Text(EvaluateToMixedText("-7/2"))},
      {u"decimal"_qs, u"1/8"_qs, u"0.125"_qs},
      // The window's expansion, with its ellipsis (CP932 0x81 0x63) as UTF-8.
      {u"decimal"_qs, u"1/3"_qs, u"0."_qs + QString(98, u'3') + u"…"_qs},
      {u"calc"_qs, u"2^10"_qs, u"1024"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.toStdString() + " " + c.expression.toStdString());
    const QDBusMessage reply = Evaluate(client.bus, c.form, c.expression);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toString(), c.result);
  }
}

TEST_F(CalculatorServiceTest, FailuresAreErrorRepliesOfTheirOwn) {
  const ClientBus client(u"c"_qs);
  struct Case {
    const char* what;
    QString form, expression;
    const char* error;
    QString message;  // checked when not empty
  };
  // Shows that the bound counts UTF-8 bytes: 349526 characters are far below it, 3 * 349526 =
  // 1048578 bytes are over. CP932 has this character, so the refusal cannot be one for an
  // unmappable character.
  const QString kanji = QString(349526, u'数');  // 3 UTF-8 bytes each: 1 MiB and 2 bytes
  // The evaluation failures share one error name and are told apart by the message; the other rows
  // check the name alone. In the blank-padded row the "1" in front makes the text exactly one byte
  // too long. 10^400 is a valid exact number, but beyond a double's range of about 1.8e308.
  const Case cases[] = {
      {"empty expression", u"calc"_qs, u""_qs, calculator::kErrorEvaluation, Text(msg::kNoNumber)},
      {"division by zero", u"tai"_qs, u"1/0"_qs, calculator::kErrorEvaluation, Text(msg::kZeroDenominator)},
      {"unbalanced", u"decimal"_qs, u"(1+2"_qs, calculator::kErrorEvaluation, Text(msg::kParenMismatch)},
      {"too large for a double", u"frac"_qs, u"10^400"_qs, calculator::kErrorEvaluation, Text(msg::kFloatOverflow)},
      {"form in upper case", u"CALC"_qs, u"1"_qs, calculator::kErrorUnknownForm, {}},
      {"no form", u""_qs, u"1"_qs, calculator::kErrorUnknownForm, {}},
      {"a DDE macro text", u"calc\n"_qs, u"1"_qs, calculator::kErrorUnknownForm, {}},
      {"over 1 MiB",
       u"calc"_qs,
       u"1"_qs + QString(calculator::kMaxExpressionBytes, u' '),
       calculator::kErrorTooLong,
       {}},
      {"over 1 MiB of UTF-8, under it in characters", u"calc"_qs, kanji, calculator::kErrorTooLong, {}},
      {"a character CP932 lacks", u"calc"_qs, u"1+1€"_qs, calculator::kErrorUnmappable, {}},
      {"one outside the BMP", u"calc"_qs, u"1+\U0001F600"_qs, calculator::kErrorUnmappable, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QDBusMessage reply = Evaluate(client.bus, c.form, c.expression);
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QString::fromLatin1(c.error)) << reply.errorMessage().toStdString();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(reply.errorMessage(), c.message);
    }
  }
  // At the bound exactly, the text is evaluated: "1" and blanks.
  const QDBusMessage atBound =
      Evaluate(client.bus, u"calc"_qs, u"1"_qs + QString(calculator::kMaxExpressionBytes - 1, u' '));
  EXPECT_EQ(atBound.arguments().value(0).toString(), u"1"_qs) << atBound.errorName().toStdString();
  // Characters are counted from 1: the digit is the first, the euro sign the second.
  const QDBusMessage unmappable = Evaluate(client.bus, u"calc"_qs, u"1€"_qs);
  EXPECT_TRUE(unmappable.errorMessage().contains(u"U+20AC at character 2"_qs))
      << unmappable.errorMessage().toStdString();
}

TEST_F(CalculatorServiceTest, CallsLeaveTheItemAndTheWindowAlone) {
  // Leaves 1/2 as the window's value, which neither call below would give, so the check at the end
  // can tell if one of them reached the window.
  evaluate(u"1/4+1/4"_qs);
  const auto line = lineText();
  const auto hist = history();
  const auto shown = formula();
  window->QTIO->SetText("kept");

  // Two connections, so that the calls come from a client other than the one whose conversation
  // watches the item.
  const ClientBus watcherBus(u"watcher"_qs), caller(u"caller"_qs);
  TDdeClientConv watcher(nullptr, watcherBus.bus);
  TDdeClientItem item(&watcher);
  watcher.setNames("quotio", "DDE");
  ASSERT_TRUE(watcher.openConversation());
  item.setDdeItem("QTIO");
  ASSERT_EQ(item.Text(), "kept  ");
  // Set up only after the item's first text has arrived, so the count starts at zero and takes in
  // nothing but later changes.
  QSignalSpy changed(&item, &TDdeClientItem::changed);

  // One failing and one successful call, as either path could touch the window: the failure its
  // error flag, the success its value and lines.
  EXPECT_EQ(Evaluate(caller.bus, u"calc"_qs, u"1/0"_qs).type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(Evaluate(caller.bus, u"tai"_qs, u"9/4"_qs).arguments().value(0).toString(),
            Text(EvaluateToMixedText("9/4")));
  // A round trip on the watcher's own connection: an advise would have
  // arrived before its answer.
  ASSERT_TRUE(watcher.runMacro("none of the three", true));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(window->QTIO->Lines(), std::vector<std::string>{"kept"});
  EXPECT_EQ(lineText(), line);
  EXPECT_EQ(history(), hist);
  EXPECT_EQ(formula(), shown);
  EXPECT_FALSE(window->errorFlag);
  EXPECT_EQ(window->value.ToText(), "1/2");
  // The one conversation is the watcher's.
  EXPECT_EQ(server->ConversationCount(), 1u) << "the calls opened no conversation";
}

// Several clients call at once, each with a table of its own that the others
// never see, while another client pokes and executes in the shared item;
// every answer is checked against GMP.
TEST_F(CalculatorServiceTest, ConcurrentClientsEachGetTheirOwnAnswers) {
  constexpr int kClients = 8, kCallsEach = 40;
  // A new seed for each run; the trace prints it with a failure, so that the same tables can be
  // made again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  // Denominators start at 1, so no expression divides by zero.
  std::uniform_int_distribution<int> number(-999, 999), positive(1, 999);

  struct Call {
    QString expression;
    QString expected;
    QString answer;
    bool answered = false;
  };
  std::vector<std::unique_ptr<ClientBus>> clients;
  // The tables are filled completely before the first call is sent: the reply handlers keep
  // references to their entries, which a later push_back could leave dangling.
  std::vector<std::vector<Call>> tables(kClients);
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(std::make_unique<ClientBus>(u"client%1"_qs.arg(c)));
    for (int i = 0; i < kCallsEach; ++i) {
      const int a = number(random), b = positive(random), d = number(random), e = positive(random);
      // The addend c * 1000 + i differs for every call (client 3's call 7 adds 3007), so no two
      // expressions are the same and a reply given to the wrong client is very likely to show.
      const mpq_class expected = mpq_class(a, b) * mpq_class(d, e) + mpq_class(c * 1000 + i);
      // mpq_class(a, b) is not canonical until told so.
      mpq_class canonical = expected;
      // Brings the fraction to lowest terms, as the calculator's answers are: 2/4 would otherwise
      // be compared with 1/2. A whole number prints without a denominator.
      canonical.canonicalize();
      // The parentheses keep a negative second numerator from following the multiplication sign
      // directly.
      tables[c].push_back({u"%1/%2*(%3/%4)+%5"_qs.arg(a).arg(b).arg(d).arg(e).arg(c * 1000 + i),
                           QString::fromStdString(canonical.get_str()),
                           {}});
    }
  }
  const ClientBus conversation(u"conversation"_qs);

  // Each client keeps as many calls in flight as it may, the next sent as
  // one is answered, so the clients' calls interleave.
  std::vector<std::unique_ptr<QDBusPendingCallWatcher>> pending;
  std::vector<int> sent(kClients, 0);
  int outstanding = kClients * kCallsEach;
  // Sends client c's next call, or nothing once its table is used up. It is a std::function so
  // that the reply handler can call it again by reference.
  std::function<void(int)> next = [&](int c) {
    const int i = sent[c]++;
    if (i >= kCallsEach) return;
    Call& call = tables[c][i];
    // The watchers are kept to the end of the test, since one destroyed before its reply would
    // never report it. The vector may grow inside a handler: only the pointers move, not the
    // watcher then signalling.
    pending.push_back(std::make_unique<QDBusPendingCallWatcher>(
        clients[c]->bus.asyncCall(EvaluateCall(u"calc"_qs, call.expression), 20000)));
    QObject::connect(pending.back().get(), &QDBusPendingCallWatcher::finished,
                     [&call, &outstanding, &next, c](auto* w) {
                       const QDBusMessage reply = w->reply();
                       // An error is stored as text too, so a wrong answer's failure message names
                       // the error.
                       call.answer = reply.type() == QDBusMessage::ReplyMessage
                                         ? reply.arguments().value(0).toString()
                                         : reply.errorName() + u": "_qs + reply.errorMessage();
                       call.answered = true;
                       --outstanding;
                       // One answered, one sent: the number in flight stays the same until the
                       // table runs out.
                       next(c);
                     });
    // Happens at client 0's calls 0, 10, 20 and 30, which poke 0+1, 10+1, 20+1 and 30+1.
    if (c == 0 && i % 10 == 0) {
      const QString poked = u"%1+1"_qs.arg(i);
      QDBusMessage poke = QDBusMessage::createMethodCall(dde_test::BusName(), dde_test::TopicPath(),
                                                         QString::fromLatin1(dde::kConversationInterface), u"Poke"_qs);
      poke << 0u << u"QTIO"_qs << 1u << (poked.toLatin1() + '\0');
      // Sent without waiting for a reply. The bus keeps the order of messages from one connection,
      // so each Execute arrives after its own Poke.
      conversation.bus.send(poke);
      QDBusMessage execute = QDBusMessage::createMethodCall(
          dde_test::BusName(), dde_test::TopicPath(), QString::fromLatin1(dde::kConversationInterface), u"Execute"_qs);
      // The length is given because the terminating zero is part of the data; without it the array
      // would end before the zero.
      execute << 0u << QByteArray("calc\0", 5);
      conversation.bus.send(execute);
    }
  };
  // Fills each client's allowance, one call per client in turn, so that the calls are mixed from
  // the start. The replies are handled only once the wait below runs the event loop.
  for (std::size_t n = 0; n < calculator::kMaxCallsPerClient; ++n) {
    for (int c = 0; c < kClients; ++c) next(c);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return outstanding == 0; }, 60000)) << outstanding << " unanswered";
  for (int c = 0; c < kClients; ++c) {
    for (const Call& call : tables[c]) {
      EXPECT_EQ(call.answer.toStdString(), call.expected.toStdString())
          << "client " << c << ": " << call.expression.toStdString();
    }
  }
  // The conversation's own exchange was not disturbed either: its last poke
  // was 30+1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->QTIO->Text() == "31"; }, 5000)) << window->QTIO->Text();
}

TEST_F(CalculatorServiceTest, SecondObjectOnTheSameConnectionServesNothing) {
  // Still alive during the call below, so the answer shows that the failed registration did not
  // displace the fixture's object.
  TCalculatorService second(*server);
  EXPECT_FALSE(second.IsOn());
  const ClientBus client(u"c"_qs);
  EXPECT_EQ(Evaluate(client.bus, u"calc"_qs, u"1+1"_qs).arguments().value(0).toString(), u"2"_qs)
      << "the first still answers";
}

}  // namespace
