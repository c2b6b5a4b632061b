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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "BusNames.h"
#include "FairWorkPool.h"

class TDdeServer;
namespace dde {
class FlowControl;
class ServiceThread;
}  // namespace dde

namespace calculator {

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

// The object on the bus at kCalculatorPath, with the interface
// kCalculatorInterface; it hands every call to its service. Its adaptor
// (CalculatorAdaptor, generated from docs/dde-interface.xml) forwards the
// call here, where the call's QDBusContext says who called and lets the
// answer go out later, from a worker.
class BusObject : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  // With its adaptor: register it with QDBusConnection::ExportAdaptors.
  explicit BusObject(std::function<void(const QDBusMessage&, const QString&, const QString&)> take);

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
