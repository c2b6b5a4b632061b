/*
 * Rethrows the failure being handled to learn its type, builds the box's text from it and waits
 * until the user closes the box.
 */
#include "DefaultHandler.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace {

QString BoxText(QString message) {
  if (!message.isEmpty() && message.back() > u'.') message += u'.';
  return message;
}

}  // namespace

void ShowCurrentFailure() noexcept {
  try {
    QString message;
    try {
      // With no exception being handled, this ends the program through std::terminate.
      throw;
    } catch (const std::exception& e) {
      message = QString::fromLocal8Bit(e.what());
    } catch (...) {
      message = u"unknown failure"_qs;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), BoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Otherwise a message holding "<b>" could be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  } catch (...) {
    // The box itself failed (out of memory, say): nothing is left to tell.
  }
}
