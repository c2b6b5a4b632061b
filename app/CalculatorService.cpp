#include "CalculatorService.h"

#include <QThread>
#include <memory>
#include <utility>

#include "CalculatorAdaptor.h"
#include "Cp932.h"
#include "DdeFlowControl.h"
#include "DdeMacro.h"
#include "DdeServer.h"
#include "DdeServerIo.h"
#include "DdeServerObjects.h"
#include "DdeServiceThread.h"
#include "RaceDetector.h"
#include "Translate.h"
#include "Translated.h"
#include "requests.h"

namespace {

QString Latin1(const char* ascii) { return QString::fromLatin1(ascii); }

// At most kMaxQuotedChars of what a caller sent, for an error message.
QString Quoted(const QString& text) {
  if (text.size() <= calculator::kMaxQuotedChars) return text;
  qsizetype cut = calculator::kMaxQuotedChars;
  if (text[cut - 1].isHighSurrogate()) --cut;
  return text.left(cut) + u"…"_qs;
}

// The first character of `text` that does not come back the same from
// CP932, as "U+20AC at character 2" (counting from 1); empty when all do.
QString FirstUnmappable(const QString& text, const QString& held) {
  qsizetype i = 0;
  while (i < text.size() && i < held.size() && text[i] == held[i]) ++i;
  if (i >= text.size()) return {};
  const char32_t code = text[i].isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                                                         : text[i].unicode();
  const QString hex = QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, u'0');
  return QString::fromStdString(i18n::Format("U+%s at character %s", {hex.toStdString(), std::to_string(i + 1)}));
}

bool TooLong(const QString& expression) {
  // Every UTF-16 unit is at least one byte of UTF-8: the count settles most.
  return expression.size() > calculator::kMaxExpressionBytes ||
         (expression.size() * 3 > calculator::kMaxExpressionBytes &&
          expression.toUtf8().size() > calculator::kMaxExpressionBytes);
}

// The reason an expression over the bound is refused with (TooLong).
QString TooLongText() { return Tr(u"the expression is over 1 MiB"_qs); }

}  // namespace

namespace calculator {

BusObject::BusObject(std::function<void(const QDBusMessage&, const QString&, const QString&)> take)
    : take_(std::move(take)) {
  new CalculatorAdaptor(this);  // a child: it goes with the object to the service's thread
}

bool BusObject::event(QEvent* event) {
  // QtDBus hands every call over from its own thread as an event to this
  // object; what the service set up before it went on the bus comes first.
  race_detector::Acquire(this);
  return QObject::event(event);
}

QString BusObject::Evaluate(const QString& form, const QString& expression) {
  setDelayedReply(true);
  take_(message(), form, expression);
  return {};
}

}  // namespace calculator

TCalculatorService::TCalculatorService(TDdeServer& server) : bus_(server.Bus()) {
  if (!server.IsOn()) return;
  flows_ = &server.Flows();
  const dde::ServiceThread& thread = server.Thread();
  thread_ = &thread;
  pool_ = std::make_unique<TFairWorkPool>(
      calculator::kWorkers,
      TFairWorkPool::Bounds{calculator::kMaxCallsPerClient, calculator::kWorkers - 1, calculator::kMaxQueuedCalls,
                            calculator::kMaxQueuedBytes},
      calculator::kWorkerNiceness, [this](const std::string& client, std::size_t inFlight) {
        ReleaseRefusals(QString::fromStdString(client), inFlight);
      });
  object_ = new calculator::BusObject([this](const QDBusMessage& call, const QString& form, const QString& expression) {
    Take(call, form, expression);
  });
  // Registered on the thread it was made on, then moved: the registration
  // sets up the adaptor on the thread the object is on at that moment (which
  // the first call would do too), so it is never set up from two threads at
  // once. A call that comes meanwhile waits as an event of the object's, and
  // goes with it to the service's thread.
  race_detector::Release(object_);
  on_ = bus_.registerObject(Latin1(calculator::kCalculatorPath), object_, QDBusConnection::ExportAdaptors);
  if (!on_) {  // the path is served already: nothing would reach this one
    delete object_;
    object_ = nullptr;
    return;
  }
  object_->moveToThread(thread.thread());
  // A call far over the bound gets the answer one just over it gets, from
  // the start of its text alone.
  dde::AnswerOversizedCalls(calculator::kCalculatorPath, [](const dde::OversizedCall& call) {
    if (call.member != "Evaluate" || call.strings.size() != 2 || call.signature != "ss")
      return dde::Refusal{};  // the plain refusal
    QString error, text;
    const auto piece = [&](std::size_t i) { return QString::fromUtf8(call.strings[i].first); };
    if (call.strings[1].second > static_cast<std::size_t>(calculator::kMaxExpressionBytes)) {
      error = Latin1(calculator::kErrorTooLong);
      text = TooLongText();
    } else {
      Evaluate(piece(0), piece(1), error, text);  // a form far too long for any
    }
    return dde::Refusal{error.toStdString(), text.toStdString()};
  });
}

