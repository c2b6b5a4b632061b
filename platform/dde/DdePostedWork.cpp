#include "DdePostedWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <condition_variable>
#include <mutex>

#include "RaceDetector.h"

namespace dde {
namespace {

// Set once a work waited for is over; told under the lock, so that the
// waiter, who owns it, cannot end it while it is being told.
class Done {
 public:
  void Tell() {
    const std::lock_guard lock(mutex_);
    done_ = true;
    told_.notify_one();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    told_.wait(lock, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  bool done_ = false;
};

const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WorkEvent : public QEvent {
 public:
  WorkEvent(std::function<void()> work, Done* done) : QEvent(kWorkEvent), work_(std::move(work)), done_(done) {}
  // After its delivery, or when it is dropped: on whichever thread Qt
  // deletes it, the poster's writes come first.
  ~WorkEvent() override {
    race_detector::Acquire(this);
    work_ = {};
    if (done_) done_->Tell();
  }
  WorkEvent(const WorkEvent&) = delete;
  WorkEvent& operator=(const WorkEvent&) = delete;

  void Run() { work_(); }

 private:
  std::function<void()> work_;
  Done* done_;  // told once the work is over, or dropped
};

void Post(WorkReceiver* receiver, std::function<void()> work, Done* done) {
  auto* event = new WorkEvent(std::move(work), done);
  race_detector::Release(event);  // the last write to the event was its construction
  QCoreApplication::postEvent(receiver, event);
}

}  // namespace

bool WorkReceiver::event(QEvent* event) {
  // The token is the event's address: no read of the event before the
  // acquire.
  race_detector::Acquire(event);
  if (event->type() != kWorkEvent) return QObject::event(event);
  static_cast<WorkEvent*>(event)->Run();
  return true;
}

void PostWork(WorkReceiver* receiver, std::function<void()> work) { Post(receiver, std::move(work), nullptr); }

void RunAndWait(WorkReceiver* receiver, std::function<void()> work) {
  Done done;
  Post(receiver, std::move(work), &done);
  done.Wait();
}

}  // namespace dde
