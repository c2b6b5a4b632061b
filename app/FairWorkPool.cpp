/*
 * Runs clients' jobs on a fixed set of threads, taking the clients in turn. Submit puts a job in
 * its client's own queue, and turns_ lists the clients with queued jobs. A worker takes one job
 * from the first client below its running limit, then moves that client to the back if more are
 * waiting. One mutex guards the queues and counts, and it is released while jobs and callbacks
 * run.
 */
#include "FairWorkPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

TFairWorkPool::TFairWorkPool(unsigned workers, Bounds bounds, int niceness, Done done)
    : bounds_(bounds), done_(std::move(done)) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this, niceness] { Work(niceness); });
}

TFairWorkPool::~TFairWorkPool() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so that a worker about to sleep cannot miss it. Workers finish the job
    // in hand, callbacks included, but start no queued one.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

TFairWorkPool::Admission TFairWorkPool::Submit(const std::string& client, std::size_t bytes, std::function<void()> job,
                                               std::function<void()> then) {
  {
    const std::lock_guard lock(mutex_);
    Client& own = clients_[client];
    if (own.queued.size() + own.running >= bounds_.perClient) return Admission::ClientBusy;
    if (queuedJobs_ >= bounds_.queuedJobs || queuedBytes_ + bytes > bounds_.queuedBytes) {
      // The lookup above may have just created this entry; an idle client must not leave one
      // behind.
      if (own.queued.empty() && own.running == 0) clients_.erase(client);
      return Admission::PoolFull;
    }
    // A client stands in turns_ once while it has queued jobs, so only the first job of an empty
    // queue adds it.
    if (own.queued.empty()) turns_.push_back(client);
    own.queued.push_back({bytes, std::move(job), std::move(then)});
    ++queuedJobs_;
    queuedBytes_ += bytes;
  }
  wake_.notify_one();
  return Admission::Queued;
}

std::size_t TFairWorkPool::InFlight(const std::string& client) {
  const std::lock_guard lock(mutex_);
  const auto found = clients_.find(client);
  return found == clients_.end() ? 0 : found->second.queued.size() + found->second.running;
}

void TFairWorkPool::Work(int niceness) {
  if (niceness != 0) {
    const int tid = static_cast<int>(gettid());
    // getpriority can return -1 as a valid priority, so only errno tells a failure. On Linux the
    // thread id limits the change to this worker.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), now + niceness);
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    // The first client in turn that may run one more job.
    auto next = turns_.end();
    wake_.wait(lock, [&] {
      next = std::find_if(turns_.begin(), turns_.end(),
                          [&](const std::string& c) { return clients_[c].running < bounds_.runningPerClient; });
      return stopping_ || next != turns_.end();
    });
    if (stopping_) return;
    const std::string client = std::move(*next);
    turns_.erase(next);
    Client& own = clients_[client];
    Job job = std::move(own.queued.front());
    own.queued.pop_front();
    if (!own.queued.empty()) turns_.push_back(client);  // its next job waits for the others' turns
    --queuedJobs_;
    queuedBytes_ -= job.bytes;
    ++own.running;
    lock.unlock();
    // Neither the job nor the callbacks may throw: an exception leaving a thread's function ends
    // the program.
    job.run();
    std::function<void()> then = std::move(job.then);
    job = {};  // frees what the job held before the counts say it is gone
    lock.lock();
    Client& after = clients_[client];
    // Counts what is left without this job: with 2 running and 1 queued, it gives 1 + 1 = 2.
    const std::size_t inFlight = --after.running + after.queued.size();
    if (inFlight == 0) clients_.erase(client);
    wake_.notify_one();  // a worker may wait for this client's turn
    if (then || done_) {
      lock.unlock();
      if (then) then();
      then = {};
      if (done_) done_(client, inFlight);
      lock.lock();
    }
  }
}
