// What the server has sent to clients and they have not yet confirmed
// reading, bounded for each client and across all clients.
//
// The bus holds everything the server sends until the client reads it, so
// a client that never reads makes the bus grow. Replies and signals are
// counted per client, and once kPingAfterBytes of them wait unconfirmed the
// client is pinged (org.freedesktop.DBus.Peer.Ping, which every bus library
// answers when it reads its socket; the bus delivers in order, so the
// answer confirms everything sent before). Sending is refused (the caller
// then sends nothing: a call is dropped without a reply, an advise not
// sent) when it would leave
//   - more than kMaxUnreadBytesPerClient unconfirmed for the client, or
//   - more than kMaxUnreadBytesTotal unconfirmed over all clients, or
//   - the client above its allowance (kUnreadAllowancePerClient) while all
//     clients together hold kSharedUnreadBytes or more.
// So clients that never read cannot make the bus hold more than
// kMaxUnreadBytesTotal of the server's messages, however many they are, and
// a client that reads keeps its allowance, which every answer but a request
// of a long item fits in, while the others have used up the rest. It is
// pinged at half its allowance, so that it has confirmed before it runs out.
//
// A client that reads still runs out when the ping's answer comes late (the
// service's thread is slow to send the ping or to take its answer): what
// Send is refused for a client with a ping out then waits here, in the
// server, until the answer confirms and it fits, and goes out in order. So
// a client that reads every reply gets every reply. What waits is bounded:
// kMaxHeldBytesPerClient for a client, kMaxHeldBytesTotal over all, and
// nothing for a client whose last ping went unanswered for kPingTimeoutMs
// (what waited for it is dropped then) until it answers one. So clients
// that never read can make the server hold at most kMaxHeldBytesTotal, and
// only for a ping's timeout, and the bus no more than before.
//
// What it sends itself (Send) goes out in the client's turn (DdeSendQueue.h),
// and a client's ping after everything counted for it before, so that its
// answer still confirms all of that.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "DdeSendQueue.h"

inline constexpr std::int64_t kPingAfterBytes = 8 << 10;
inline constexpr std::int64_t kUnreadAllowancePerClient = 16 << 10;
inline constexpr std::int64_t kMaxUnreadBytesPerClient = 16 << 20;
inline constexpr std::int64_t kSharedUnreadBytes = 48 << 20;
inline constexpr std::int64_t kMaxUnreadBytesTotal = 64 << 20;
// What may wait in the server for a ping's answer, for a client and over
// all clients.
inline constexpr std::int64_t kMaxHeldBytesPerClient = 16 << 10;
inline constexpr std::int64_t kMaxHeldBytesTotal = 1 << 20;
// How long a ping may go unanswered before it is sent again.
inline constexpr int kPingTimeoutMs = 10000;

namespace dde {

class ServiceThread;

class FlowControl {
 public:
  // Pings go out on `bus`, and are answered, on `thread`.
  FlowControl(QDBusConnection bus, const ServiceThread& thread);
  FlowControl(const FlowControl&) = delete;
  FlowControl& operator=(const FlowControl&) = delete;
  // Sends no more pings: call before the thread stops.
  void Close();

  // Whether Send would send or keep `bytes` for `client` now, counting
  // nothing: a call asks first, so that one that would get no reply is not
  // carried out. Messages for the client from another thread (the
  // calculator's answers, advises) may still take the room before the
  // answer goes; the call is then carried out and gets no reply, as a call
  // over the bounds gets none.
  bool MayTake(const QString& client, std::int64_t bytes) const;
  // Sends `message` of `bytes` to `client` in the client's turn, or keeps it
  // until the client's ping is answered; false when it is dropped. From any
  // thread.
  bool Send(const QString& client, const QDBusMessage& message, std::int64_t bytes);
  // The client has left the bus, which has dropped what it held for it.
  void Forget(const QString& client);
  // Bytes sent and not known to be read, over all clients.
  std::int64_t Unconfirmed() const;

 private:
  struct Waiting {
    QDBusMessage message;
    std::int64_t bytes;
  };
  struct Flow {
    std::int64_t unconfirmed = 0;  // bytes sent and not known to be read
    std::int64_t atPing = 0;       // of those, the ones sent before the ping out
    bool pinging = false;
    bool recent = true;        // sent something since the last look of ForgetIdle
    bool silent = false;       // its last ping went unanswered: nothing waits for it
    std::deque<Waiting> held;  // in order, only while pinging
    std::int64_t heldBytes = 0;
  };
  enum class Verdict { kSend, kHold, kRefuse };
  // Whether `bytes` more for the client stay within the bounds; holding
  // mutex_.
  bool Fits(const Flow& flow, std::int64_t bytes) const;
  Verdict Judge(const Flow& flow, std::int64_t bytes) const;  // holding mutex_
  // Counts `bytes` as sent; whether a ping is due. Holding mutex_.
  bool Count(Flow& flow, std::int64_t bytes);
  // Sends what waits for the client as far as it fits, and pings again
  // while some still waits or the client is behind; drops what waits when
  // nothing can free room for it. Holding mutex_, after an answer.
  void Release(const QString& client, Flow& flow);
  void DropHeld(Flow& flow);         // holding mutex_
  void Ping(const QString& client);  // on the thread
  // Ping, once what waits in the queue for the client has gone.
  void PingAfterQueued(const QString& client);
  void PingAnswered(const QString& client, const QDBusMessage& reply);
  // Forgets the counts of clients sent nothing for a while with no ping
  // out: each was below kPingAfterBytes.
  void ForgetIdle();
  void Drop(std::map<QString, Flow>::iterator flow);  // holding mutex_

  // The thread pings are sent on and memory is released from, until Close.
  struct ThreadUntilClosed {
    std::mutex mutex;
    const ServiceThread* thread = nullptr;
  };

  QDBusConnection bus_;
  const ServiceThread& thread_;
  std::shared_ptr<ThreadUntilClosed> threadUntilClosed_;
  SendQueue queue_;
  mutable std::mutex mutex_;
  std::map<QString, Flow> flows_;
  std::int64_t total_ = 0;
  std::int64_t heldTotal_ = 0;
};

}  // namespace dde
