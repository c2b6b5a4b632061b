#include "ErrorBox.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "Cp932.h"
#include "Exception.h"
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

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text += '.';
  return text;
}

void ShowErrorBox(std::string_view message) {
  const std::string text = ErrorBoxText(message);
  if (Presenter())
    Presenter()(Caption(), text);
  else
    ShowModalBox(Caption(), text);
}

void SetErrorBoxCaption(std::string caption) { Caption() = std::move(caption); }

void WriteErrorBoxToStandardError(const std::string&, const std::string& text) {
  QByteArray line = TrMessage(text).toUtf8();
  line += '\n';
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, static_cast<std::size_t>(left));
    if (n <= 0) return;  // nowhere left to tell
    data += n;
    left -= n;
  }
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
  return std::exchange(Presenter(), std::move(presenter));
}

void ShowCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& e) {
      ShowErrorBox(e.message());
    } catch (const std::exception& e) {
      ShowErrorBox(e.what());
    } catch (...) {
      ShowErrorBox(msg::kUnknownError);
    }
  } catch (...) {
    // The box itself failed (out of memory, say): nothing is left to tell.
  }
}
