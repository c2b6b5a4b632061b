// The evaluation service of the real program under clients that misbehave,
// on the test program's private bus. After each, a well-behaved client still
// gets 5/6 for 1/2+1/3 with every transaction inside the client's bound, the
// server no longer watches clients that left, and its memory comes back near
// where it was before.
//
// Two quantities bound what a flood may cost. What the bus holds for a client
// that reads nothing is the bus's own count (its statistics of the client's
// connection, at their peak): the server's bound on unread bytes keeps it
// there, and without that bound it is the flood's whole size. What the server
// keeps after the client has gone is its anonymous resident memory (RssAnon):
// it may grow by kAllocatorNoiseKiB, a margin the allocator's own keeping
// stays well within (it is run with a fixed mmap threshold, so a large message
// goes back to the system when freed), and each flood that checks for kept
// data carries several times that margin.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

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
#include "test_environment.h"

#ifdef QUOTIO_EXE
namespace {

using namespace std::string_literals;

using namespace dde_flood;  // the service's names, Evaluate, the raw transactions
using dde_test::BusDaemonCall;
using dde_test::Bytes;
using dde_test::ClientBus;

// How much the server's memory may grow over an abuse: what the allocator
// keeps of freed memory (at most 9 MiB here with the fixed threshold, 11 MiB
// seen without it on a loaded machine). A kept copy of each poke of the
// floods below comes to 90 MiB and more.
constexpr long kAllocatorNoiseKiB = 32 * 1024;
// What the bus may hold for a client that reads nothing: the server's bound,
// which counts its messages by an estimate of their size, with room for the
// bus's own headers and one more message.
constexpr long kMaxHeldForAClient = kMaxUnreadBytesPerClient / 8 * 9 + static_cast<long>(kMaxTransactionBytes);
// The bound a well-behaved client's transaction is answered within: the
// client's own, in the build users run. The sanitizers' builds check memory
// and threads, not speed: their programs run several times slower, so they
// get a multiple of the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kServedWithinMs = 4 * dde::kTransactionTimeoutMs;
#else
constexpr int kServedWithinMs = dde::kTransactionTimeoutMs;
#endif

// The program as the abuse tests measure it: its own environment, and the
// allocator's threshold for giving blocks their own mapping fixed (glibc
// otherwise raises it once a large block is freed, and a later 1 MiB message
// comes from a heap that keeps it), so that memory the program frees is seen
// to go.
QProcessEnvironment MeasuredEnvironment(const batch_test::TempDir& home) {
  QProcessEnvironment env = test_env::ForProcess(QString::fromStdString(home.path()));
  env.insert(u"GLIBC_TUNABLES"_qs, u"glibc.malloc.mmap_threshold=131072"_qs);
  return env;
}

// The anonymous resident memory of a process in KiB, or -1.
long RssAnonKiB(qint64 pid) { return dde_test::StatusKiB(pid, "RssAnon"); }

using dde_test::ConnectionStat;

// The most the bus has held at once for a raw client, unsent because it
// reads nothing; -1 without the bus's statistics.
long PeakHeldFor(const raw_bus::Client& client) {
  return ConnectionStat(QString::fromStdString(client.uniqueName()), u"PeakOutgoingBytes"_qs);
}

// The match rules the bus holds for a connection (one per client the server
// watches, besides its own), or -1 when the bus keeps no statistics.
int MatchRules(const QString& connection) { return static_cast<int>(ConnectionStat(connection, u"MatchRules"_qs)); }

// The service's call for scripts, answered within `timeoutMs`: its result,
// or nothing.
std::optional<QString> Evaluate(const QDBusConnection& bus, const QString& expression,
                                int timeoutMs = kServedWithinMs) {
  const QDBusMessage reply = dde::CallAndWait(bus, EvaluateCall(u"calc"_qs, expression), timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return reply.arguments().value(0).toString();
}

// Why a server has no bus name: whether it still runs, and what it said on
// standard error.
std::string ServerState(dde_test::Server& server) {
  const bool running = server.process.state() != QProcess::NotRunning;
  return (running ? "the server runs" : "the server ended with " + std::to_string(server.process.exitCode())) +
         "; its standard error: " + server.process.readAllStandardError().toStdString();
}

// A transaction of the topic "DDE" on a bus connection.
QDBusMessage Call(const QDBusConnection& bus, const char* method, const QList<QVariant>& arguments,
                  int timeoutMs = kServedWithinMs) {
  return dde_test::Raw(bus, method, arguments, dde_test::TopicPath(), timeoutMs);
}

class DdeAbuseTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<dde_test::Server>(QStringList{}, MeasuredEnvironment(home));
    ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000)) << ServerState(*server);
    pid = server->process.processId();
    serverConnection = BusDaemonCall("GetNameOwner", kBusName).arguments().value(0).toString();
    ASSERT_FALSE(serverConnection.isEmpty());
    // The first exchanges set up what the server keeps for good (the bus
    // connection's buffers, the evaluation's first allocations).
    for (int i = 0; i < 3; ++i) ExpectServed();
    before = RssAnonKiB(pid);
    rulesBefore = MatchRules(serverConnection);
    ASSERT_GT(before, 0);
  }

  // A well-behaved client on a connection of its own: poke, execute, request,
  // each answered within the client's transaction bound.
  void ExpectServed() {
    const ClientBus client;
    const auto start = std::chrono::steady_clock::now();
    const QDBusMessage poke = Call(client.bus, "Poke", {0u, u"QTIO"_qs, kCfText, Bytes("1/2+1/3\0"s)});
    EXPECT_EQ(poke.type(), QDBusMessage::ReplyMessage) << poke.errorMessage().toStdString();
    const QDBusMessage execute = Call(client.bus, "Execute", {0u, Bytes("calc\0"s)});
    EXPECT_EQ(execute.type(), QDBusMessage::ReplyMessage) << execute.errorMessage().toStdString();
    const QDBusMessage request = Call(client.bus, "Request", {0u, u"QTIO"_qs, kCfText});
    ASSERT_EQ(request.type(), QDBusMessage::ReplyMessage) << request.errorMessage().toStdString();
    EXPECT_EQ(request.arguments().value(0).toByteArray(), Bytes("5/6\r\n\0"s));
    lastServedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  // After the abusive client has gone: the server has seen it leave (it
  // watches no client any more; the bus tells it after everything the client
  // sent, so nothing of the client's comes between the well-behaved client's
  // transactions), it serves, and its memory has grown by no more than
  // kAllocatorNoiseKiB (given a few seconds for late frees).
  void ExpectRecovered() {
    if (rulesBefore >= 0) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return MatchRules(serverConnection) == rulesBefore; }, 10000))
          << "match rules " << MatchRules(serverConnection) << ", before " << rulesBefore;
    }
    // Without the bus's statistics nothing shows that the server has seen the
    // client leave; it has by the end of the next exchange, as the bus passes
    // the client's departure on before the well-behaved client's calls.
    ExpectServed();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // AddressSanitizer holds freed memory in quarantine, so resident memory
    // tells nothing of leaks in that build; its leak checker stands in.
    // ThreadSanitizer's allocator keeps freed blocks for itself, and its
    // shadow of the heap stays, so neither does resident memory in that one.
    return;
