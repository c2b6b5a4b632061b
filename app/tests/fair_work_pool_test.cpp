// The workers of the service's calls: the clients in turn, and the bounds.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "FairWorkPool.h"

namespace {

// One worker held by a job until `release` is set; the jobs queued behind
// it then run in the pool's order, which `order` records.
TEST(FairWorkPoolTest, ClientsTakeTurns) {
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> release, done;
  TFairWorkPool pool(1, {10, 1, 100, 1000});
  std::shared_future<void> released = release.get_future().share();
  ASSERT_EQ(pool.Submit("held", 1, [released] { released.wait(); }), TFairWorkPool::Admission::Queued);
  const auto job = [&](const std::string& name) {
    return [&, name] {
      const std::lock_guard lock(mutex);
      order.push_back(name);
      if (order.size() == 6) done.set_value();
    };
  };
  for (const char* name : {"a1", "a2", "a3", "a4"})
    ASSERT_EQ(pool.Submit("a", 1, job(name)), TFairWorkPool::Admission::Queued);
  ASSERT_EQ(pool.Submit("b", 1, job("b1")), TFairWorkPool::Admission::Queued);
  ASSERT_EQ(pool.Submit("c", 1, job("c1")), TFairWorkPool::Admission::Queued);
  release.set_value();
  done.get_future().wait();
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "c1", "a2", "a3", "a4"}));
}

// Two workers, one client's jobs on one of them at most: another client's
// job runs while the first client's first job holds its worker.
TEST(FairWorkPoolTest, AClientLeavesAWorkerToOthers) {
  std::promise<void> release, otherRan;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> secondRan = false;
  TFairWorkPool pool(2, {10, 1, 100, 1000});
  ASSERT_EQ(pool.Submit("a", 1, [released] { released.wait(); }), TFairWorkPool::Admission::Queued);
  ASSERT_EQ(pool.Submit("a", 1, [&] { secondRan = true; }), TFairWorkPool::Admission::Queued);
  ASSERT_EQ(pool.Submit("b", 1, [&] { otherRan.set_value(); }), TFairWorkPool::Admission::Queued);
  otherRan.get_future().wait();
  EXPECT_FALSE(secondRan);
  release.set_value();
}

TEST(FairWorkPoolTest, Bounds) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto hold = [released] { released.wait(); };
  using Admission = TFairWorkPool::Admission;
  {
    TFairWorkPool pool(1, {2, 1, 3, 100});
    std::promise<void> started;
    EXPECT_EQ(pool.Submit("a", 1,
                          [&] {
                            started.set_value();
                            hold();
                          }),
              Admission::Queued);
    started.get_future().wait();  // running, no longer queued
    EXPECT_EQ(pool.Submit("a", 1, hold), Admission::Queued);
    EXPECT_EQ(pool.Submit("a", 1, hold), Admission::ClientBusy) << "queued and running count";
    EXPECT_EQ(pool.Submit("b", 1, hold), Admission::Queued);
    EXPECT_EQ(pool.Submit("c", 1, hold), Admission::Queued);
    EXPECT_EQ(pool.Submit("d", 1, hold), Admission::PoolFull) << "three queued behind the running one";
    EXPECT_EQ(pool.Submit("d", 200, hold), Admission::PoolFull);
    release.set_value();
  }  // the pool ends: it waits for the running jobs
  TFairWorkPool pool(1, {2, 1, 3, 100});
  EXPECT_EQ(pool.Submit("a", 101, [] {}), Admission::PoolFull) << "bytes";
}

}  // namespace
