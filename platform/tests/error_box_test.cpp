// The default exception handler: the text of the box, what RunHandler
// catches, and the real modal box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <stdexcept>

#include "Cp932.h"
#include "ErrorBox.h"
#include "Exception.h"
#include "Messages.h"

namespace {

// Checks how a caught error becomes a message box. The fixture swaps the presenter for one that
// records caption and text, so the RunHandler tests open no window; the last test goes through
// ShowErrorBox to a real QMessageBox. Presenter and caption are state outside the fixture that
// outlasts a test, so each test that changes one has to put it back.
TEST(ErrorBox, FullStopAfterALastCharacterAboveTheDot) {
  const struct {
    std::string message, text;
  } cases[] = {
      {"", ""},           {"end of stream", "end of stream."},
      {"done.", "done."}, {"a-", "a-"},                                                      // '-' sorts below '.'
      {"(", "("},         {"a/", "a/."},                                                     // '/' sorts above '.'
      {"1", "1."},        {std::string(msg::kNoNumber), std::string(msg::kNoNumber) + "."},  // double-byte: above
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

class ErrorBoxHandler : public testing::Test {
 protected:
  void SetUp() override {
    previous = SetErrorBoxPresenter([this](const std::string& caption, const std::string& text) {
      captions.push_back(caption);
      texts.push_back(text);
    });
  }
  // The recording lambda holds this fixture's address, so it has to be gone before the fixture is
  // destroyed.
  void TearDown() override { SetErrorBoxPresenter(previous); }
  ErrorBoxPresenter previous;
  std::vector<std::string> captions, texts;
};

TEST_F(ErrorBoxHandler, RunHandlerShowsWhateverIsThrownAndGoesOn) {
  RunHandler([] { throw Exception(msg::kParenMismatch); });
  RunHandler([] { throw std::runtime_error("disk on fire"); });
  RunHandler([] { throw 42; });
  bool ran = false;
  RunHandler([&] { ran = true; });
  EXPECT_TRUE(ran);
  // Three throwing handlers give three boxes, and the one that returns normally adds none. The
  // assertion is fatal because the indexing below needs all three entries.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(FromCp932(texts[0]).toStdString(), "カッコがあってない.");
  EXPECT_EQ(texts[1], "disk on fire.");
  EXPECT_EQ(FromCp932(texts[2]).toStdString(), "不明なエラーが起こりました.");
  for (const auto& caption : captions) EXPECT_EQ(caption, msg::kAppTitle);
}

// A program of its own (linkprobe) shows its own name above the same box.
TEST_F(ErrorBoxHandler, AProgramMaySetItsOwnCaption) {
  SetErrorBoxCaption("linkprobe");
  RunHandler([] { throw std::runtime_error("no server"); });
  // The caption stays set after a handler ends; without this line later tests would see
  // "linkprobe".
  SetErrorBoxCaption(std::string(msg::kAppTitle));
  RunHandler([] { throw std::runtime_error("no server"); });
  EXPECT_EQ(captions, (std::vector<std::string>{"linkprobe", std::string(msg::kAppTitle)}));
  EXPECT_EQ(texts, (std::vector<std::string>{"no server.", "no server."}));
}

TEST_F(ErrorBoxHandler, AFailingPresenterIsSwallowed) {
  // This replaces the recording presenter; TearDown still restores the one saved in SetUp.
  SetErrorBoxPresenter([](const std::string&, const std::string&) { throw std::bad_alloc(); });
  RunHandler([] { throw Exception("x"); });  // must not terminate
  SUCCEED();
}

// The real box: modal, critical icon, the application title as caption.
TEST(ErrorBox, ModalBoxShowsTitleTextAndIcon) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Queued before the box opens, because ShowErrorBox blocks until the box is closed. The box's
  // own event loop fires the timer, which copies the values out and then accepts the box to let
  // the call return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  ShowErrorBox(msg::kClipboardOpen);
  EXPECT_EQ(title.toStdString(), "クオティオ");
  EXPECT_EQ(text.toStdString(), "クリップボードを開くことができません.");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

}  // namespace
