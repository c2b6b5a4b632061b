// The evaluation service of the real program under load no single client's
// bound covers, on the test program's private bus: many clients, calls that
// take long, clients that never read. Meanwhile a well-behaved client gets
// 5/6 for 1/2+1/3 from Evaluate and from the conversation within the
// client's bound; the conversation is served on the window's thread, so its
// answer also shows that the window is not held. Afterwards the server's
// resident memory is back within a fifth of where it was.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CalculatorService.h"
#include "DdeData.h"
#include "DdeNames.h"
#include "DdeServer.h"
#include "DdeWait.h"
#include "dde_flood_client.h"
#include "dde_test_client.h"
#include "process_stats.h"
#include "program_server.h"
#include "raw_bus_client.h"

#ifdef QUOTIO_EXE
namespace {

using namespace std::string_literals;

using namespace dde_flood;  // the service's names, Evaluate, the raw transactions
using dde_test::BusDaemonCall;
using dde_test::Bytes;
using dde_test::ClientBus;

// The resident memory of a process in KiB (VmRSS), or -1.
long ResidentKiB(qint64 pid) { return dde_test::StatusKiB(pid, "VmRSS"); }

// What the bus holds for a connection, unread, or -1 when it keeps no
// statistics.
long OutgoingBytes(const std::string& connection) {
  return dde_test::ConnectionStat(QString::fromStdString(connection), u"OutgoingBytes"_qs);
}

QDBusMessage Call(const QDBusConnection& bus, const char* method, const QList<QVariant>& arguments) {
  return dde_test::Raw(bus, method, arguments);
}

// An expression the calculator takes a while over (a tenth of a second or
// so here, 112 KiB), whose result is 4000.
QString SlowExpression() {
  QStringList terms;
  for (int i = 0; i < 4000; ++i) terms << u"(999/997)^333*(997/999)^333"_qs;
  return terms.join(u'+');
}

class DdeLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<dde_test::Server>();
    ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000))
        << server->process.readAllStandardError().toStdString();
    pid = server->process.processId();
    // The calculator object comes a moment after the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return EvaluateNow(u"1"_qs) == u"1"_qs; }, 20000));
    // The first exchanges set up what the server keeps for good, on every
    // worker: calls of two clients at once.
    const ClientBus other;
    for (int i = 0; i < 3; ++i) {
      QDBusPendingCall call = other.bus.asyncCall(EvaluateCall(u"calc"_qs, SlowExpression()), 60000);
      ExpectServed();
      call.waitForFinished();
    }
    before = ResidentKiB(pid);
    ASSERT_GT(before, 0);
  }

  // The result, or the error's name and message.
  QString EvaluateNow(const QString& expression) {
    const ClientBus client;
    const QDBusMessage reply = dde::CallAndWait(client.bus, EvaluateCall(u"calc"_qs, expression));
    if (reply.type() != QDBusMessage::ReplyMessage) return reply.errorName() + u": "_qs + reply.errorMessage();
    return reply.arguments().value(0).toString();
  }

  // A well-behaved client on connections of its own: Evaluate, then poke,
  // execute and request on the window's thread, each within its bound.
  void ExpectServed() {
    EXPECT_EQ(EvaluateNow(u"1/2+1/3"_qs), u"5/6"_qs) << "Evaluate within the bound";
    const ClientBus client;
    const QDBusMessage poke = Call(client.bus, "Poke", {0u, u"QTIO"_qs, kCfText, Bytes("1/2+1/3\0"s)});
    EXPECT_EQ(poke.type(), QDBusMessage::ReplyMessage) << poke.errorMessage().toStdString();
    const QDBusMessage execute = Call(client.bus, "Execute", {0u, Bytes("calc\0"s)});
    EXPECT_EQ(execute.type(), QDBusMessage::ReplyMessage) << execute.errorMessage().toStdString();
    const QDBusMessage request = Call(client.bus, "Request", {0u, u"QTIO"_qs, kCfText});
    ASSERT_EQ(request.type(), QDBusMessage::ReplyMessage) << request.errorMessage().toStdString();
    EXPECT_EQ(request.arguments().value(0).toByteArray(), Bytes("5/6\r\n\0"s));
  }

  // The memory is back within a fifth of where it was, given a few seconds
  // for the release after the last work.
  void ExpectMemoryBack() {
// Not under AddressSanitizer, whose quarantine holds freed memory, nor under
// ThreadSanitizer, whose allocator keeps it and whose shadow of it stays.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const long bound = before + before / 5;
    long after = ResidentKiB(pid);
    for (QDeadlineTimer deadline(10000); after > bound && !deadline.hasExpired(); QTest::qWait(100)) {
      after = ResidentKiB(pid);
    }
    EXPECT_LE(after, bound) << "RssAnon before " << before << " KiB, after " << after << " KiB";
    std::printf("[ memory ] VmRSS before %ld KiB, peak %ld KiB, after %ld KiB\n", before, peak, after);
#endif
  }

  void NotePeak() { peak = std::max(peak, ResidentKiB(pid)); }

  std::unique_ptr<dde_test::Server> server;
  qint64 pid = 0;
  long before = 0, peak = 0;
};