#endif
    const long bound = before + kAllocatorNoiseKiB;
    long after = RssAnonKiB(pid);
    for (QDeadlineTimer deadline(5000); after > bound && !deadline.hasExpired(); QTest::qWait(200)) {
      after = RssAnonKiB(pid);
    }
    EXPECT_LE(after, bound) << "RssAnon before " << before << " KiB, after " << after << " KiB";
    std::printf("[ memory ] RssAnon before %ld KiB, peak seen %ld KiB, after %ld KiB; served in %.1f ms\n", before,
                peak, after, lastServedMs);
  }

  // The bus held no more for `client` than the server's bound lets it.
  static void ExpectHeldWithinTheBound(const raw_bus::Client& client) {
    const long held = PeakHeldFor(client);
    if (held < 0) return;  // a bus without statistics
    EXPECT_LE(held, kMaxHeldForAClient) << "bytes the bus held at once for the client that reads nothing";
    std::printf("[ memory ] the bus held at most %ld bytes for the client that reads nothing\n", held);
  }

  // Notes the memory in the middle of the abuse, for the record.
  void NotePeak() { peak = std::max(peak, RssAnonKiB(pid)); }

  // Polls with a long bound until the item holds `text`: the server has
  // worked through everything sent before it.
  void WaitForItem(const std::string& text) {
    const ClientBus client;
    const QByteArray expected = Bytes(CfTextFromLines({text}));
    const auto holds = [&] {
      const QDBusMessage reply = Call(client.bus, "Request", {0u, u"QTIO"_qs, kCfText}, 60000);
      return reply.arguments().value(0).toByteArray() == expected;
    };
    ASSERT_TRUE(QTest::qWaitFor(holds, 120000));
  }

  batch_test::TempDir home;
  std::unique_ptr<dde_test::Server> server;
  qint64 pid = 0;
  QString serverConnection;
  long before = 0, peak = 0;
  int rulesBefore = -1;
  double lastServedMs = 0;
};

