// The service's call for scripts: the object kCalculatorPath with the
// interface org.quotio.Calculator, beside the DDE conversation on the same
// bus connection (and so under the same bus name). Its one method evaluates
// an expression in a form and answers the result: it touches no conversation,
// item, edit line, history or value and keeps nothing between calls, so any
// number of clients may call at once and each gets its own answer. The rules
// on the wire are written down in docs/dde-interface.xml.
//
// The calls are taken in on the service's thread and evaluated on a few
// workers (FairWorkPool.h), the clients in turn, so a long evaluation holds
// neither the window nor the other clients' calls; each client has at most
// kMaxCallsPerClient calls in flight, and beyond that, or when the queue is
// full, gets the error Busy at once. The answers go through the server's
// flow control like every other message the service sends.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "FairWorkPool.h"

class TDdeServer;
namespace dde {
class FlowControl;
class ServiceThread;
}  // namespace dde

namespace calculator {

inline constexpr const char* kCalculatorPath = "/org/quotio/calculator";
inline constexpr const char* kCalculatorInterface = "org.quotio.Calculator";
// The error replies of Evaluate. Evaluation: the expression failed, the
// message is the calculator's (UTF-8). UnknownForm: the form is none of
// calc, frac, tai, decimal. TooLong: the expression is over
// kMaxExpressionBytes. Unmappable: the expression holds a character the
// calculator's code page (CP932) cannot hold, which would otherwise be read
// as "?". Busy: the client has kMaxCallsPerClient calls in flight, or
// kMaxQueuedCalls calls (kMaxQueuedBytes of expressions) wait over all
// clients; nothing was evaluated, the client may call again later.
inline constexpr const char* kErrorEvaluation = "org.quotio.Calculator.Error.Evaluation";
inline constexpr const char* kErrorUnknownForm = "org.quotio.Calculator.Error.UnknownForm";
inline constexpr const char* kErrorTooLong = "org.quotio.Calculator.Error.TooLong";
inline constexpr const char* kErrorUnmappable = "org.quotio.Calculator.Error.Unmappable";
inline constexpr const char* kErrorBusy = "org.quotio.Calculator.Error.Busy";

// The longest expression served, in UTF-8 bytes: the bound of the
// conversation's poke and execute (1 MiB).
inline constexpr qsizetype kMaxExpressionBytes = qsizetype{1} << 20;
inline constexpr std::size_t kMaxCallsPerClient = 4;
inline constexpr std::size_t kMaxQueuedCalls = 1024;
inline constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;
inline constexpr unsigned kWorkers = 2;
// How far below the window's priority the workers run.
inline constexpr int kWorkerNiceness = 5;
// A client's calls refused Busy are answered when one of its calls in
// flight is, up to this many waiting; beyond, at once. So a client that
// calls again as soon as it is refused is paced by its own answers, and
// does not flood the connection everyone's calls come in on.
inline constexpr std::size_t kMaxHeldRefusalsPerClient = 1024;
// An error message quotes at most this many characters of what the caller
// sent.
inline constexpr qsizetype kMaxQuotedChars = 32;

// The object on the bus; it hands every call to its service.
class BusObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quotio.Calculator")
 public:
  explicit BusObject(std::function<void(const QDBusMessage&, const QString&, const QString&)> take)
      : take_(std::move(take)) {}

 public Q_SLOTS:
  // The result of `expression` in `form` (see ResultFormNamed in requests.h),
  // or one of the error replies above, sent once it is evaluated; a failed
  // evaluation changes nothing either.
  QString Evaluate(const QString& form, const QString& expression);

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<void(const QDBusMessage&, const QString&, const QString&)> take_;
};

}  // namespace calculator

class TCalculatorService {
 public:
  // Serves the object on `server`'s bus from now until destruction. When the
  // server is off, or the path is taken, it serves nothing (IsOn() false);
  // nothing throws.
  explicit TCalculatorService(TDdeServer& server);
  // Takes the object off the bus; calls still waiting are dropped.
  ~TCalculatorService();
  TCalculatorService(const TCalculatorService&) = delete;
  TCalculatorService& operator=(const TCalculatorService&) = delete;

  bool IsOn() const { return on_; }

 private:
  // On the service's thread: queues the call for a worker, or answers Busy.
  void Take(const QDBusMessage& call, const QString& form, const QString& expression);
  // On a worker: evaluates `call`; its reply, and the length of the reply's
  // text (sent once the call no longer counts as in flight).
  static std::pair<QDBusMessage, qsizetype> Answer(const QDBusMessage& call, const QString& form,
                                                   const QString& expression);
  // The answer: the result in `text`, or the error's name and message.
  static void Evaluate(const QString& form, const QString& expression, QString& error, QString& text);
  // Sends `reply` to `client` as far as the flow control lets it.
  void Send(const QString& client, const QDBusMessage& reply, qsizetype textChars);
  // Answers `call` Busy: once one of the client's calls in flight is
  // answered (see kMaxHeldRefusalsPerClient).
  void RefuseBusy(const QDBusMessage& call, const QString& why);
  // After a call of `client` is answered, `inFlight` left: its Busy answers
  // waiting go out, one per answer, all once it has nothing more in flight.
  void ReleaseRefusals(const QString& client, std::size_t inFlight);

  QDBusConnection bus_;
  dde::FlowControl* flows_ = nullptr;
  const dde::ServiceThread* thread_ = nullptr;
  bool on_ = false;
  calculator::BusObject* object_ = nullptr;  // on the service's thread
  std::unique_ptr<TFairWorkPool> pool_;
  std::mutex heldMutex_;
  std::map<QString, std::deque<std::pair<QDBusMessage, QString>>> held_;  // call, why
};
