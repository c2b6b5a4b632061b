// A calculator window for one test: shown and active on the offscreen
// platform, its settings file in a fresh directory, and every error box
// recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "BunDisp.h"
#include "Cp932.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "Quotiol.h"

// CP932 bytes as UTF-8, so that expectations read as the user sees them.
inline std::string Utf8(std::string_view cp932) { return FromCp932(cp932).toStdString(); }

// Records the error boxes shown while it lives (their texts, CP932).
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder()
      : previous_(SetErrorBoxPresenter([this](const std::string& caption, const std::string& text) {
          captions.push_back(caption);
          texts.push_back(text);
        })) {}
  ~ErrorBoxRecorder() { SetErrorBoxPresenter(previous_); }
  ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
  ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

  std::vector<std::string> captions, texts;

 private:
  ErrorBoxPresenter previous_;
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallFontSubstitutions();
    ASSERT_TRUE(dir.isValid());
    window = std::make_unique<Tfquotio>(settingsPath());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->hist->setFocus();
  }
  void TearDown() override { window.reset(); }

  QString settingsPath() const { return dir.filePath("quotio.ini"); }
  QLineEdit* line() const { return window->hist->lineEdit(); }
  // Keys go where the window system sends them: to the combo box, which has
  // the focus and hands them on to its edit line.
  void type(const QString& text) const { QTest::keyClicks(window->hist, text); }
  void enter() const { QTest::keyClick(window->hist, Qt::Key_Return); }
  // Types a text into the empty line and presses Enter.
  void evaluate(const QString& text) const {
    line()->clear();
    type(text);
    enter();
  }
  std::string lineText() const { return line()->text().toStdString(); }
  // The text the formula shows.
  std::string formula() const { return Utf8(window->disp->Text()); }
  std::vector<std::string> history() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(window->hist->count()));
    for (int i = 0; i < window->hist->count(); ++i) entries.push_back(window->hist->itemText(i).toStdString());
    return entries;
  }

  QTemporaryDir dir;
  ErrorBoxRecorder boxes;
  std::unique_ptr<Tfquotio> window;
};
