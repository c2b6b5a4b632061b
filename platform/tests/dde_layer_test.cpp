// The DDE layer end to end on the test program's private session bus: a real
// server instance with a conversation and item, real client components on
// bus connections of their own, and raw calls for what the components never
// send.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "DdeClient.h"
#include "DdeData.h"
#include "DdeNames.h"
#include "DdeServer.h"
#include "DdeWait.h"
#include "dde_test_client.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

using dde_test::Bytes;
using dde_test::ClientBus;
using dde_test::Raw;

// Opens a conversation with a raw call. An error gives 0, which is never the number of an open
// conversation, so callers can test for it.
uint Connect(const QDBusConnection& bus) {
  const QDBusMessage reply = Raw(bus, "Connect", {});
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
}

// The service "quotio" with the topic "DDE" and the item "QTIO". The macro
// "run" sets the item to "ran"; every macro's lines are recorded.
class DdeLayer : public testing::Test {
 protected:
  // The handler changes the item itself, so a "run" macro also sends advises to the loops on it.
  DdeLayer() {
    conv.OnExecuteMacro = [this](TDdeServerConv* sender, const Lines& lines) {
      EXPECT_EQ(sender, &conv);
      macros.push_back(lines);
      if (!lines.empty() && lines.front() == "run") item.SetText("ran");
    };
  }

  // The order counts: conversation and item are built after the server and destroyed before it,
  // the item first.
  TDdeServer server{"quotio"};
  TDdeServerConv conv{"DDE"};
  TDdeServerItem item{"QTIO", &conv};
  std::vector<Lines> macros;
};

// Follows one client through its life: calls fail before a conversation is open, service and topic
// match in any case, and a change of the item comes back as an advise, whether a poke or a macro
// made it.
TEST_F(DdeLayer, ClientFollowsTheItemThroughPokesAndMacros) {
  ASSERT_TRUE(server.IsOn()) << server.OffReason();
  ClientBus c1(u"c1"_qs);
  TDdeClientConv client(nullptr, c1);
  TDdeClientItem value(&client);
  QSignalSpy changed(&value, &TDdeClientItem::changed);

  EXPECT_FALSE(client.runMacro("run", false)) << "no conversation yet";
  EXPECT_FALSE(client.pokeText("QTIO", "1"));
  ASSERT_TRUE(client.setNames("QUOTIO", "dde"));
  EXPECT_EQ(client.DdeService(), "QUOTIO");
  ASSERT_TRUE(client.openConversation());
  EXPECT_EQ(server.ConversationCount(), 1u);

  value.setDdeItem("QTIO");
  EXPECT_EQ(value.DdeItem(), "QTIO");
  EXPECT_EQ(value.Text(), "  ") << "the fresh item's empty line and its line end";
  EXPECT_EQ(changed.count(), 1);

  // The server acknowledges the poke before it changes the item, so success here does not mean
  // that the new value has arrived: the advise is waited for.
  EXPECT_TRUE(client.pokeText("QTIO", "1/2+1/3"));
  ASSERT_TRUE(changed.wait(2000));
  EXPECT_EQ(item.Lines(), Lines{"1/2+1/3"});
  EXPECT_EQ(value.Text(), "1/2+1/3  ");

  EXPECT_TRUE(client.runMacro("run", false));
  ASSERT_TRUE(changed.wait(2000));
  EXPECT_EQ(value.Text(), "ran  ");
  EXPECT_TRUE(client.runMacro("other\r\nline", true)) << "acknowledged although unknown";
  EXPECT_EQ(macros, (std::vector<Lines>{{"run"}, {"other", "line"}}));

  // A second connect of the same client is a second conversation.
  TDdeClientConv again(nullptr, QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"c1"_qs));
  again.setNames("quotio", "DDE");
  ASSERT_TRUE(again.openConversation());
  EXPECT_EQ(server.ConversationCount(), 2u);
  again.closeConversation();
  client.setNames("quotio", "DDE");  // closes the first
  QTRY_COMPARE_WITH_TIMEOUT(server.ConversationCount(), 0u, 2000);
}