TEST_F(DdeAbuseTest, ClientThatConnectsAndNeverSends) {
  raw_bus::Client silent;
  ASSERT_TRUE(silent.ok());
  ASSERT_TRUE(RawCall(silent, "Connect", {}, true));
  ExpectServed();  // while it holds its conversation
  silent.Close();
  ExpectRecovered();
}

TEST_F(DdeAbuseTest, TenThousandPokesWithNothingRead) {
  raw_bus::Client flood;
  ASSERT_TRUE(flood.ok());
  const std::optional<std::uint32_t> conversation = RawCall(flood, "Connect", {}, true);
  ASSERT_TRUE(conversation);
  // A hot loop as well, so every poke also sends it an advise it never reads.
  ASSERT_TRUE(RawCall(flood, "AdviseStart", {*conversation, "QTIO"s, kCfText, true}));
  // In batches, each taken in before the next is sent, so what is measured
  // is what the server keeps, not how far its input queue got ahead of it
  // (a burst taken in faster than it is worked through leaves its high-water
  // mark with the allocator).
  // Pokes of more than twice the allocator's margin: a kept copy of each
  // crosses it far.
  const std::string padding(8 * 1024, '0');
  constexpr int kPokes = 10000;
  static_assert(kPokes * 8L > 2 * kAllocatorNoiseKiB);
  for (int i = 0; i < kPokes; ++i) {
    const std::string text = std::to_string(i) + "+" + padding;
    ASSERT_NE(RawSend(flood, "Poke", {*conversation, "QTIO"s, kCfText, RawText(text)}), 0u);
    if (i % 1000 == 999) {
      WaitForItem(text);
      NotePeak();
    }
  }
  ExpectServed();  // while ten thousand replies wait for it unread
  flood.Close();
  ExpectRecovered();
}

// Pokes of 1 MiB, each followed by a macro, sent without reading a reply: far
// more than the bus library lets wait in the server at once, so its reading
// stops and starts again many times while the flood lasts. A well-behaved
// client is served within its bound meanwhile and afterwards.
TEST_F(DdeAbuseTest, FloodOfOneMiBPokesAndMacros) {
  raw_bus::Client flood;
  ASSERT_TRUE(flood.ok());
  std::string data = "1/2+1/3\r\n";
  data.append(kMaxTransactionBytes - 1 - data.size(), '7');
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(RawSend(flood, "Poke", {0u, "QTIO"s, kCfText, RawText(data)}), 0u);
    ASSERT_NE(RawSend(flood, "Execute", {0u, RawText("calc")}), 0u);
    if (i % 20 == 19) {
      NotePeak();
      ExpectServed();  // in the middle of the flood
    }
  }
  ASSERT_NE(RawSend(flood, "Poke", {0u, "QTIO"s, kCfText, RawText("1/3+1/3")}), 0u);
  ASSERT_NE(RawSend(flood, "Execute", {0u, RawText("calc")}), 0u);
  WaitForItem("2/3");  // the server has worked through the whole flood
  ExpectServed();
  flood.Close();
  ExpectRecovered();  // 100 MiB of pokes went through
}

