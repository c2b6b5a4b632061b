// The server's messages to its clients, handed to the bus library a client
// at a time, so that one client's many answers never stand between another
// client and its one.
//
// Everything the server sends leaves through one socket, to the bus, which
// reads it no faster than it can route it. Handed to the bus library at
// once, the answers of a flood (thousands of calls in flight, each answered
// in a tenth of a millisecond) fill its outgoing queue with megabytes, and a
// well-behaved client's answer, sent behind them, waits for all of them: a
// quarter of a second and more. Here the library's queue is kept short
// (kMaxOutgoingBytes) and what waits beyond it is kept per client: each
// time the library has written some of its queue, the next message goes
// out from the next client in turn. So an answer waits behind the short
// queue and one message of each other client that has some waiting.
//
// The bytes waiting here are those the flow control (DdeFlowControl.h) has
// counted as sent to each client, so they are bounded as before: this
// changes the order in which they go, not how many may wait.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <memory>

namespace dde {

// What the bus library may hold to send before the next client's message is
// handed to it: enough for the socket to stay busy, short enough that a
// message behind it waits a few milliseconds at most.
inline constexpr long kMaxOutgoingBytes = 32 << 10;

class SendQueue {
 public:
  // Sends on `bus`; when its socket is not watched by ServeBusConnectionIo
  // (no connection), messages are simply handed to QtDBus. `emptied`, if
  // given, runs on QtDBus's thread each time the last waiting message has
  // been handed over (the memory of a flood's answers is free then); it
  // must not throw.
  explicit SendQueue(QDBusConnection bus, std::function<void()> emptied = {});
  // What still waits is dropped.
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  // Sends `message` to `client` in the client's turn, after the client's
  // earlier messages. From any thread.
  void Send(const QString& client, const QDBusMessage& message);
  // Runs `then` on QtDBus's thread once everything queued for `client`
  // before it has been handed to the bus library (at once, on the caller's
  // thread, when nothing is queued ever). From any thread; `then` must not
  // throw.
  void AfterQueued(const QString& client, std::function<void()> then);
  // The client has left: what waits for it is dropped.
  void Forget(const QString& client);

  // The queue itself, shared with the functions QtDBus's thread runs, which
  // may outlive this object by a moment.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dde
