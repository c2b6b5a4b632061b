// Work of many clients on a few worker threads, the clients served in turn:
// a worker takes the next client's oldest job, so a client with many jobs
// queued waits behind every other client's first one, not before it. Plain
// C++, no Qt: the calculator's calls run on it (CalculatorService.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TFairWorkPool {
 public:
  struct Bounds {
    std::size_t perClient;    // a client's jobs queued or running
    std::size_t queuedJobs;   // jobs queued over all clients
    std::size_t queuedBytes;  // the jobs' sizes as given, queued over all clients
  };
  enum class Admission { Queued, ClientBusy, PoolFull };

  // Starts `workers` threads.
  TFairWorkPool(unsigned workers, Bounds bounds);
  // Drops the jobs still queued and waits for the running ones.
  ~TFairWorkPool();
  TFairWorkPool(const TFairWorkPool&) = delete;
  TFairWorkPool& operator=(const TFairWorkPool&) = delete;

  // Queues `job` of `client`, holding about `bytes` of memory, unless the
  // client already has Bounds::perClient jobs (ClientBusy) or the queue is at
  // its bounds (PoolFull); then the job is dropped. A job must not throw.
  Admission Submit(const std::string& client, std::size_t bytes, std::function<void()> job);

 private:
  struct Job {
    std::size_t bytes;
    std::function<void()> run;
  };
  struct Client {
    std::deque<Job> queued;
    std::size_t running = 0;
  };
  void Work();

  const Bounds bounds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Client> clients_;
  std::deque<std::string> turns_;  // clients with queued jobs, next first
  std::size_t queuedJobs_ = 0, queuedBytes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