// A client that asks for the 1 MiB item over and over and never reads the
// replies: the bus would hold them all for it (more than a gigabyte here) and
// stop taking the server's messages for anyone. The server sends it no more
// than its bound and drops the rest, so others are served while it stays.
// The well-behaved client comes once the server has worked through the 1300
// requests (its last poke is in the item): queued behind them it would wait
// for the server's work on each, a fraction of a second that a loaded
// machine stretches past the bound.
TEST_F(DdeAbuseTest, RepliesNeverRead) {
  raw_bus::Client deaf;
  ASSERT_TRUE(deaf.ok());
  ASSERT_TRUE(RawCall(deaf, "Poke", {0u, "QTIO"s, kCfText, RawText(std::string(kMaxTransactionBytes - 1, '7'))}));
  for (int i = 0; i < 1300; ++i) ASSERT_NE(RawSend(deaf, "Request", {0u, "QTIO"s, kCfText}), 0u);
  // The bound stops the 1 MiB replies; the small acknowledgements of a poke
  // and a macro still fit, so these are taken.
  ASSERT_NE(RawSend(deaf, "Poke", {0u, "QTIO"s, kCfText, RawText("1/3+1/3")}), 0u);
  ASSERT_NE(RawSend(deaf, "Execute", {0u, RawText("calc")}), 0u);
  WaitForItem("2/3");
  NotePeak();
  ExpectServed();  // while the 1300 replies wait for it unread
  NotePeak();
  ExpectHeldWithinTheBound(deaf);  // not the 1300 MiB asked for
  ExpectServed();
  deaf.Close();
  ExpectRecovered();
}

// The same with the call for scripts: a client that asks for results of a
// thousand digits over and over and never reads them. Its answers count
// against the same bound, so the bus holds no more than that for it and the
// rest are dropped, while another client's calls and conversation are
// answered within their bound once the server has worked through what was
// sent before them (the call after each batch waits for that, with a long
// bound).
TEST_F(DdeAbuseTest, EvaluateRepliesNeverRead) {
  raw_bus::Client deaf;
  ASSERT_TRUE(deaf.ok());
  const std::string expression = "10^990*7/3";
  const QString result = u"7"_qs + QString(990, u'0') + u"/3"_qs;
  const ClientBus client;
  ASSERT_EQ(Evaluate(client.bus, QString::fromStdString(expression)), result);
  // Answers of three times the bound in bytes of their digits alone, so that
  // without the bound the bus would hold that much; in batches, each taken in
  // before the next, as the pokes above.
  constexpr long kCalls = 52000;
  ASSERT_GT(kCalls * result.size(), kMaxUnreadBytesPerClient * 3);
  for (long i = 0; i < kCalls; ++i) {
    ASSERT_NE(deaf.Send(kRawBusName, calculator::kCalculatorPath, calculator::kCalculatorInterface, "Evaluate",
                        {"calc"s, expression}),
              0u);
    if (i % 5200 == 5199) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return Evaluate(client.bus, u"1/2+1/3"_qs, 60000) == u"5/6"_qs; }, 120000));
      NotePeak();
    }
  }
  EXPECT_EQ(Evaluate(client.bus, u"1/2+1/3"_qs), u"5/6"_qs) << "within the bound";
  ExpectServed();
  ExpectHeldWithinTheBound(deaf);
  deaf.Close();
  ExpectRecovered();
}

