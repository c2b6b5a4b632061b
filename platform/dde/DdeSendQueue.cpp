#include "DdeSendQueue.h"

#include <deque>
#include <map>
#include <mutex>

#include "DdeServerIo.h"

namespace dde {

struct SendQueue::State {
  struct Entry {
    QDBusMessage message;
    std::function<void()> then;  // instead of a message
  };

  State(QDBusConnection bus, std::function<void()> emptied) : bus(std::move(bus)), emptied(std::move(emptied)) {}

  // From any thread.
  void Queue(const QString& client, Entry entry) {
    bool post = false;
    {
      const std::lock_guard lock(mutex);
      if (closed) return;
      std::deque<Entry>& own = waiting[client];
      if (own.empty()) turns.push_back(client);
      own.push_back(std::move(entry));
      post = !pumpPosted;
      pumpPosted = true;
    }
    if (post)
      PostToBusThread([self = self.lock()] {
        if (self) self->Pump();
      });
  }

  // On QtDBus's thread, the only one that hands the waiting messages over,
  // so each client's go in the order they came.
  void Pump() {
    for (bool handed = false;; handed = true) {
      Entry entry;
      bool empty = false;
      {
        const std::lock_guard lock(mutex);
        pumpPosted = false;
        empty = turns.empty();
        // A full library queue goes on when it has written some (Written).
        if (!empty && OutgoingBytes(bus) >= kMaxOutgoingBytes) return;
        if (!empty) entry = Next();
      }
      if (empty) {
        if (handed && emptied) emptied();
        return;
      }
      if (entry.then) {
        entry.then();
      } else {
        bus.send(entry.message);
      }
    }
  }

  // The next client's oldest entry, taken off its queue; holding `mutex`,
  // with some client in turn.
  Entry Next() {
    const QString client = std::move(turns.front());
    turns.pop_front();
    const auto own = waiting.find(client);
    Entry entry = std::move(own->second.front());
    own->second.pop_front();
    if (own->second.empty()) {
      waiting.erase(own);
    } else {
      turns.push_back(client);  // its next one after the others'
    }
    return entry;
  }

  QDBusConnection bus;
  const std::function<void()> emptied;
  std::weak_ptr<State> self;
  std::mutex mutex;
  std::map<QString, std::deque<Entry>> waiting;
  std::deque<QString> turns;  // clients with messages waiting, next first
  bool pumpPosted = false;    // a Pump is posted and has not started yet
  bool closed = false;        // the queue is gone
  bool direct = false;        // set once, before any other use
};

SendQueue::SendQueue(QDBusConnection bus, std::function<void()> emptied)
    : state_(std::make_shared<State>(std::move(bus), std::move(emptied))) {
  state_->self = state_;
  // Not watched, Send hands each message over at once.
  state_->direct = !WhenWritten(state_->bus, this, [state = state_] { state->Pump(); });
}

SendQueue::~SendQueue() {
  StopWhenWritten(this);
  const std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->waiting.clear();
  state_->turns.clear();
}

void SendQueue::Send(const QString& client, const QDBusMessage& message) {
  if (state_->direct) {
    state_->bus.send(message);
  } else {
    state_->Queue(client, {message, {}});
  }
}

void SendQueue::AfterQueued(const QString& client, std::function<void()> then) {
  if (state_->direct) {
    then();
  } else {
    state_->Queue(client, {{}, std::move(then)});
  }
}

void SendQueue::Forget(const QString& client) {
  const std::lock_guard lock(state_->mutex);
  if (state_->waiting.erase(client) == 0) return;
  std::erase(state_->turns, client);
}

}  // namespace dde
