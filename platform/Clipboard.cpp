#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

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

std::string GetClipboardText(std::size_t limit) {
  const std::string all = ToCp932(Clipboard().text());
  return std::string(Cp932Prefix(all, limit));
}
