#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "Cp932.h"
#include "Exception.h"
#include "Messages.h"

namespace {

QClipboard& Clipboard() {
  QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::clipboard()
                              : nullptr;
  if (!clipboard) throw Exception(msg::kClipboardOpen);
  return *clipboard;
}

}  // namespace

void PutClipboardText(std::string_view cp932) { Clipboard().setText(FromCp932(cp932)); }

void PutClipboardTextAndData(std::string_view cp932, std::string_view format, std::string_view data) {
  QClipboard& clipboard = Clipboard();
  auto* mime = new QMimeData;
  mime->setText(FromCp932(cp932));
  mime->setData(QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size())),
                QByteArray(data.data(), static_cast<qsizetype>(data.size())));
  clipboard.setMimeData(mime);  // the clipboard owns it
}

std::string GetClipboardText(std::size_t limit) {
  const std::string all = ToCp932(Clipboard().text());
  return std::string(Cp932Prefix(all, limit));
}
