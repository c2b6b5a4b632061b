#include "FairWorkPool.h"

TFairWorkPool::TFairWorkPool(unsigned workers, Bounds bounds) : bounds_(bounds) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

TFairWorkPool::~TFairWorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

TFairWorkPool::Admission TFairWorkPool::Submit(const std::string& client, std::size_t bytes,
                                               std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    Client& own = clients_[client];
    if (own.queued.size() + own.running >= bounds_.perClient) return Admission::ClientBusy;
    if (queuedJobs_ >= bounds_.queuedJobs || queuedBytes_ + bytes > bounds_.queuedBytes) {
      if (own.queued.empty() && own.running == 0) clients_.erase(client);
      return Admission::PoolFull;
    }
    if (own.queued.empty()) turns_.push_back(client);
    own.queued.push_back({bytes, std::move(job)});
    ++queuedJobs_;
    queuedBytes_ += bytes;
  }
  wake_.notify_one();
  return Admission::Queued;
}

void TFairWorkPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
    if (stopping_) return;
    const std::string client = std::move(turns_.front());
    turns_.pop_front();
    Client& own = clients_[client];
    Job job = std::move(own.queued.front());
    own.queued.pop_front();
    if (!own.queued.empty()) turns_.push_back(client);  // its next job waits for the others' turns
    --queuedJobs_;
    queuedBytes_ -= job.bytes;
    ++own.running;
    lock.unlock();
    job.run();
    job = {};  // frees what the job held before the counts say it is gone
    lock.lock();
    Client& after = clients_[client];
    if (--after.running == 0 && after.queued.empty()) clients_.erase(client);
  }
}
