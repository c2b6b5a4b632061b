// The evaluation service of the real program on the test program's private
// bus: a stock tool (gdbus) drives the documented interface, two servers of
// one service take turns, a client starts the program when none answers, and
// without a bus the program still works.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DdeClient.h"
#include "DdeWait.h"
#include "batch_support.h"
#include "dde_test_client.h"
#include "program_server.h"
#include "quotio_copy.h"
#include "test_environment.h"

#ifdef QUOTIO_EXE
namespace {

using batch_test::ReadBytes;
using batch_test::TempDir;
using batch_test::WriteBytes;
using dde_test::ProgramEnvironment;
using dde_test::Server;

using dde_test::BusDaemonCall;

// The tests below share this one name on the private bus, so each starts its own server and waits
// for the name before it calls.
const QString kBusName = dde_test::BusName();

// The count takes in the connection that owns the name as well as those waiting for it: two
// servers of one service give 2.
int QueuedOwners() { return BusDaemonCall("ListQueuedOwners", kBusName).arguments().value(0).toStringList().size(); }

// gdbus in a UTF-8 locale of no language: it writes the server's messages in
// the locale's encoding (in C, a '?' for each character beyond ASCII), and
// its own words in the locale's language.
void StartGdbus(QProcess& gdbus, const TempDir& home, const QStringList& arguments) {
  gdbus.setProcessEnvironment(test_env::ForProcess(QString::fromStdString(home.path()), test_env::kPlainLocale));
  gdbus.start(u"gdbus"_qs, arguments);
}

// Runs gdbus on an object of the service (the topic's by default); its
// standard output.
std::string Gdbus(const QStringList& methodAndArguments, const QString& path = u"/org/quotio/dde/dde"_qs) {
  // Declared before the process so that it is destroyed after it: gdbus has its home folder for as
  // long as it runs.
  const TempDir home;
  QProcess gdbus;
  // The fixed arguments end in --method, so the caller's list must begin with the method's full
  // name, followed by its arguments in gdbus's text form.
  StartGdbus(
      gdbus, home,
      QStringList{u"call"_qs, u"--session"_qs, u"--dest"_qs, kBusName, u"--object-path"_qs, path, u"--method"_qs} +
          methodAndArguments);
  gdbus.waitForFinished(10000);
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The caller
  // still gets the output and compares it.
  EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
  return gdbus.readAllStandardOutput().toStdString();
}

// Each call is a gdbus process with a bus connection of its own, gone before the next call. The
// poked text and the result of the macro therefore have to stay in the server between calls:
// 1/2+1/3 is poked, calc turns it into 5/6, and Request reads that.
TEST(DdeProgram, GdbusDrivesTheDocumentedExchange) {
  Server server;
  ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000));
  EXPECT_EQ(Gdbus({u"org.quotio.Dde.Server.WildConnect"_qs, u""_qs, u"dde"_qs}, u"/org/quotio/dde"_qs),
            "([('quotio', 'DDE')],)\n");
  // The number of the new conversation is not fixed, so only the start of the output is compared:
  // find gives 0 when the text stands at the very beginning.
  EXPECT_EQ(Gdbus({u"org.quotio.Dde.Conversation.Connect"_qs}).find("(uint32 "), 0u);
  // b'...' is GVariant's byte string, which gdbus sends with a zero byte at its end. On output it
  // drops that byte and writes control characters as escapes, hence the doubled backslashes in the
  // expected Request answer.
  EXPECT_EQ(Gdbus({u"org.quotio.Dde.Conversation.Poke"_qs, u"0"_qs, u"QTIO"_qs, u"1"_qs, u"b'1/2+1/3'"_qs}), "()\n");
  EXPECT_EQ(Gdbus({u"org.quotio.Dde.Conversation.Execute"_qs, u"0"_qs, u"b'calc'"_qs}), "()\n");
  EXPECT_EQ(Gdbus({u"org.quotio.Dde.Conversation.Request"_qs, u"0"_qs, u"QTIO"_qs, u"1"_qs}), "(b'5/6\\r\\n',)\n");
}

TEST(DdeProgram, GdbusEvaluatesInUtf8) {
  Server server;
  ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000));
  const QString path = u"/org/quotio/calculator"_qs, method = u"org.quotio.Calculator.Evaluate"_qs;
  EXPECT_EQ(Gdbus({method, u"calc"_qs, u"1/2+1/3"_qs}, path), "('5/6',)\n");
  EXPECT_EQ(Gdbus({method, u"tai"_qs, u"7/2"_qs}, path), "('3+1/2',)\n");

  // Not through Gdbus(), which expects exit code 0 and returns standard output alone: this call
  // has to fail, and its message comes on standard error.
  const TempDir home;
  QProcess gdbus;
  StartGdbus(gdbus, home,
             {u"call"_qs, u"--session"_qs, u"--dest"_qs, kBusName, u"--object-path"_qs, path, u"--method"_qs, method,
              u"calc"_qs, u""_qs});
  ASSERT_TRUE(gdbus.waitForFinished(10000));
  EXPECT_NE(gdbus.exitCode(), 0);
  // After gdbus's own "Error: ", which is in the test's language.
  const QString error = QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
  EXPECT_TRUE(error.endsWith(u" GDBus.Error:org.quotio.Calculator.Error.Evaluation: 数字がない"_qs))
      << error.toStdString();
}

