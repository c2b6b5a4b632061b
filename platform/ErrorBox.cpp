#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "Cp932.h"
#include "Messages.h"
#include "Translated.h"

namespace {

void ShowModalBox(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, TrMessage(caption), TrMessage(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a message is never markup
  box.exec();
}

ErrorBoxPresenter& Presenter() {
  static ErrorBoxPresenter presenter;
  return presenter;
}

std::string& Caption() {
  static std::string caption(msg::kAppTitle);
  return caption;
}

}  // namespace

void ShowErrorBox(std::string_view message) {
  const std::string text = ErrorBoxText(message);
  if (Presenter()) Presenter()(Caption(), text);
  else ShowModalBox(Caption(), text);
}

void SetErrorBoxCaption(std::string caption) { Caption() = std::move(caption); }

void WriteErrorBoxToStandardError(const std::string&, const std::string& text) {
  // In the user's language: the translation, or the message's own CP932.
  const QString translated = TrMessage(text);
  WriteToStandardError(ToCp932(translated));
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
  return std::exchange(Presenter(), std::move(presenter));
}

void ShowCurrentException() noexcept {
  try {
    ShowErrorBox(CurrentExceptionMessage());
  } catch (...) {
    // The box itself failed (out of memory, say): nothing is left to tell.
  }
}
