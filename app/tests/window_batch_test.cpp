// The batch mode at the window's first show: its results, and an input or
// output error shown in the error box before the window works as usual.
#include <QFile>

#include "CommandLine.h"
#include "Messages.h"
#include "window_support.h"

namespace {

// Keeps a fresh directory and an error box recorder for each test; the recorder is a member, so it
// exists before show() opens a window.
class FirstShowTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallFontSubstitutions();
    ASSERT_TRUE(dir.isValid());
  }
  // The parameters are set through a free function and outlast the window, so they are emptied for
  // the next test.
  void TearDown() override { SetCommandLineParameters({}); }

  // Sets the parameters before the window exists, because its first show runs them.
  std::unique_ptr<Tfquotio> show(std::vector<std::string> parameters) {
    SetCommandLineParameters(std::move(parameters));
    auto window = std::make_unique<Tfquotio>(dir.filePath("quotio.ini"));
    window->show();
    // EXPECT, as ASSERT's bare return does not compile in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  ErrorBoxRecorder boxes;
};

TEST_F(FirstShowTest, InputErrorIsShownAndTheWindowWorks) {
  // Nothing creates missing.txt in the fresh directory, so reading the input fails, and out.txt
  // must not appear either.
  auto window = show({path("missing.txt"), path("out.txt")});
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(Utf8(boxes.texts[0]), Utf8(msg::kIoFileNotFound) + ".");
  EXPECT_FALSE(QFile::exists(dir.filePath("out.txt")));
  EXPECT_TRUE(window->isVisible());
  window->hist->setFocus();
  window->hist->lineEdit()->setText("1/2+1/3");
  QTest::keyClick(window->hist, Qt::Key_Return);
  EXPECT_EQ(window->hist->lineEdit()->text().toStdString(), "5/6");

  window->hide();
  window->show();  // later shows run nothing
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// An operand that is no file but an expression: the box suggests -e.
TEST_F(FirstShowTest, ForgottenEvalIsSuggestedInTheBox) {
  auto window = show({"1/2+1/3"});
  ASSERT_EQ(boxes.texts.size(), 1u);
  const std::string text = Utf8(boxes.texts[0]);
  EXPECT_TRUE(text.starts_with(Utf8(msg::kIoBadFileName))) << text;
  EXPECT_NE(text.find("\nto evaluate it as an expression, run: quotio -e '1/2+1/3'"), std::string::npos) << text;
}

TEST_F(FirstShowTest, BatchLeavesTheWindowAlone) {
  QFile in(dir.filePath("in.txt"));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write("1/2+1/3\r\n");
  // Closing flushes the buffered line to disk before the window's first show reads it.
  in.close();
  auto window = show({path("in.txt"), path("out.txt")});
  EXPECT_TRUE(boxes.texts.empty());
  QFile out(dir.filePath("out.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll().toStdString(), "1/2+1/3 = 5/6\r\n");
  // The batch computed 5/6, yet the history, line and value stay as in a window just started.
  EXPECT_EQ(window->hist->count(), 0);
  EXPECT_EQ(window->hist->currentText().toStdString(), "");
  EXPECT_EQ(window->value.ToText(), "0");
  EXPECT_FALSE(window->errorFlag);
}

}  // namespace