// The answers to a batch of calls sent at once: how many were results equal
// to `expected`, how many Busy, and the other errors' names.
struct Answers {
  int results = 0, busy = 0;
  std::vector<std::string> others;
};
Answers Collect(std::vector<QDBusPendingCall>& calls, const QString& expected) {
  Answers answers;
  for (QDBusPendingCall& call : calls) {
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toString() == expected) {
      ++answers.results;
    } else if (reply.errorName() == QString::fromLatin1(calculator::kErrorBusy)) {
      ++answers.busy;
    } else {
      answers.others.push_back((reply.errorName() + u": "_qs + reply.errorMessage()).toStdString());
    }
  }
  return answers;
}

// One client keeps many long calls in flight: it has at most
// kMaxCallsPerClient of them evaluated at a time, the rest are answered Busy
// at once, and everyone else is served meanwhile.
TEST_F(DdeLoadTest, OneClientWithManyLongCallsInFlight) {
  const ClientBus greedy;
  std::vector<QDBusPendingCall> calls;
  calls.reserve(60);
  for (int i = 0; i < 60; ++i)
    calls.push_back(greedy.bus.asyncCall(EvaluateCall(u"calc"_qs, SlowExpression()), 120000));
  ExpectServed();
  NotePeak();
  const Answers answers = Collect(calls, u"4000"_qs);
  EXPECT_TRUE(answers.others.empty()) << answers.others.front();
  EXPECT_GE(answers.results, static_cast<int>(calculator::kMaxCallsPerClient));
  EXPECT_GE(answers.busy, 60 - 4 * static_cast<int>(calculator::kMaxCallsPerClient)) << "the rest answered Busy";
  ExpectServed();
  ExpectMemoryBack();
}

// Many clients, each with its calls in flight: each is served in turn, so a
// client that comes with one call waits behind one call of each, not
// behind all of them.
TEST_F(DdeLoadTest, ManyClientsWithCallsInFlight) {
  std::vector<std::unique_ptr<ClientBus>> clients;
  std::vector<QDBusPendingCall> calls;
  for (int c = 0; c < 20; ++c) {
    clients.push_back(std::make_unique<ClientBus>());
    for (std::size_t i = 0; i < calculator::kMaxCallsPerClient; ++i) {
      calls.push_back(
          clients.back()->bus.asyncCall(EvaluateCall(u"calc"_qs, u"(999/997)^333*(997/999)^333"_qs), 120000));
    }
  }
  ExpectServed();
  NotePeak();
  const Answers answers = Collect(calls, u"1"_qs);
  EXPECT_TRUE(answers.others.empty()) << answers.others.front();
  EXPECT_EQ(answers.results + answers.busy, static_cast<int>(calls.size()));
  clients.clear();
  ExpectServed();
  ExpectMemoryBack();
}

// Twenty clients keep 300 calls each in flight, every answer (a result or
// Busy) sending the next at once: the bus routes as fast as it can, and the
// server's thousands of answers to them, given to the bus library as they
// come, would stand before every other client's answer. A well-behaved
// client is served within its bound meanwhile.
TEST_F(DdeLoadTest, ManyClientsCallingAgainOnEveryAnswer) {
  struct Flooder {
    ClientBus client;
    QObject calls;  // the watchers of its calls in flight, gone before its connection
    int answered = 0;
  };
  std::vector<std::unique_ptr<Flooder>> flooders;
  std::function<void(Flooder&)> next = [&next](Flooder& flooder) {
    auto* watcher = new QDBusPendingCallWatcher(
        flooder.client.bus.asyncCall(EvaluateCall(u"calc"_qs, u"(999/997)^333"_qs), 120000), &flooder.calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &flooder.calls, [&next, &flooder, watcher] {
      watcher->deleteLater();
      ++flooder.answered;
      next(flooder);
    });
  };
  for (int c = 0; c < 20; ++c) {
    flooders.push_back(std::make_unique<Flooder>());
    for (int i = 0; i < 300; ++i) next(*flooders.back());
  }
  // Under way: every client has had all of its first calls answered.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(flooders.begin(), flooders.end(), [](const auto& f) { return f->answered > 300; }); },
      60000));
  for (int i = 0; i < 5; ++i) ExpectServed();
  NotePeak();
  flooders.clear();
  ExpectServed();
  ExpectMemoryBack();
}