// Calls far over the largest a client may make (data over 1 MiB is not
// processed): four Evaluate calls of 100 MiB at once, a poke and a macro of
// 60 MiB; and a call of 2 MiB to no object. Each is answered with the error
// a call over the bound gets,
// from the bus library's copy of it, which the server neither converts nor
// copies: its memory grows by little more than the messages the library
// holds at once, not by a converted copy of each (200 MiB of UTF-16 for an
// expression of 100 MiB).
TEST_F(DdeAbuseTest, CallsOfAHundredMiB) {
  constexpr int kMiB = 1 << 20;
  const ClientBus client;
  const QString expression(100 * kMiB, u'1');
  const QByteArray data(60 * kMiB, '7');  // an array holds at most 64 MiB
  QElapsedTimer clock;
  clock.start();
  std::vector<QDBusPendingCall> calls;
  calls.reserve(4);
  for (int i = 0; i < 4; ++i) {
    calls.push_back(client.bus.asyncCall(EvaluateCall(u"calc"_qs, expression), 120000));
  }
  const auto topicCall = [&](const char* method, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kBusName, dde_test::TopicPath(), QString::fromLatin1(dde::kConversationInterface), QString::fromLatin1(method));
    call.setArguments(arguments);
    return client.bus.asyncCall(call, 120000);
  };
  calls.push_back(topicCall("Poke", {0u, u"QTIO"_qs, kCfText, data}));
  calls.push_back(topicCall("Execute", {0u, data}));
  // Anywhere else, the bus's own error for a call over a limit.
  QDBusMessage elsewhere =
      QDBusMessage::createMethodCall(kBusName, u"/org/quotio/elsewhere"_qs, u"org.quotio.Elsewhere"_qs, u"Take"_qs);
  elsewhere << QByteArray(2 * kMiB, '7');
  calls.push_back(client.bus.asyncCall(elsewhere, 120000));
  const auto answered = [&] {
    NotePeak();
    return std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& call) { return call.isFinished(); });
  };
  ASSERT_TRUE(QTest::qWaitFor(answered, 120000));
  const qint64 elapsedMs = clock.elapsed();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].reply().errorName(), QString::fromLatin1(calculator::kErrorTooLong)) << i;
    EXPECT_LT(calls[i].reply().errorMessage().size(), 200);
  }
  EXPECT_EQ(calls[4].reply().errorName(), QString::fromLatin1(dde::kErrorNotProcessed));
  EXPECT_EQ(calls[5].reply().errorName(), QString::fromLatin1(dde::kErrorNotProcessed));
  EXPECT_EQ(calls[6].reply().errorName(), u"org.freedesktop.DBus.Error.LimitsExceeded"_qs)
      << "not converted and dispatched to no object";
  std::printf(
      "[ refused ] 4 Evaluate of 100 MiB, a poke and a macro of 60 MiB, answered in %lld ms; RssAnon before %ld KiB, "
      "peak seen %ld KiB\n",
      static_cast<long long>(elapsedMs), before, peak);
  ExpectServed();
  ExpectRecovered();
}

// A client holds at most kMaxConversationsPerClient conversations: every
// Connect beyond is refused, and one that ends makes room for one more.
// Several such clients at once, holding a loop on each, leave the service to
// everyone else.
TEST_F(DdeAbuseTest, ConversationsBeyondTheLimitAreRefused) {
  std::vector<std::unique_ptr<raw_bus::Client>> hoarders;
  for (int c = 0; c < 4; ++c) {
    auto hoarder = std::make_unique<raw_bus::Client>();
    ASSERT_TRUE(hoarder->ok());
    std::vector<std::uint32_t> conversations;
    for (std::size_t i = 0; i < 1000; ++i) {
      const std::optional<std::uint32_t> conversation = RawCall(*hoarder, "Connect", {}, true);
      if (i >= kMaxConversationsPerClient) {
        ASSERT_FALSE(conversation) << i;
        continue;
      }
      ASSERT_TRUE(conversation) << i;
      ASSERT_TRUE(RawCall(*hoarder, "AdviseStart", {*conversation, "QTIO"s, kCfText, i % 2 == 0}));
      conversations.push_back(*conversation);
    }
    ASSERT_TRUE(RawCall(*hoarder, "Disconnect", {conversations.front()}));
    EXPECT_TRUE(RawCall(*hoarder, "Connect", {}, true)) << "an ended conversation makes room";
    EXPECT_FALSE(RawCall(*hoarder, "Connect", {}, true));
    hoarders.push_back(std::move(hoarder));
  }
  NotePeak();
  ExpectServed();  // its changes are advised to every loop still open
  for (auto& hoarder : hoarders) hoarder->Close();
  ExpectRecovered();
}

