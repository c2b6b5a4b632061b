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

bool FlowControl::MaySend(const QString& client, std::int64_t bytes) {
  bool ping = false;
  {
    const std::lock_guard lock(mutex_);
    Flow& flow = flows_[client];
    const std::int64_t after = flow.unconfirmed + bytes;
    if (after > kMaxUnreadBytesPerClient || total_ + bytes > kMaxUnreadBytesTotal ||
        (after > kUnreadAllowancePerClient && total_ + bytes > kSharedUnreadBytes)) {
      return false;
    }
    flow.unconfirmed = after;
    total_ += bytes;
    flow.recent = true;
    if (!flow.pinging && flow.unconfirmed >= kPingAfterBytes) {
      flow.pinging = true;
      flow.atPing = flow.unconfirmed;
      ping = true;
    }
  }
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

bool FlowControl::Send(const QString& client, const QDBusMessage& message, std::int64_t bytes) {
  if (!MaySend(client, bytes)) return false;
  queue_.Send(client, message);
  return true;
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

void FlowControl::Drop(std::map<QString, Flow>::iterator flow) {
  total_ -= flow->second.unconfirmed;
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
  {
    const std::lock_guard lock(mutex_);
    const auto found = flows_.find(client);
    if (found == flows_.end()) return;
    Flow& flow = found->second;
    // Any answer from the client itself, an error such as UnknownMethod too,
    // shows that it read everything sent before the ping.
    if (reply.service() == client) {
      flow.unconfirmed -= flow.atPing;
      total_ -= flow.atPing;
    } else if (reply.type() == QDBusMessage::ErrorMessage &&
               reply.errorName() != u"org.freedesktop.DBus.Error.NoReply"_qs &&
               reply.errorName() != u"org.freedesktop.DBus.Error.Timeout"_qs) {
      Drop(found);  // the client has gone
      return;
    }
    flow.atPing = 0;
    // Still behind, or silent: ask again.
    flow.pinging = flow.unconfirmed >= kPingAfterBytes;
    if (!flow.pinging) return;
    flow.atPing = flow.unconfirmed;
  }
  PingAfterQueued(client);
}

void FlowControl::ForgetIdle() {
  const std::lock_guard lock(mutex_);
  for (auto it = flows_.begin(); it != flows_.end();) {
    Flow& flow = it->second;
    const bool idle = !flow.pinging && !flow.recent;
    flow.recent = false;
    if (idle) {
      Drop(it++);
    } else {
      ++it;
    }
  }
}

}  // namespace dde
