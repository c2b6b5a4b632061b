#include "DdeServiceThread.h"

#include <malloc.h>

#include "RaceDetector.h"

namespace dde {
namespace {
// Long enough that a burst of calls ends in one release, short enough that
// the memory is back before a client checks it.
constexpr int kReleaseDelayMs = 300;
}  // namespace

ServiceThread::ServiceThread() : thread_(std::make_unique<QThread>()), context_(new WorkReceiver) {
  // Fixed thresholds: glibc raises both after freeing a large block (up to
  // 32 and 64 MiB), and then keeps what clients' long messages leave at the
  // top of a thread's heap, which malloc_trim does not reach there. Now a
  // block of 256 KiB or more is mapped of its own and unmapped when freed,
  // and a heap gives back what is free above 1 MiB at its top.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  thread_->setObjectName(u"quotio service"_qs);
  releaseTimer_ = new QTimer(context_);
  releaseTimer_->setSingleShot(true);
  releaseTimer_->setInterval(kReleaseDelayMs);
  QObject::connect(releaseTimer_, &QTimer::timeout, [] { malloc_trim(0); });
  context_->moveToThread(thread_.get());
  QObject::connect(thread_.get(), &QThread::finished, context_, &QObject::deleteLater);
  // The wait for the thread's end, in the destructor, is Qt's; its order is
  // told to the race detector here.
  QObject::connect(
      thread_.get(), &QThread::finished, context_, [this] { race_detector::Release(this); }, Qt::DirectConnection);
  thread_->start();
}

ServiceThread::~ServiceThread() {
  thread_->quit();
  thread_->wait();  // the context is deleted as the thread ends
  race_detector::Acquire(this);
}

void ServiceThread::Post(std::function<void()> work) const { PostWork(context_, std::move(work)); }

void ServiceThread::ReleaseFreedMemorySoon() const {
  if (releaseAsked_.exchange(true)) return;
  Post([this] {
    releaseAsked_ = false;
    if (!releaseTimer_->isActive()) releaseTimer_->start();
  });
}

}  // namespace dde
