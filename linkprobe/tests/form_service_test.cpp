// The window against the real quotio on the test's private bus: starting it
// when no server answers, writing and the three macros, the refused item, and
// a server that ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "DdeData.h"

#include "form_support.h"
#include "test_environment.h"

namespace {

// Types `text` into `edit` key by key, as a keyboard or input method delivers
// characters that have no key of their own.
void Type(QWidget* edit, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

// quotio placed beside the program, not yet running: creating the window
// starts it.
class ConnectedForm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ServerOnBus()) << "a server from an earlier test is still on the bus";
    dir.placeServer();
    form = std::make_unique<TForm1>(dir.programFile());
  }
  // Waits until Edit1 shows `text`.
  bool Shows(const QString& text) {
    return WaitFor([&] { return form->Edit1->text() == text; });
  }

  ProbeDir dir;
  std::unique_ptr<TForm1> form;
};

TEST_F(ConnectedForm, CreationStartsQuotioBesideItMinimized) {
  EXPECT_TRUE(form->connected);
  EXPECT_EQ(form->Label1->text(), u"connected"_qs);
  EXPECT_TRUE(StatusFits(*form));
  EXPECT_EQ(form->EdItem->text(), u"QTIO"_qs);
  // The fresh item is one empty line: its line end shows as two blanks.
  EXPECT_TRUE(Shows(u"  "_qs)) << Utf8(form->Edit1->text());
  EXPECT_GT(dir.startedPid(), 0);
  EXPECT_TRUE(dir.startedEnvironment().split('\n').contains("QUOTIO_START_MINIMIZED=1"));
}

TEST_F(ConnectedForm, WriteThenMacroShowsTheResult) {
  ASSERT_TRUE(form->connected);
  // Names changed while connected are not used.
  form->EdService->setText(u"NOSUCH"_qs);
  form->EdTopic->setText(u"nosuch"_qs);
  form->EdItem->setText(u"nosuch"_qs);
  struct Case {
    const char* written;
    QPushButton* button;
    const char* shown;
  };
  const Case kCases[] = {
      {"1/2+1/3", form->BtCalc, "5/6  "},
      {"7/2", form->Bttai, "3+1/2  "},
      {"1/3", form->Btfrac, "0.333333333333333  "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.written);
    form->Edit1->setText(QString::fromUtf8(c.written));
    form->Btpoke->click();
    // The server advises the written text back, its line end as blanks.
    ASSERT_TRUE(Shows(QString::fromUtf8(c.written) + u"  "_qs)) << Utf8(form->Edit1->text());
    c.button->click();
    EXPECT_TRUE(Shows(QString::fromUtf8(c.shown))) << Utf8(form->Edit1->text());
  }
}

TEST_F(ConnectedForm, LongLinesAreWrittenWholeOrRefusedVisibly) {
  ASSERT_TRUE(Shows(u"  "_qs));
  // 40 001 characters, past an edit box's default of 32 767: cut there, the
  // sum would be wrong.
  QString ones = u"1"_qs + QString(u"+1"_qs).repeated(20000);
  form->Edit1->setText(ones);
  form->Btpoke->click();
  ASSERT_TRUE(Shows(ones + u"  "_qs)) << form->Edit1->text().size();
  form->BtCalc->click();
  EXPECT_TRUE(Shows(u"20001  "_qs)) << Utf8(form->Edit1->text().left(40));

  // One byte over the bound once the zero is added: not sent, and said so.
  form->Edit1->setText(QString(static_cast<qsizetype>(kMaxTransactionBytes), u'1'));
  form->Btpoke->click();
  EXPECT_EQ(form->Edit1->text(), u"TOO LONG"_qs);
  form->Edit1->setText(u"1/2"_qs);
  form->BtCalc->click();
  EXPECT_TRUE(Shows(u"20001  "_qs)) << "the item still holds the last written text's result";
}

TEST_F(ConnectedForm, CharactersCp932CannotHoldShowAsWhatIsWritten) {
  ASSERT_TRUE(Shows(u"  "_qs));
  form->Edit1->clear();
  form->Edit1->setFocus();
  Type(form->Edit1, u"€5½"_qs);
  EXPECT_EQ(form->Edit1->text(), u"?5?"_qs);
  EXPECT_EQ(form->Edit1->cursorPosition(), 3);
  Type(form->Edit1, u"＋１"_qs);
  EXPECT_EQ(form->Edit1->text(), u"?5?＋１"_qs) << "full-width signs are CP932's own";
  form->Btpoke->click();
  EXPECT_TRUE(Shows(u"?5?＋１  "_qs)) << Utf8(form->Edit1->text());
}