// The two together: a client holding as many hot loops as it may, reading
// nothing, and one poke of 1 MiB. Were the data advised to every loop, it
// would sit at the bus for that client many times over.
TEST_F(DdeAbuseTest, OneMiBPokeAdvisedToManyUnreadHotLoops) {
  raw_bus::Client hoarder;
  ASSERT_TRUE(hoarder.ok());
  for (std::size_t i = 0; i < kMaxConversationsPerClient; ++i) {
    const std::optional<std::uint32_t> conversation = RawCall(hoarder, "Connect", {}, true);
    ASSERT_TRUE(conversation);
    ASSERT_TRUE(RawCall(hoarder, "AdviseStart", {*conversation, "QTIO"s, kCfText, true}));
  }
  const ClientBus poker;
  const QDBusMessage poke =
      Call(poker.bus, "Poke", {0u, u"QTIO"_qs, kCfText, Bytes(std::string(kMaxTransactionBytes - 1, '7') + '\0')});
  EXPECT_EQ(poke.type(), QDBusMessage::ReplyMessage) << poke.errorMessage().toStdString();
  NotePeak();
  ExpectServed();
  hoarder.Close();
  ExpectRecovered();
}

TEST_F(DdeAbuseTest, PokesOfOneMiBAndOneByteMore) {
  raw_bus::Client big;
  ASSERT_TRUE(big.ok());
  const std::optional<std::uint32_t> conversation = RawCall(big, "Connect", {}, true);
  ASSERT_TRUE(conversation);
  ASSERT_TRUE(RawCall(big, "AdviseStart", {*conversation, "QTIO"s, kCfText, true}));
  // Exactly the limit, terminating zero included, in lines of a valid
  // expression: the item takes them all, and only the first is evaluated.
  std::string lines;
  while (lines.size() + 9 + 1 <= kMaxTransactionBytes) lines += "1/2+1/3\r\n";
  lines.append(kMaxTransactionBytes - 1 - lines.size(), '7');
  ASSERT_EQ(lines.size() + 1, kMaxTransactionBytes);
  ASSERT_TRUE(RawCall(big, "Poke", {*conversation, "QTIO"s, kCfText, RawText(lines)})) << "1 MiB is taken";
  NotePeak();
  EXPECT_FALSE(RawCall(big, "Poke", {*conversation, "QTIO"s, kCfText, RawText(lines + '7')}))
      << "1 MiB + 1 byte is not processed";
  EXPECT_FALSE(RawCall(big, "Execute", {*conversation, RawText("calc" + lines)}));
  const ClientBus reader;
  const QDBusMessage request = Call(reader.bus, "Request", {0u, u"QTIO"_qs, kCfText});
  EXPECT_EQ(request.arguments().value(0).toByteArray().size(),
            static_cast<qsizetype>(CfTextFromLines(LinesFromCfText(lines)).size()))
      << "the item holds the 1 MiB poke, not the refused one";
  ASSERT_TRUE(RawCall(big, "Execute", {*conversation, RawText("calc")}));
  NotePeak();
  ExpectServed();
  big.Close();
  ExpectRecovered();
}

