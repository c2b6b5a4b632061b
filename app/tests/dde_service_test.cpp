// The evaluation service of the calculator window, in process: the window's
// conversation "DDE" and item "QTIO" served on the test program's private
// bus, driven by the client components and by raw calls on connections of
// their own.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <memory>
#include <string>

#include "DdeClient.h"
#include "DdeData.h"
#include "DdeServer.h"
#include "DdeWait.h"
#include "Messages.h"
#include "dde_test_client.h"
#include "window_support.h"

namespace {

using namespace std::string_literals;

using dde_test::Bytes;
using dde_test::ClientBus;
using dde_test::Raw;

// Poke and Execute send a text with the closing zero added and return true only for a normal
// reply, so a refused call shows as false. The service and the window live in this process, so the
// tests send over a client connection and then read the window's QTIO directly. The fixture gives
// each test a new server and window, and so an item that no other test has written.
bool Poke(const QDBusConnection& bus, const std::string& text) {
  return Raw(bus, "Poke", {0u, u"QTIO"_qs, 1u, Bytes(text + '\0')}).type() == QDBusMessage::ReplyMessage;
}
bool Execute(const QDBusConnection& bus, const std::string& macro) {
  return Raw(bus, "Execute", {0u, Bytes(macro + '\0')}).type() == QDBusMessage::ReplyMessage;
}

// The window with the program's server instance "quotio" registered first,
// as the program does.
class DdeServiceTest : public WindowTest {
 protected:
  void SetUp() override {
    // A failure in the next line returns before the window is made, and gtest then skips the
    // test's body.
    server = std::make_unique<TDdeServer>("quotio");
    ASSERT_TRUE(server->IsOn()) << server->OffReason();
    WindowTest::SetUp();
  }
  void TearDown() override {
    // The reverse of SetUp: the window goes while the server it was made under still exists.
    WindowTest::TearDown();
    server.reset();
  }
  std::unique_ptr<TDdeServer> server;
};

TEST_F(DdeServiceTest, MacrosEvaluateTheItem) {
  const ClientBus client(u"c"_qs);
  struct Case {
    std::string poked, macro, item;
  };
  // Macro names must match exactly: "CALC" or "calc " leaves the poked text as it was. The reply
  // does not tell the client so, because these are acknowledged as well.
  const Case cases[] = {
      {"1/2+1/3", "calc", "5/6"},
      {"1/3", "frac", "0.333333333333333"},
      {"7/2", "tai", "3+1/2"},
      {"1+1\r\n2+2", "calc", "2"},              // only the first line takes part
      {"1/2+1/3", "calc\nfrac\r\ntai", "5/6"},  // further lines of the macro are ignored
      {"1/2+1/3", "CALC", "1/2+1/3"},
      {"1/2+1/3", "calc ", "1/2+1/3"},
      {"1/2+1/3", "", "1/2+1/3"},
      {"1/0", "calc", std::string(msg::kZeroDenominator)},
  };
  // A poke replaces the whole item, so the cases can share one window without affecting each
  // other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.poked + " / " + c.macro);
    ASSERT_TRUE(Poke(client.bus, c.poked));
    ASSERT_TRUE(Execute(client.bus, c.macro)) << "every macro is acknowledged";
    EXPECT_EQ(window->QTIO->Text(), c.item);
  }
  EXPECT_EQ(window->QTIO->Lines().size(), 1u);

  ASSERT_TRUE(Poke(client.bus, "6/8"));
  ASSERT_TRUE(Execute(client.bus, "calc"));
  // The second run reads the first one's result: 6/8 became 3/4, and 3/4 is already in lowest
  // terms.
  ASSERT_TRUE(Execute(client.bus, "calc"));
  EXPECT_EQ(window->QTIO->Text(), "3/4") << "calc twice gives the first result again";
}

TEST_F(DdeServiceTest, FreshItemEvaluatesToNoNumber) {
  // A fresh item is one empty line, not a list without lines.
  EXPECT_EQ(window->QTIO->Lines(), std::vector<std::string>{""});
  const ClientBus client(u"c"_qs);
  ASSERT_TRUE(Execute(client.bus, "calc"));
  EXPECT_EQ(window->QTIO->Text(), msg::kNoNumber);
}