TEST_F(ConnectedForm, CalcBeforeAnythingWasWrittenShowsTheServersMessage) {
  ASSERT_TRUE(Shows(u"  "_qs));
  form->BtCalc->click();
  EXPECT_TRUE(Shows(u"数字がない  "_qs)) << Utf8(form->Edit1->text());
}

TEST_F(ConnectedForm, AfterTheServerEndedExecuteSaysErrorAndWriteNothing) {
  ASSERT_TRUE(form->connected);
  dir.stopServer();
  ASSERT_TRUE(WaitFor([&] { return !form->DdeClientConv1->isOpen(); }));

  form->Edit1->setText(u"1/3"_qs);
  form->Btpoke->click();
  EXPECT_TRUE(form->connected);  // only a connection attempt changes it
  EXPECT_EQ(form->Label1->text(), u"connected"_qs);
  EXPECT_EQ(form->Edit1->text(), u"1/3"_qs);
  // A start happens inside the click (the program is spawned there), and the
  // placed quotio notes its id as its first command: half a second is ample
  // for a shell to write a line, also on a loaded machine.
  EXPECT_FALSE(QTest::qWaitFor([&] { return dir.startedPid() != 0 || ServerOnBus(); }, 500))
      << "writing while connected must not start a server";

  for (QPushButton* button : {form->BtCalc, form->Bttai, form->Btfrac}) {
    SCOPED_TRACE(Utf8(button->objectName()));
    form->Edit1->setText(u"1/3"_qs);
    button->click();
    EXPECT_EQ(form->Edit1->text(), u"ERROR"_qs);
  }
}

// Not connected at creation (nothing to start beside the program). Only 書込み
// connects again, with the command line and names then in the edit boxes.
class UnconnectedAtCreation : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ServerOnBus());
    elsewhere.placeServer();
    ASSERT_EQ(form.Label1->text(), u"not connected"_qs);
    form.Edit2->setText(u"\""_qs + elsewhere.file(u"quotio"_qs) + u'"');
  }
  ProbeDir empty;
  ProbeDir elsewhere;
  TForm1 form{empty.programFile()};
};

TEST_F(UnconnectedAtCreation, WriteConnectsAndWritesWhatWasTyped) {
  form.Edit1->setText(u"1/2+1/3"_qs);
  form.BtCalc->click();
  EXPECT_EQ(form.Edit1->text(), u"NOT CONNECTED"_qs);
  EXPECT_EQ(elsewhere.startedPid(), 0) << "an execute button must not connect";

  form.Edit1->setText(u"1/2+1/3"_qs);
  form.Btpoke->click();
  EXPECT_GT(elsewhere.startedPid(), 0);
  EXPECT_TRUE(form.connected);
  EXPECT_EQ(form.Label1->text(), u"connected"_qs);
  EXPECT_EQ(form.DdeClientConv1->ServiceApplication(), form.Edit2->text());
  // The item's value arriving on connection must not take the place of the
  // typed text before it is written.
  EXPECT_TRUE(WaitFor([&] { return form.Edit1->text() == u"1/2+1/3  "_qs; })) << Utf8(form.Edit1->text());
  form.BtCalc->click();
  EXPECT_TRUE(WaitFor([&] { return form.Edit1->text() == u"5/6  "_qs; })) << Utf8(form.Edit1->text());
}

TEST_F(UnconnectedAtCreation, RefusedItemEmptiesItsNameAndTheValue) {
  form.EdItem->setText(u"qtio"_qs);  // items match exactly: the server refuses this one
  form.Edit1->setText(u"1/3"_qs);
  form.Btpoke->click();
  EXPECT_TRUE(form.connected);
  EXPECT_EQ(form.Label1->text(), u"connected"_qs);
  EXPECT_EQ(form.EdItem->text(), QString());
  EXPECT_EQ(form.Edit1->text(), QString());
  // A value would come as an advise, which a server sends before it answers
  // the write the click waited for; 200 ms more lets any that was on its way
  // through the window's event loop arrive.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !form.Edit1->text().isEmpty(); }, 200))
      << "no value arrives for a refused item";
}

