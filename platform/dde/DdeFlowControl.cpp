#include "DdeFlowControl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include "DdeServiceThread.h"

namespace dde {

FlowControl::FlowControl(QDBusConnection bus, const ServiceThread& thread)
    : bus_(std::move(bus)),
      thread_(thread),
      threadUntilClosed_(std::make_shared<ThreadUntilClosed>()),
      queue_(bus_, [until = threadUntilClosed_] {
        const std::lock_guard lock(until->mutex);
        if (until->thread) until->thread->ReleaseFreedMemorySoon();
      }) {
  threadUntilClosed_->thread = &thread;
  thread_.Post([this] {
    auto* sweep = new QTimer(thread_.context());
    QObject::connect(sweep, &QTimer::timeout, sweep, [this] { ForgetIdle(); });
    sweep->start(5000);
  });
}

bool FlowControl::Fits(const Flow& flow, std::int64_t bytes) const {
  const std::int64_t after = flow.unconfirmed + bytes;
  return after <= kMaxUnreadBytesPerClient && total_ + bytes <= kMaxUnreadBytesTotal &&
         (after <= kUnreadAllowancePerClient || total_ + bytes <= kSharedUnreadBytes);
}

FlowControl::Verdict FlowControl::Judge(const Flow& flow, std::int64_t bytes) const {
  // Nothing overtakes what waits.
  if (flow.held.empty() && Fits(flow, bytes)) return Verdict::kSend;
  const bool mayWait = flow.pinging && !flow.silent && flow.heldBytes + bytes <= kMaxHeldBytesPerClient &&
                       heldTotal_ + bytes <= kMaxHeldBytesTotal;
  return mayWait ? Verdict::kHold : Verdict::kRefuse;
}

bool FlowControl::Count(Flow& flow, std::int64_t bytes) {
  flow.unconfirmed += bytes;
  total_ += bytes;
  if (flow.pinging || flow.unconfirmed < kPingAfterBytes) return false;
  flow.pinging = true;
  flow.atPing = flow.unconfirmed;
  return true;
}

bool FlowControl::MayTake(const QString& client, std::int64_t bytes) const {
  const std::lock_guard lock(mutex_);
  const auto found = flows_.find(client);
  return Judge(found == flows_.end() ? Flow{} : found->second, bytes) != Verdict::kRefuse;
}

bool FlowControl::Send(const QString& client, const QDBusMessage& message, std::int64_t bytes) {
  // Queued holding the mutex, so that what a client is sent goes out in the
  // order it was counted in, from whichever thread, and its ping after it.
  const std::lock_guard lock(mutex_);
  Flow& flow = flows_[client];
  flow.recent = true;
  switch (Judge(flow, bytes)) {
    case Verdict::kRefuse: return false;
    case Verdict::kHold:
      flow.held.push_back({message, bytes});
      flow.heldBytes += bytes;
      heldTotal_ += bytes;
      return true;
    case Verdict::kSend: break;
  }
  const bool ping = Count(flow, bytes);
  queue_.Send(client, message);
  if (ping) PingAfterQueued(client);
  return true;
}

void FlowControl::PingAfterQueued(const QString& client) {
  // After what was counted so far, of which some may wait in the queue.
  queue_.AfterQueued(client, [this, client, until = threadUntilClosed_] {
    const std::lock_guard lock(until->mutex);
    if (until->thread) until->thread->Post([this, client] { Ping(client); });
  });
}

void FlowControl::Close() {
  const std::lock_guard lock(threadUntilClosed_->mutex);
  threadUntilClosed_->thread = nullptr;
}

void FlowControl::Forget(const QString& client) {
  queue_.Forget(client);
  const std::lock_guard lock(mutex_);
  const auto found = flows_.find(client);
  if (found != flows_.end()) Drop(found);
}

std::int64_t FlowControl::Unconfirmed() const {
  const std::lock_guard lock(mutex_);
  return total_;
}

void FlowControl::DropHeld(Flow& flow) {
  heldTotal_ -= flow.heldBytes;
  flow.heldBytes = 0;
  flow.held.clear();
}

void FlowControl::Drop(std::map<QString, Flow>::iterator flow) {
  total_ -= flow->second.unconfirmed;
  DropHeld(flow->second);
  flows_.erase(flow);
}

void FlowControl::Ping(const QString& client) {
  const QDBusMessage ping =
      QDBusMessage::createMethodCall(client, u"/"_qs, u"org.freedesktop.DBus.Peer"_qs, u"Ping"_qs);
  auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(ping, kPingTimeoutMs), thread_.context());
  QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [this, answer, client] {
    PingAnswered(client, answer->reply());
    answer->deleteLater();
  });
}

void FlowControl::PingAnswered(const QString& client, const QDBusMessage& reply) {
  const std::lock_guard lock(mutex_);
  const auto found = flows_.find(client);
  if (found == flows_.end()) return;
  Flow& flow = found->second;
  // Any answer from the client itself, an error such as UnknownMethod too,
  // shows that it read everything sent before the ping.
  if (reply.service() == client) {
    flow.unconfirmed -= flow.atPing;
    total_ -= flow.atPing;
    flow.silent = false;
  } else if (reply.type() == QDBusMessage::ErrorMessage &&
             reply.errorName() != u"org.freedesktop.DBus.Error.NoReply"_qs &&
             reply.errorName() != u"org.freedesktop.DBus.Error.Timeout"_qs) {
    Drop(found);  // the client has gone
    return;
  } else {
    // Silent for the whole timeout: it does not read, and nothing waits
    // for it any more.
    flow.silent = true;
    DropHeld(flow);
  }
  flow.atPing = 0;
  flow.pinging = false;
  Release(client, flow);
}

void FlowControl::Release(const QString& client, Flow& flow) {
  while (!flow.held.empty()) {
    const Waiting& next = flow.held.front();
    if (!Fits(flow, next.bytes)) break;
    flow.unconfirmed += next.bytes;
    total_ += next.bytes;
    flow.heldBytes -= next.bytes;
    heldTotal_ -= next.bytes;
    queue_.Send(client, next.message);
    flow.held.pop_front();
  }
  // Still behind, or silent, or with some still waiting that the next
  // answer makes room for: ask again.
  flow.pinging = flow.unconfirmed >= kPingAfterBytes || (!flow.held.empty() && flow.unconfirmed > 0);
  if (!flow.pinging) {
    DropHeld(flow);  // nothing of its own to confirm would make room
    return;
  }
  flow.atPing = flow.unconfirmed;
  PingAfterQueued(client);
}

void FlowControl::ForgetIdle() {
  const std::lock_guard lock(mutex_);
  for (auto it = flows_.begin(); it != flows_.end();) {
    Flow& flow = it->second;
    // A flow goes at the second sweep after its last admitted message, 5 to 10 seconds later,
    // unless a ping is out.
    const bool idle = !flow.pinging && !flow.recent;
    flow.recent = false;
    if (idle) {
      // The iterator moves on before Drop erases the entry it pointed to.
      Drop(it++);
    } else {
      ++it;
    }
  }
}

}  // namespace dde
