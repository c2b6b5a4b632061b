// Work handed to the event loop of another thread: the service's thread and
// QtDBus's own run what the others post to them this way.
//
// A posted event of our own rather than a queued functor, so that every
// write the work's functor gets is made before the hand-over is marked,
// and the thread that runs it marks its side first (RaceDetector.h): then a
// ThreadSanitizer build sees the order Qt's event queue gives. Otherwise it
// is the same queue with the same order.
#pragma once

#include <QObject>
#include <functional>

namespace dde {

// An object on the thread that runs the work posted to it; otherwise a
// plain object (a parent for the thread's timers and watchers).
class WorkReceiver : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool event(QEvent* event) override;
};

// Runs `work` on `receiver`'s thread, after the work posted to it before.
// From any thread. Dropped, unrun, when the receiver goes first.
void PostWork(WorkReceiver* receiver, std::function<void()> work);

// The same, and returns once the work has run (or was dropped). Not from
// the receiver's own thread, whose loop would never get to it.
void RunAndWait(WorkReceiver* receiver, std::function<void()> work);

}  // namespace dde
