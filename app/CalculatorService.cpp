#include "CalculatorService.h"

#include <QDBusMessage>

#include "DdeServer.h"
#include "DdeMacro.h"
#include "DdeServerObjects.h"
#include "requests.h"
#include "Cp932.h"
#include "Translate.h"
#include "Translated.h"

namespace {

QString Latin1(const char* ascii) { return QString::fromLatin1(ascii); }

// The first character of `text` that does not come back the same from
// CP932, as "U+20AC at character 2" (counting from 1); empty when all do.
QString FirstUnmappable(const QString& text, const QString& held) {
  qsizetype i = 0;
  while (i < text.size() && i < held.size() && text[i] == held[i]) ++i;
  if (i >= text.size()) return {};
  const char32_t code = text[i].isHighSurrogate() && i + 1 < text.size()
                            ? QChar::surrogateToUcs4(text[i], text[i + 1])
                            : text[i].unicode();
  const QString hex = QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, u'0');
  return QString::fromStdString(
      i18n::Format("U+%s at character %s", {hex.toStdString(), std::to_string(i + 1)}));
}

}  // namespace

TCalculatorService::TCalculatorService(QDBusConnection bus) : bus_(std::move(bus)) {
  on_ = bus_.isConnected() &&
        bus_.registerObject(Latin1(calculator::kCalculatorPath), this, QDBusConnection::ExportAllSlots);
}

TCalculatorService::~TCalculatorService() {
  if (on_) bus_.unregisterObject(Latin1(calculator::kCalculatorPath));
}

QString TCalculatorService::Evaluate(const QString& form, const QString& expression) {
  QString error, text;
  const std::optional<ResultForm> known = ResultFormNamed(form.toStdString());
  std::string cp932;
  if (!known) {
    error = Latin1(calculator::kErrorUnknownForm);
    text = QString::fromStdString(
        i18n::Format("no form \"%s\": the forms are calc, frac, tai and decimal", {form.toStdString()}));
  } else if (expression.size() > calculator::kMaxExpressionBytes ||
             expression.toUtf8().size() > calculator::kMaxExpressionBytes) {
    error = Latin1(calculator::kErrorTooLong);
    text = QString::fromStdString(i18n::Text("the expression is over 1 MiB"));
  } else if (const QString held = FromCp932(cp932 = ToCp932(expression)); held != expression) {
    error = Latin1(calculator::kErrorUnmappable);
    text = QString::fromStdString(i18n::Format("the expression holds a character the calculator cannot read (%s)",
                                               {FirstUnmappable(expression, held).toStdString()}));
  } else {
    std::string result;
    if (EvaluateInForm(cp932, *known, result)) {
      text = FromCp932(result);
    } else {
      error = Latin1(calculator::kErrorEvaluation);
      text = TrMessage(result);  // in the language of the quotio that answers
    }
  }
  // What a client leaves unread is bounded as for the conversation's replies:
  // one that has not read its earlier answers gets none.
  if (TDdeServer* server = TDdeServer::Current();
      server && !server->MaySend(message().service(), dde::kMessageOverheadBytes + 3 * text.size())) {
    setDelayedReply(true);
    return {};
  }
  if (!error.isEmpty()) {
    sendErrorReply(error, text);
    return {};
  }
  return text;
}
