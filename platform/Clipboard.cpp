#include "Clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

#include "Cp932.h"
#include "Cp932Text.h"
#include "Exception.h"
#include "Messages.h"

namespace {

// A request to the clipboard's owner that took this long timed out: an
// owner that answers does so in milliseconds, and an empty clipboard has no
// owner to ask. The X11 platform gives up on an owner after 5 seconds.
constexpr qint64 kNoAnswerMs = 2500;

QClipboard& Clipboard() {
  QClipboard* clipboard =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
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

std::string GetClipboardText(std::size_t limit, ClipboardMode mode) {
  const auto qtMode = mode == ClipboardMode::Selection ? QClipboard::Selection : QClipboard::Clipboard;
  QClipboard& clipboard = Clipboard();
  QElapsedTimer asked;
  asked.start();
  const QMimeData* data = clipboard.mimeData(qtMode);
  // formats() once: each of hasText(), hasFormat() and the like asks the
  // owner afresh while it has not answered, one timeout each.
  const QStringList formats = data ? data->formats() : QStringList();
  const bool hasText = std::any_of(formats.begin(), formats.end(), [](const QString& format) {
    return format.startsWith(u"text/plain"_qs) || format == u"text/uri-list"_qs;  // as QMimeData::text() reads
  });
  const QString text = hasText ? data->text() : QString();
  if (text.isEmpty() && asked.elapsed() >= kNoAnswerMs) throw Exception(msg::kClipboardOpen);
  const std::string all = ToCp932(text);
  return std::string(Cp932Prefix(all, limit));
}