TEST_F(DdeAbuseTest, RandomBytesExecuted) {
  const auto seed = static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  raw_bus::Client noise;
  ASSERT_TRUE(noise.ok());
  const std::optional<std::uint32_t> conversation = RawCall(noise, "Connect", {}, true);
  ASSERT_TRUE(conversation);
  for (int i = 0; i < 500; ++i) {
    // Mostly short texts, now and then up to 64 KiB.
    const std::size_t length = random() % 8 == 0 ? random() % 65536 : random() % 64;
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const raw_bus::Arg data = raw_bus::Bytes{bytes};
    if (i % 10 == 0) {
      // Random bytes as the item, evaluated by a macro, also acknowledged.
      ASSERT_TRUE(RawCall(noise, "Poke", {*conversation, "QTIO"s, kCfText, data})) << i;
      ASSERT_TRUE(RawCall(noise, "Execute", {*conversation, RawText("calc")})) << i;
    }
    ASSERT_TRUE(RawCall(noise, "Execute", {i % 3 == 0 ? 0u : *conversation, data})) << "every execute is answered";
  }
  NotePeak();
  ExpectServed();
  noise.Close();
  ExpectRecovered();
}

TEST_F(DdeAbuseTest, ClientVanishesInTheMiddleOfAnAdviseLoop) {
  const std::string padding(64, '0');
  for (int round = 0; round < 20; ++round) {
    raw_bus::Client gone;
    ASSERT_TRUE(gone.ok());
    const std::optional<std::uint32_t> conversation = RawCall(gone, "Connect", {}, true);
    ASSERT_TRUE(conversation);
    ASSERT_TRUE(RawCall(gone, "AdviseStart", {*conversation, "QTIO"s, kCfText, round % 2 == 0}));
    // Pokes whose advises are still on their way when the connection closes.
    for (int i = 0; i < 200; ++i) {
      RawSend(gone, "Poke", {*conversation, "QTIO"s, kCfText, RawText(std::to_string(i) + "+" + padding)});
    }
    gone.Close();
  }
  NotePeak();
  ExpectRecovered();
}

// While a batch holds the window's thread, nothing the bus delivers is
// handled: a client that floods then fills what the bus library lets wait in
// the server, and its reading stops. Once the batch ends, the server works
// through the flood and is served by the bus again.
TEST(DdeAbuseBatchTest, FloodWhileABatchRuns) {
  const batch_test::TempDir files;
  const std::string input = files / "in.txt", output = files / "out.txt";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  // The batch waits for the other end of its input, a named pipe.
  dde_test::Server server({QString::fromStdString(input), QString::fromStdString(output)});
  ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000)) << ServerState(server);

  raw_bus::Client flood;
  ASSERT_TRUE(flood.ok());
  std::string data = "1/2+1/3\r\n";
  data.append(kMaxTransactionBytes - 1 - data.size(), '7');
  for (int i = 0; i < 80; ++i) {  // 80 MiB: above the library's 63
    ASSERT_NE(RawSend(flood, "Poke", {0u, "QTIO"s, kCfText, RawText(data)}), 0u);
    ASSERT_NE(RawSend(flood, "Execute", {0u, RawText("calc")}), 0u);
  }
  ASSERT_NE(RawSend(flood, "Poke", {0u, "QTIO"s, kCfText, RawText("1/3+1/3")}), 0u);
  ASSERT_NE(RawSend(flood, "Execute", {0u, RawText("calc")}), 0u);
  {
    std::ofstream pipe(input, std::ios::binary);  // the batch starts reading
    pipe << "1+1\r\n";
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return batch_test::ReadBytes(output) == "1+1 = 2\r\n"; }, 20000));

  const ClientBus reader;
  const QByteArray done = Bytes(CfTextFromLines({"2/3"}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Call(reader.bus, "Request", {0u, u"QTIO"_qs, kCfText}, 5000).arguments().value(0).toByteArray() == done;
      },
      60000))
      << "the server works through the whole flood";
  flood.Close();
  for (int i = 0; i < 3; ++i) {
    const ClientBus client;
    const QDBusMessage poke = Call(client.bus, "Poke", {0u, u"QTIO"_qs, kCfText, Bytes("1/2+1/3\0"s)});
    EXPECT_EQ(poke.type(), QDBusMessage::ReplyMessage) << poke.errorMessage().toStdString();
  }
}

}  // namespace
#endif