TEST_F(DdeServiceTest, AdvisedClientsReceiveTheResult) {
  const ClientBus bus(u"c"_qs);
  TDdeClientConv client(nullptr, bus.bus);
  TDdeClientItem value(&client);
  // The names match without regard to case; the service itself is "quotio" with the topic "DDE".
  client.setNames("QUOTIO", "dde");
  ASSERT_TRUE(client.openConversation());
  value.setDdeItem("QTIO");
  EXPECT_EQ(value.Text(), "  ");

  // Created after the first text has arrived, so the count covers only the poke and the macro's
  // result.
  QSignalSpy changed(&value, &TDdeClientItem::changed);
  client.pokeText("QTIO", "1/2+1/3");
  client.runMacro("calc", false);
  // Both changes are advised; by the time a warm loop's request is
  // answered the item may already hold the result.
  EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2 && value.Text() == "5/6  "; }, 2000))
      << changed.count() << " " << value.Text();
  // A raw request shows the bytes as sent, with CR, LF and the closing zero. The s suffix keeps
  // that zero in the expected string, where a plain literal would end before it.
  const QDBusMessage data = Raw(bus.bus, "Request", {0u, u"QTIO"_qs, 1u});
  EXPECT_EQ(data.arguments().value(0).toByteArray(), Bytes("5/6\r\n\0"s));
}

TEST_F(DdeServiceTest, ServiceLeavesTheWindowAlone) {
  evaluate(u"1/4+1/4"_qs);
  // The failure after a good result leaves the window with a history, a value and a raised error
  // flag, so a change to any of them would show.
  evaluate(u"1/0"_qs);
  const auto line = lineText();
  const auto hist = history();
  const auto shown = formula();
  const TLoRational value = window->value;

  const ClientBus client(u"c"_qs);
  ASSERT_TRUE(Poke(client.bus, "2/3"));
  ASSERT_TRUE(Execute(client.bus, "tai"));
  EXPECT_EQ(lineText(), line);
  EXPECT_EQ(history(), hist);
  EXPECT_EQ(formula(), shown);
  // The service's own evaluation succeeded, yet it must not clear the error the user still sees.
  EXPECT_TRUE(window->errorFlag);
  EXPECT_EQ(window->value.ToText(), value.ToText());
}

TEST_F(DdeServiceTest, OversizePokeIsRefusedWhileAnotherClientWorks) {
  const ClientBus greedy(u"greedy"_qs), steady(u"steady"_qs);
  ASSERT_TRUE(Poke(steady.bus, "1/2"));
  // The helper's closing zero makes this one byte more than the limit.
  EXPECT_FALSE(Poke(greedy.bus, std::string(kMaxTransactionBytes, '9'))) << "1 MiB and its zero";
  // The first line is a valid "calc", so size is the only reason to refuse it.
  EXPECT_FALSE(Execute(greedy.bus, "calc" + std::string(kMaxTransactionBytes, '\n')));
  ASSERT_TRUE(Execute(steady.bus, "tai"));
  // 1/2 has no whole part, so "tai" leaves it as it is; a 9 here would mean that the greedy
  // client's text had got in.
  EXPECT_EQ(window->QTIO->Text(), "1/2");
}

TEST_F(DdeServiceTest, ServiceAnswersWhileAnErrorBoxIsUp) {
  // The real modal box this time.
  ErrorBoxPresenter recorder = SetErrorBoxPresenter({});
  const ClientBus client(u"c"_qs);
  bool answered = false;
  // ShowErrorBox does not return while the box is open, so the calls are queued beforehand and run
  // from the box's own event loop.
  QTimer::singleShot(0, [&] {
    answered = Poke(client.bus, "1/2+1/3") && Execute(client.bus, "calc");
    // Closed whether or not the calls succeeded, since the test would otherwise hang in
    // ShowErrorBox.
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  ShowErrorBox("box");
  // Put back before the checks, so that later tests get the recording presenter again.
  SetErrorBoxPresenter(recorder);
  EXPECT_TRUE(answered);
  EXPECT_EQ(window->QTIO->Text(), "5/6");
}

TEST_F(DdeServiceTest, AcWithDdeCopiesTheLink) {
  window->QTIO->SetText("5/6");
  line()->setText(u"DDE"_qs);
  window->ac->click();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), u"5/6"_qs);
  // The link is the service, the topic and the item, each ended by a zero byte.
  EXPECT_EQ(data->data(u"Link"_qs), Bytes("quotio\0DDE\0QTIO\0"s));
  EXPECT_EQ(lineText(), "0") << "AC still clears the line";

  line()->setText(u"dde"_qs);
  // Without this, the link copied by the first half would still be there and fail the last check.
  QGuiApplication::clipboard()->clear();
  window->ac->click();
  const QMimeData* after = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(!after || !after->hasFormat(u"Link"_qs)) << "only the exact line DDE";
}

}  // namespace