// A server that holds the name but answers no one (stopped here with
// SIGSTOP): the window gives up after about 2 s, says so, and starts no
// second calculator, neither at creation nor when 書込み tries again.
TEST(HungServer, CostsTheWindowAboutTwoSecondsAndStartsNoOther) {
  ASSERT_FALSE(ServerOnBus());
  QProcess server;
  server.setProcessEnvironment(test_env::ForProcess(QDir::homePath()));
  server.start(QuotioCopy());
  ASSERT_TRUE(server.waitForStarted());
  ASSERT_TRUE(ServerComesOnBus(10000));
  ::kill(static_cast<pid_t>(server.processId()), SIGSTOP);
  ProbeDir dir;
  dir.placeServer();

  QElapsedTimer timer;
  timer.start();
  {
    TForm1 form(dir.programFile());
    // Bounded at about 2 s; 7 s it was, with a second calculator started.
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_FALSE(form.connected);
    EXPECT_EQ(form.Label1->text(), u"not connected"_qs);
    form.Edit1->setText(u"1/3"_qs);
    form.Btpoke->click();
    EXPECT_EQ(form.Edit1->text(), u"CONNECT ERROR"_qs);
  }
  EXPECT_EQ(dir.startedPids(), QList<qint64>()) << "a program was started while a server held the name";
  ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
  StopServer(server.processId());
}

// The program itself, copied beside a quotio to start, with no server
// running.
class LinkprobeProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ServerOnBus());
    dir.placeServer();
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(LINKPROBE_EXE), program));
  }

  ProbeDir dir;
  const QString program = dir.file(u"linkprobe"_qs);
};

// Two linkprobes started together start one calculator between them, and
// both connect to it.
TEST_F(LinkprobeProgram, TwoStartedTogetherStartOneCalculator) {
  QProcess first, second;
  for (QProcess* linkprobe : {&first, &second}) {
    linkprobe->setProcessEnvironment(dir.environment());
    linkprobe->start(program, {});
  }
  ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
  ASSERT_TRUE(ServerComesOnBus(10000));
  // A linkprobe starts a calculator only before it holds a conversation
  // (the start comes first, then the connect): once the server watches both,
  // each has made its choice, and every start it made is on record (the
  // started script's first step).
  const QString server = dde_test::BusDaemonCall("GetNameOwner", kServerBusName).arguments().value(0).toString();
  const auto bothConnected = [&] {
    const QMap<QString, QStringList> rules = dde_test::AllMatchRules();
    for (const QProcess* linkprobe : {&first, &second}) {
      const QStringList connections = dde_test::ConnectionsOf(linkprobe->processId());
      if (std::none_of(connections.begin(), connections.end(),
                       [&](const QString& c) { return dde_test::Watches(rules, server, c); }))
        return false;
    }
    return true;
  };
  ASSERT_FALSE(dde_test::AllMatchRules().isEmpty()) << "the bus keeps no statistics of match rules";
  ASSERT_TRUE(QTest::qWaitFor(bothConnected, 20000)) << "both linkprobes hold a conversation";
  EXPECT_EQ(dir.startedPids().size(), 1);
  for (QProcess* linkprobe : {&first, &second}) {
    EXPECT_EQ(linkprobe->state(), QProcess::Running);
    linkprobe->terminate();
    linkprobe->waitForFinished(5000);
  }
  dir.stopServer();
}

// It starts the quotio from its own directory.
TEST_F(LinkprobeProgram, StartsQuotioFromItsOwnDirectory) {
  QProcess linkprobe;
  linkprobe.setProcessEnvironment(dir.environment());
  linkprobe.setProgram(program);
  linkprobe.start();
  ASSERT_TRUE(linkprobe.waitForStarted());
  EXPECT_TRUE(ServerComesOnBus(10000));
  EXPECT_GT(dir.startedPid(), 0);
  EXPECT_TRUE(dir.startedEnvironment().split('\n').contains("QUOTIO_START_MINIMIZED=1"));
  EXPECT_EQ(linkprobe.state(), QProcess::Running);
  linkprobe.terminate();
  linkprobe.waitForFinished(5000);
}

}  // namespace
