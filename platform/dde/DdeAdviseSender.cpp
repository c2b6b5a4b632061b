#include "DdeAdviseSender.h"

#include <QDBusMessage>

#include "DdeData.h"
#include "DdeFlowControl.h"
#include "DdeNames.h"
#include "DdeServerObjects.h"
#include "DdeServiceThread.h"

namespace dde {

AdviseSender::AdviseSender(FlowControl& flows, const ServiceThread& thread) : flows_(flows), thread_(thread) {}

void AdviseSender::Post(const QString& path, const QString& item, const QByteArray& data, std::vector<Loop> loops) {
  const std::lock_guard lock(mutex_);
  if (pending_.size() >= kMaxPendingChanges) {
    // The clients are far behind: they are told of the latest change only.
    pending_.clear();
    for (Loop& loop : loops) loop.hot = false;
  }
  pending_.push_back({path, item, data, std::move(loops)});
  if (posted_) return;
  posted_ = true;
  thread_.Post([this] { SendPending(); });
}

void AdviseSender::SendPending() {
  Change change;
  {
    const std::lock_guard lock(mutex_);
    change = std::move(pending_.front());
    pending_.pop_front();
  }
  for (const Loop& loop : change.loops) {
    const QByteArray sent = loop.hot ? change.data : QByteArray();
    QDBusMessage message =
        QDBusMessage::createTargetedSignal(loop.client, change.path, kConversationInterface, u"Advise"_qs);
    message << loop.conversation << change.item << kCfText << sent;
    flows_.Send(loop.client, message, kMessageOverheadBytes + sent.size());
  }
  // One change at a time: the thread's other work (calls taken in, pings
  // answered) comes in between.
  const std::lock_guard lock(mutex_);
  if (pending_.empty()) {
    posted_ = false;
  } else {
    thread_.Post([this] { SendPending(); });
  }
}

}  // namespace dde
