// Work of many clients on a few worker threads, the clients served in turn:
// a worker takes the next client's oldest job, so a client with many jobs
// queued waits behind every other client's first one, not before it; and a
// client never has every worker at once. Plain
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
    std::size_t perClient;         // a client's jobs queued or running
    std::size_t runningPerClient;  // a client's jobs running at once: below the workers, so
                                   // that one client's long jobs leave a worker to the others
    std::size_t queuedJobs;        // jobs queued over all clients
    std::size_t queuedBytes;       // the jobs' sizes as given, queued over all clients
  };
  enum class Admission { Queued, ClientBusy, PoolFull };

  // Called on a worker after each job of `client`, with the client's jobs
  // still queued or running.
  using Done = std::function<void(const std::string& client, std::size_t inFlight)>;

  // Starts `workers` threads, each `niceness` steps below the priority of
  // the thread that starts them (Linux schedules each thread on its own), so
  // that the work never takes the processor from the program's other threads.
  TFairWorkPool(unsigned workers, Bounds bounds, int niceness = 0, Done done = {});
  // Drops the jobs still queued and waits for the running ones.
  ~TFairWorkPool();
  TFairWorkPool(const TFairWorkPool&) = delete;
  TFairWorkPool& operator=(const TFairWorkPool&) = delete;

  // Queues `job` of `client`, holding about `bytes` of memory, unless the
  // client already has Bounds::perClient jobs (ClientBusy) or the queue is at
  // its bounds (PoolFull); then the job is dropped. `then`, if given, runs on
  // the same worker once the job no longer counts as the client's: what it
  // tells the client (the answer) lets the client submit again at once.
  // Neither may throw.
  Admission Submit(const std::string& client, std::size_t bytes, std::function<void()> job,
                   std::function<void()> then = {});
  // The client's jobs queued or running; a running job counts itself.
  std::size_t InFlight(const std::string& client);

 private:
  struct Job {
    std::size_t bytes;
    std::function<void()> run;
    std::function<void()> then;
  };
  struct Client {
    std::deque<Job> queued;
    std::size_t running = 0;
  };
  void Work(int niceness);

  const Bounds bounds_;
  const Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Client> clients_;
  std::deque<std::string> turns_;  // clients with queued jobs, next first
  std::size_t queuedJobs_ = 0, queuedBytes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