// Item names count exactly, unlike service and topic names: the server refuses a loop on "qtio",
// and the component then clears both name and text.
TEST_F(DdeLayer, RefusedAdviseLoopLeavesTheItemNameEmpty) {
  ClientBus c1(u"c1"_qs);
  TDdeClientConv client(nullptr, c1);
  TDdeClientItem value(&client);
  value.setDdeItem("QTIO");  // kept until the conversation opens
  client.setNames("quotio", "DDE");
  ASSERT_TRUE(client.openConversation());
  EXPECT_EQ(value.Text(), "  ");

  QSignalSpy changed(&value, &TDdeClientItem::changed);
  value.setDdeItem("qtio");
  EXPECT_EQ(value.DdeItem(), "");
  EXPECT_EQ(value.Text(), "");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(DdeLayer, TransactionsTheServerRefuses) {
  const ClientBus bus(u"raw"_qs), other(u"other"_qs);
  const uint conversation = Connect(bus);
  ASSERT_NE(conversation, 0u);
  item.SetText("kept");

  struct Case {
    const char* what;
    const QDBusConnection& caller;
    const char* method;
    QList<QVariant> arguments;
    const char* error;
  };
  const QByteArray poke = Bytes("x\0"s);
  const Case cases[] = {
      {"request in another format", bus, "Request", {conversation, u"QTIO"_qs, 2u}, dde::kErrorNotProcessed},
      {"request for qtio", bus, "Request", {conversation, u"qtio"_qs, 1u}, dde::kErrorNotProcessed},
      {"advise on qtio", bus, "AdviseStart", {conversation, u"qtio"_qs, 1u, false}, dde::kErrorRefused},
      {"advise in another format", bus, "AdviseStart", {conversation, u"QTIO"_qs, 7u, true}, dde::kErrorRefused},
      {"stop without a loop", bus, "AdviseStop", {conversation, u"QTIO"_qs, 1u}, dde::kErrorNotProcessed},
      {"poke in another format", bus, "Poke", {conversation, u"QTIO"_qs, 13u, poke}, dde::kErrorNotProcessed},
      {"poke into qtio", bus, "Poke", {conversation, u"qtio"_qs, 1u, poke}, dde::kErrorNotProcessed},
      {"poke over 1 MiB",
       bus,
       "Poke",
       {conversation, u"QTIO"_qs, 1u, QByteArray(kMaxTransactionBytes + 1, 'x')},
       dde::kErrorNotProcessed},
      {"execute over 1 MiB",
       bus,
       "Execute",
       {conversation, QByteArray(kMaxTransactionBytes + 1, 'x')},
       dde::kErrorNotProcessed},
      {"another client's conversation", other, "Poke", {conversation, u"QTIO"_qs, 1u, poke}, dde::kErrorNoConversation},
      {"a conversation never opened", bus, "Request", {conversation + 100, u"QTIO"_qs, 1u}, dde::kErrorNoConversation},
      {"advise without a conversation", bus, "AdviseStart", {0u, u"QTIO"_qs, 1u, false}, dde::kErrorNoConversation},
      {"stop without a conversation", bus, "AdviseStop", {0u, u"QTIO"_qs, 1u}, dde::kErrorNoConversation},
      {"disconnect without a conversation", bus, "Disconnect", {0u}, dde::kErrorNoConversation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QDBusMessage reply = Raw(c.caller, c.method, c.arguments);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QString::fromLatin1(c.error)) << reply.errorMessage().toStdString();
  }
  EXPECT_EQ(item.Lines(), Lines{"kept"});
  EXPECT_TRUE(macros.empty());

  const QDBusMessage wrongTopic = Raw(bus, "Connect", {}, dde_test::TopicPath("other"));
  EXPECT_EQ(wrongTopic.type(), QDBusMessage::ErrorMessage) << "a topic not served is refused";

  // Exactly 1 MiB is still processed.
  std::string big(kMaxTransactionBytes - 1, '7');
  EXPECT_EQ(Raw(bus, "Poke", {conversation, u"QTIO"_qs, 1u, Bytes(big + '\0')}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(item.Text(), big);
}

// Number 0 lets a caller poke, execute and request without Connect, as each call gets a
// conversation of its own that ends with it; the server's count stays 0.
TEST_F(DdeLayer, ConversationZeroServesOneCall) {
  const ClientBus bus(u"shell"_qs);
  EXPECT_EQ(Raw(bus, "Poke", {0u, u"QTIO"_qs, 1u, Bytes("1+1\r\n2+2\0"s)}).type(), QDBusMessage::ReplyMessage);
  // The zero ends the macro, so "more" is not seen, and the handler acts on the first line alone.
  EXPECT_EQ(Raw(bus, "Execute", {0u, Bytes("run\nignored\0more"s)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(macros, (std::vector<Lines>{{"run", "ignored"}}));
  const QDBusMessage reply = Raw(bus, "Request", {0u, u"QTIO"_qs, 1u});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(reply.arguments().value(0).toByteArray(), Bytes("ran\r\n\0"s));
  EXPECT_EQ(server.ConversationCount(), 0u);
}

// Records the Advise signals that reach one connection.
class AdviseRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::pair<uint, QByteArray>> received;
 public Q_SLOTS:
  // The parameters have to match the SLOT() string used to connect and the types the server sends,
  // or no signal arrives here.
  void Advise(uint conversation, const QString& item, uint format, const QByteArray& data) {
    EXPECT_EQ(item, u"QTIO"_qs);
    EXPECT_EQ(format, 1u);
    received.emplace_back(conversation, data);
  }
};

// Three clients hold a conversation each: one with a hot loop, one with a warm loop and one with
// none. The test compares what reaches them after small and large changes, and again once the hot
// loop is stopped.
TEST_F(DdeLayer, AdviseReachesOnlyTheLoopsOnTheItem) {
  const ClientBus hotBus(u"hot"_qs), warmBus(u"warm"_qs), idleBus(u"idle"_qs);
  AdviseRecorder hot, warm, idle;
  for (auto [bus, recorder] : {std::pair{&hotBus, &hot}, {&warmBus, &warm}, {&idleBus, &idle}}) {
    // An empty service name takes the signal from any sender. QDBusConnection is a handle, so the
    // copy is the same connection, only not const.
    QDBusConnection(bus->bus).connect(QString(), dde_test::TopicPath(),
                                      QString::fromLatin1(dde::kConversationInterface), u"Advise"_qs, recorder,
                                      SLOT(Advise(uint, QString, uint, QByteArray)));
  }
  const uint hotConversation = Connect(hotBus), warmConversation = Connect(warmBus);
  Connect(idleBus);
  ASSERT_EQ(Raw(hotBus, "AdviseStart", {hotConversation, u"QTIO"_qs, 1u, true}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Raw(warmBus, "AdviseStart", {warmConversation, u"QTIO"_qs, 1u, false}).type(), QDBusMessage::ReplyMessage);

  item.SetLines({"1+1", "2+2"});
  QTRY_COMPARE_WITH_TIMEOUT(hot.received.size() + warm.received.size(), 2u, 2000);
  EXPECT_EQ(hot.received.front(), (std::pair{hotConversation, Bytes("1+1\r\n2+2\r\n\0"s)}));
  EXPECT_EQ(warm.received.front(), (std::pair{warmConversation, QByteArray()})) << "a notice only";

  // Up to kMaxHotAdviseBytes of data a hot loop gets the data, beyond it a
  // notice (text, CR LF and zero make the data three bytes longer).
  for (const std::size_t length : {kMaxHotAdviseBytes - 3, kMaxHotAdviseBytes - 2}) {
    const std::string text(length, '7');
    item.SetText(text);
    QTRY_COMPARE_WITH_TIMEOUT(hot.received.size(), 2u, 2000);
    EXPECT_EQ(hot.received.back().second, length + 3 <= kMaxHotAdviseBytes ? Bytes(text + "\r\n\0"s) : QByteArray());
    // Back to one entry, so that the next round again waits for the second.
    hot.received.pop_back();
  }
  // One notice from the first change and two from the loop make three; cutting them to one makes
  // the next notice the second.
  QTRY_COMPARE_WITH_TIMEOUT(warm.received.size(), 3u, 2000);
  warm.received.resize(1);

  ASSERT_EQ(Raw(hotBus, "AdviseStop", {hotConversation, u"QTIO"_qs, 1u}).type(), QDBusMessage::ReplyMessage);
  item.SetText("3");
  QTRY_COMPARE_WITH_TIMEOUT(warm.received.size(), 2u, 2000);
  // An advise to hot would have left the server with warm's, before the
  // answer to a later call of hot's; the messages of one sender reach a
  // connection in order, so after that answer nothing of it is on its way.
  ASSERT_EQ(Raw(hotBus, "Request", {hotConversation, u"QTIO"_qs, 1u}).type(), QDBusMessage::ReplyMessage);
  // Runs the signals that came in before the reply but may still wait in the event queue.
  QCoreApplication::processEvents();
  EXPECT_EQ(hot.received.size(), 1u) << "the loop has ended";
  EXPECT_TRUE(idle.received.empty()) << "no loop, no advise";
}

// A client that vanishes loses its conversations without calling Disconnect, while the loop of
// another client goes on working.
TEST_F(DdeLayer, ClientLeavingTheBusLosesItsConversations) {
  const ClientBus steadyBus(u"steady"_qs);
  TDdeClientConv steady(nullptr, steadyBus);
  TDdeClientItem steadyValue(&steady);
  steady.setNames("quotio", "DDE");
  ASSERT_TRUE(steady.openConversation());
  steadyValue.setDdeItem("QTIO");
  {
    QDBusConnection leaving = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"leaving"_qs);
    TDdeClientConv client(nullptr, leaving);
    TDdeClientItem value(&client);
    client.setNames("quotio", "DDE");
    ASSERT_TRUE(client.openConversation());
    value.setDdeItem("QTIO");
    ASSERT_EQ(server.ConversationCount(), 2u);
    // This gives up the connection's name; Qt closes the connection once the last object using it
    // is gone, and `leaving` lives to the end of the block. So the count is checked after the
    // block, and polled.
    QDBusConnection::disconnectFromBus(u"leaving"_qs);  // mid-loop, without a disconnect
  }
  QTRY_COMPARE_WITH_TIMEOUT(server.ConversationCount(), 1u, 2000);

  QSignalSpy changed(&steadyValue, &TDdeClientItem::changed);
  item.SetText("still here");
  ASSERT_TRUE(changed.wait(2000));
  EXPECT_EQ(steadyValue.Text(), "still here  ");
}

// The server ends here before its conversation object, the other way round than in the fixture.
// The client has to hear of it through the Disconnected signal, not through a failed call.
TEST(DdeServerEnd, ClosesTheClientsConversations) {
  auto server = std::make_unique<TDdeServer>("quotio");
  TDdeServerConv conv("DDE");
  const ClientBus bus(u"c1"_qs);
  TDdeClientConv client(nullptr, bus);
  client.setNames("quotio", "DDE");
  ASSERT_TRUE(client.openConversation());
  QSignalSpy disconnected(&client, &TDdeClientConv::disconnected);
  server.reset();
  ASSERT_TRUE(disconnected.wait(2000));
  EXPECT_FALSE(client.isOpen());
  EXPECT_FALSE(client.runMacro("run", false));
}

// The leading digit, the blank and the hyphen are escaped, giving the bus name
// org.quotio.dde._32_20my_2dcalc. The capitals in the client's spelling lead to the same name.
TEST(DdeServerStart, NamesThatNeedEscapingStillRegister) {
  TDdeServer server("2 my-calc");
  EXPECT_TRUE(server.IsOn()) << server.OffReason();
  TDdeServerConv conv("DDE");
  const ClientBus bus(u"c1"_qs);
  TDdeClientConv client(nullptr, bus);
  client.setNames("2 MY-CALC", "dde");
  EXPECT_TRUE(client.openConversation());
}

TEST(DdeServerStart, NoServerStartsTheCommandLineDetached) {
  QTemporaryDir dir;
  // The path follows the quoted script on sh's command line, so the script sees it as $0 and
  // writes the variable there.
  const QString marker = dir.filePath(u"started"_qs);
  TDdeClientConv client;
  client.setNames("nobody", "DDE");
  // Double quotes group words; nothing else of a shell applies to the line
  // (the started sh expands the variable, not the splitting).
  client.setServiceApplication(u"sh -c \"echo $QUOTIO_START_MINIMIZED > $0\" "_qs + marker);
  EXPECT_FALSE(client.openConversation()) << "nothing serves the name afterwards either";
  QFile file(marker);
  // The shell creates the file before echo writes to it, so its existence is not enough: the size
  // is checked too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 2000));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Shows that the program was started with QUOTIO_START_MINIMIZED set to 1 in its environment.
  EXPECT_EQ(file.readAll(), "1\n");

  client.setServiceApplication(u"/nonexistent/program"_qs);
  EXPECT_FALSE(client.openConversation());
}

// A started server takes its name as it starts and serves its topics only
// once its window exists: the client keeps trying meanwhile.
TEST(DdeServerStart, StartedServerIsWaitedForUntilItServesTheTopic) {
  std::unique_ptr<TDdeServer> server;
  std::unique_ptr<TDdeServerConv> conv;
  // Both timers need a running event loop, which the client's waiting gives: the server appears
  // once the client has begun to try, and the topic about 300 ms later.
  QTimer::singleShot(0, [&] { server = std::make_unique<TDdeServer>("slowstart"); });
  QTimer::singleShot(300, [&] { conv = std::make_unique<TDdeServerConv>("DDE"); });
  const ClientBus bus(u"c1"_qs);
  TDdeClientConv client(nullptr, bus);
  client.setNames("slowstart", "DDE");
  // The command true exits at once and serves nothing; it only makes the client wait as for a
  // started program, while the timers above bring up the server in this process.
  client.setServiceApplication(u"true"_qs);
  EXPECT_TRUE(client.openConversation());
  EXPECT_TRUE(conv) << "gave up before the topic was served";
}

}  // namespace

#include "dde_layer_test.moc"