TEST(DdeProgram, InterfaceIsAsDocumented) {
  Server server;
  ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000));
  QFile file(QStringLiteral(QUOTIO_TEST_DATA "/../../docs/dde-interface.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString documented = QString::fromUtf8(file.readAll());
  // The lazy .*? stops at the first closing tag, so each interface is a match of its own. A greedy
  // one would run from the first interface to the end of the last.
  const QRegularExpression interface(u"<interface name=\"(org\\.quotio[^\"]*)\">.*?</interface>"_qs,
                                     QRegularExpression::DotMatchesEverythingOption);
  // Each interface at its object, by the names the code uses: these must be
  // the documented ones.
  const std::map<QString, QString> pathOf = {
      {QString::fromLatin1(dde::kServerInterface), QString::fromLatin1(dde::kServerPath)},
      {QString::fromLatin1(dde::kConversationInterface), dde_test::TopicPath()},
      {QString::fromLatin1(calculator::kCalculatorInterface), QString::fromLatin1(calculator::kCalculatorPath)}};
  int found = 0;
  for (const auto& match : interface.globalMatch(documented)) {
    ++found;
    const QString name = match.captured(1);
    const auto path = pathOf.find(name);
    ASSERT_NE(path, pathOf.end()) << name.toStdString() << " is not an interface the code names";
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, path->second,
                                                       u"org.freedesktop.DBus.Introspectable"_qs, u"Introspect"_qs);
    const QString live = dde::CallAndWait(QDBusConnection::sessionBus(), call, 5000).arguments().value(0).toString();
    // Indentation aside, the documented interface is the one served.
    const auto squeeze = [](QString xml) { return xml.replace(QRegularExpression(u"\\s+"_qs), u" "_qs); };
    // Contained, not equal: the live answer describes the whole object, with other interfaces
    // beside the documented one.
    EXPECT_TRUE(squeeze(live).contains(squeeze(match.captured(0)))) << name.toStdString() << "\n" << live.toStdString();
    // And it is the object's only interface of the service's own.
    EXPECT_EQ(live.count(u"<interface name=\"org.quotio."_qs), 1) << live.toStdString();
  }
  // Without this count a document in which the pattern finds nothing would pass, since the loop
  // would check nothing.
  EXPECT_EQ(found, 3);
}

TEST(DdeProgram, SecondServerTakesOverWhenTheFirstEnds) {
  auto first = std::make_unique<Server>();
  ASSERT_TRUE(dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000));
  Server second;
  // The first server may end only once the second is in the queue; otherwise the name could fall
  // free with nobody to take it over.
  ASSERT_TRUE(QTest::qWaitFor([] { return QueuedOwners() == 2; }, 20000)) << "the second queues for the name";

  TDdeClientConv client;
  TDdeClientItem value(&client);
  // A path with no program, so the client cannot start a server itself and the later answer has to
  // come from the second one.
  client.setServiceApplication(u"/nonexistent/quotio"_qs);
  client.setNames("quotio", "DDE");
  ASSERT_TRUE(client.openConversation());
  value.setDdeItem("QTIO");
  client.pokeText("QTIO", "1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return value.Text() == "1  "; }, 5000));

  // Set up before the first server ends, so the signal is counted even if it comes during reset().
  // wait() sees only a further signal, which is why the count is looked at first.
  QSignalSpy disconnected(&client, &TDdeClientConv::disconnected);
  first.reset();
  ASSERT_TRUE(disconnected.count() == 1 || disconnected.wait(5000));
  ASSERT_TRUE(client.openConversation()) << "the second server answers now";
  EXPECT_EQ(value.Text(), "  ") << "a fresh item, not the first server's";
  client.pokeText("QTIO", "1/2+1/3");
  client.runMacro("calc", false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return value.Text() == "5/6  "; }, 5000)) << value.Text();
}

TEST(DdeProgram, ClientStartsTheProgramWhenNoServerAnswers) {
  TempDir dir;
  CopyQuotio(dir / "quotio");
  qputenv("QT_QPA_PLATFORM", "offscreen");  // for the started program, which inherits it
  TDdeClientConv client;
  TDdeClientItem value(&client);
  value.setDdeItem("QTIO");
  client.setServiceApplication(QString::fromStdString(dir / "quotio"));
  client.setNames("QUOTIO", "DDE");
  const bool opened = client.openConversation();
  const QDBusMessage pid = BusDaemonCall("GetConnectionUnixProcessID", kBusName);
  ASSERT_TRUE(opened);
  EXPECT_EQ(value.Text(), "  ");
  // Must stop the test on an error reply: its text would convert to process id 0, and kill with 0
  // signals the test's own process group.
  ASSERT_EQ(pid.type(), QDBusMessage::ReplyMessage);
  kill(static_cast<pid_t>(pid.arguments().value(0).toUInt()), SIGTERM);
  QSignalSpy disconnected(&client, &TDdeClientConv::disconnected);
  EXPECT_TRUE(disconnected.wait(10000));
}

TEST(DdeProgram, WithoutABusTheProgramWorksAndSaysSoOnce) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "1/2+1/3\n");
  QProcessEnvironment env = ProgramEnvironment(dir);
  // Nothing creates this socket in the fresh folder, so connecting to the bus fails.
  env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, QString::fromStdString("unix:path=" + dir / "no-bus"));
  Server server({QString::fromStdString(dir / "in.txt"), QString::fromStdString(dir / "out.txt")}, env);
  QDeadlineTimer deadline(60000);
  while (ReadBytes(dir / "out.txt").empty() && !deadline.hasExpired()) QTest::qWait(50);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "1/2+1/3 = 5/6\r\n");
  EXPECT_EQ(server.process.state(), QProcess::Running);
  // Ended before its errors are read, so that the count of 1 covers the whole run and not just its
  // beginning.
  server.process.terminate();
  server.process.waitForFinished(5000);
  const QString errors = QString::fromLocal8Bit(server.process.readAllStandardError());
  // In the test's Japanese.
  EXPECT_EQ(errors.count(u"評価サービスは動いていません"_qs), 1) << errors.toStdString();
}

}  // namespace
#endif