// Advise loops are bounded over all clients: clients that together ask for
// more loops than kMaxAdviseLoops get exactly that many, the rest refused.
// A poke then is answered at once, though every loop is advised of it, and
// none of these clients reads: the bus holds no more than the flow
// control's total for all of them. A client that reads gets every reply
// meanwhile, even one that answers its pings late.
TEST_F(DdeLoadTest, ManyClientsHoldingLoopsThatNeverRead) {
  std::vector<std::unique_ptr<raw_bus::Client>> hoarders;
  std::size_t loops = 0, refused = 0;
  while (loops + refused < kMaxAdviseLoops + 2 * kMaxAdviseLoopsPerClient) {
    auto hoarder = std::make_unique<raw_bus::Client>();
    ASSERT_TRUE(hoarder->ok());
    for (std::size_t i = 0; i < kMaxAdviseLoopsPerClient; ++i) {
      const std::optional<std::uint32_t> conversation = RawCall(*hoarder, "Connect", {}, true);
      ASSERT_TRUE(conversation);
      (RawCall(*hoarder, "AdviseStart", {*conversation, "QTIO"s, kCfText, true}) ? loops : refused) += 1;
    }
    hoarders.push_back(std::move(hoarder));
  }
  EXPECT_EQ(loops, kMaxAdviseLoops);
  EXPECT_EQ(refused, 2 * kMaxAdviseLoopsPerClient);

  // Pokes of 4000 bytes, each advised with its data to every loop: over a
  // gigabyte were it all sent.
  const ClientBus poker;
  const std::string padding(3990, '0');
  for (int i = 0; i < 300; ++i) {
    const QDBusMessage poke =
        Call(poker.bus, "Poke", {0u, u"QTIO"_qs, kCfText, Bytes(std::to_string(i) + "+" + padding + '\0')});
    ASSERT_EQ(poke.type(), QDBusMessage::ReplyMessage) << i << ": " << poke.errorMessage().toStdString();
  }
  // A client that reads every reply but answers its pings late, only once
  // it has waited a moment with nothing to read: its allowance runs out
  // before each answer, and its replies wait in the server for it.
  raw_bus::Client late;
  ASSERT_TRUE(late.ok());
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(late.CallAnsweringPingsLate(kRawBusName, kTopicPath, dde::kConversationInterface, "Poke",
                                            {0u, "QTIO"s, kCfText, raw_bus::Bytes{std::to_string(i) + '\0'}}, 100,
                                            30000))
        << "poke " << i << " of a client that answers its pings late";
  }
  NotePeak();
  ExpectServed();
  long held = 0;
  for (const auto& hoarder : hoarders) {
    const long bytes = OutgoingBytes(hoarder->uniqueName());
    if (bytes < 0) GTEST_SKIP() << "the bus keeps no statistics";
    held += bytes;
  }
  EXPECT_LE(held, kMaxUnreadBytesTotal) << "bytes the bus holds for the clients that read nothing";
  hoarders.clear();
  ExpectServed();
  ExpectMemoryBack();
}

// What the caller sent comes back in an error message as a short piece at
// most, and an expression over the bound is refused without evaluating.
TEST_F(DdeLoadTest, ErrorsQuoteAShortPiece) {
  const ClientBus client;
  const QDBusMessage unknown = dde::CallAndWait(client.bus, EvaluateCall(QString(6 << 20, u'f'), u"1"_qs), 60000);
  EXPECT_EQ(unknown.errorName(), QString::fromLatin1(calculator::kErrorUnknownForm));
  EXPECT_LT(unknown.errorMessage().size(), 200) << "the form is quoted in part";
  const QDBusMessage tooLong =
      dde::CallAndWait(client.bus, EvaluateCall(u"calc"_qs, QString((6 << 20) / 3, u'分')), 60000);
  EXPECT_EQ(tooLong.errorName(), QString::fromLatin1(calculator::kErrorTooLong));
  EXPECT_LT(tooLong.errorMessage().size(), 200);
  ExpectServed();
  ExpectMemoryBack();
}

}  // namespace
#endif
