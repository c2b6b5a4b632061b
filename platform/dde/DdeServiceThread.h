// The thread the service's own work runs on, apart from the window's: the
// calculator's calls are taken in there, advises go out from there, and the
// flow control's pings are sent and answered there. So a window that is busy
// (a batch, a long evaluation) neither holds the scripts' answers nor the
// advises, and thousands of advises never hold the window.
#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "DdePostedWork.h"

namespace dde {

class ServiceThread {
 public:
  // Starts the thread.
  ServiceThread();
  // Stops it: work posted and not yet run is dropped.
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  QThread* thread() const { return thread_.get(); }
  // An object living on the thread: a parent for its timers and watchers.
  WorkReceiver* context() const { return context_; }
  // Runs `work` on the thread, after the work posted before it. From any
  // thread.
  void Post(std::function<void()> work) const;

  // Gives memory freed by a burst of work back to the system a moment after
  // the burst (glibc keeps freed heap and arenas otherwise; a service that
  // once held many clients' messages would stay that size). From any thread;
  // calls in quick succession give one release.
  void ReleaseFreedMemorySoon() const;

 private:
  std::unique_ptr<QThread> thread_;
  WorkReceiver* context_;  // deleted on the thread, at its end
  QTimer* releaseTimer_;   // a child of context_
  mutable std::atomic<bool> releaseAsked_ = false;
};

}  // namespace dde