TCalculatorService::~TCalculatorService() {
  if (on_) bus_.unregisterObject(Latin1(calculator::kCalculatorPath));
  if (object_ && object_->thread()->isRunning()) {
    // On its thread, so that no call is being taken in as it goes.
    dde::RunAndWait(thread_->context(), [object = object_] { delete object; });
  } else {
    delete object_;
  }
  pool_.reset();  // before the flow control its answers use
}

void TCalculatorService::Take(const QDBusMessage& call, const QString& form, const QString& expression) {
  if (TooLong(expression)) {
    // Refused at once: a worker's turn is for work.
    Send(call.service(), call.createErrorReply(Latin1(calculator::kErrorTooLong), TooLongText()), 30);
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(expression.size() + form.size()) * sizeof(QChar);
  // The answer goes out once the call no longer counts as in flight: a
  // client that keeps its bound's calls going may call again on each answer.
  auto answer = std::make_shared<std::pair<QDBusMessage, qsizetype>>();
  const TFairWorkPool::Admission admission = pool_->Submit(
      call.service().toStdString(), bytes,
      [call, form, expression, answer] { *answer = Answer(call, form, expression); },
      [this, client = call.service(), answer] { Send(client, answer->first, answer->second); });
  if (admission == TFairWorkPool::Admission::Queued) return;
  if (admission == TFairWorkPool::Admission::ClientBusy) {
    RefuseBusy(call, Tr(u"a client has at most %1 calls in flight"_qs).arg(calculator::kMaxCallsPerClient));
  } else {
    const QString why = Tr(u"too many calls wait; call again later"_qs);
    Send(call.service(), call.createErrorReply(Latin1(calculator::kErrorBusy), why), why.size());
  }
}

void TCalculatorService::RefuseBusy(const QDBusMessage& call, const QString& why) {
  QDBusMessage refusal = call.createErrorReply(Latin1(calculator::kErrorBusy), why);
  {
    const std::lock_guard lock(heldMutex_);
    auto& held = held_[call.service()];
    // With nothing in flight any more, no answer would release it. The pool
    // tells of each answer after counting it, and this lock orders the two.
    if (held.size() < calculator::kMaxHeldRefusalsPerClient && pool_->InFlight(call.service().toStdString()) > 0) {
      // The reply alone is kept, not the call with its expression.
      held.emplace_back(std::move(refusal), why);
      return;
    }
    if (held.empty()) held_.erase(call.service());
  }
  Send(call.service(), refusal, why.size());
}

void TCalculatorService::ReleaseRefusals(const QString& client, std::size_t inFlight) {
  std::deque<std::pair<QDBusMessage, QString>> release;
  {
    const std::lock_guard lock(heldMutex_);
    const auto found = held_.find(client);
    if (found == held_.end()) return;
    if (inFlight == 0) {
      release = std::move(found->second);
      held_.erase(found);
    } else {
      release.push_back(std::move(found->second.front()));
      found->second.pop_front();
      if (found->second.empty()) held_.erase(found);
    }
  }
  for (const auto& [reply, why] : release) Send(client, reply, why.size());
}

std::pair<QDBusMessage, qsizetype> TCalculatorService::Answer(const QDBusMessage& call, const QString& form,
                                                              const QString& expression) {
  QString error, text;
  try {
    Evaluate(form, expression, error, text);
  } catch (...) {  // out of memory: nothing may leave a worker
    error = Latin1(calculator::kErrorEvaluation);
    text = Tr(u"out of memory"_qs);
  }
  return {error.isEmpty() ? call.createReply(text) : call.createErrorReply(error, text), text.size()};
}

void TCalculatorService::Evaluate(const QString& form, const QString& expression, QString& error, QString& text) {
  const std::optional<ResultForm> known = ResultFormNamed(form.toStdString());
  std::string cp932;
  if (!known) {
    error = Latin1(calculator::kErrorUnknownForm);
    text = QString::fromStdString(
        i18n::Format("no form \"%s\": the forms are calc, frac, tai and decimal", {Quoted(form).toStdString()}));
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
}

void TCalculatorService::Send(const QString& client, const QDBusMessage& reply, qsizetype textChars) {
  // What a client leaves unread is bounded as for the conversation's replies:
  // one that has not read its earlier answers gets none. Those sent go in
  // the client's turn, so no client's flood of answers holds another's.
  flows_->Send(client, reply, dde::kMessageOverheadBytes + 3 * textChars);
  // The call's text, up to a mebibyte and more, is freed by now or soon.
  thread_->ReleaseFreedMemorySoon();
}
