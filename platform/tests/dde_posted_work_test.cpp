// Work handed to another thread's event loop: it runs there, in the order
// posted, is waited for, and is dropped unrun with a receiver that goes
// first. The values the work reads and writes are plain, ordered only by the
// hand-over, so a ThreadSanitizer build (make test-tsan) also checks that
// the hand-over is told to the sanitizer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <numeric>
#include <vector>

#include "DdePostedWork.h"

namespace {

TEST(DdePostedWork, RunsOnTheReceiversThreadInOrderAndIsWaitedFor) {
  QThread thread;
  thread.start();
  auto* receiver = new dde::WorkReceiver;
  receiver->moveToThread(&thread);
  std::vector<int> expected(200), seen;
  std::iota(expected.begin(), expected.end(), 0);
  int written = -1;  // by this thread, before each post
  for (const int i : expected) {
    written = i;
    dde::PostWork(receiver, [&seen, i, value = &written, last = expected.back()] {
      // The last post's write comes before the last work.
      if (i == last) {
        EXPECT_EQ(*value, last);
      }
      seen.push_back(i);
    });
  }
  QThread* ranOn = nullptr;
  dde::RunAndWait(receiver, [&] { ranOn = QThread::currentThread(); });
  EXPECT_EQ(ranOn, &thread);
  EXPECT_EQ(seen, expected);
  dde::RunAndWait(receiver, [receiver] { delete receiver; });
  thread.quit();
  thread.wait();
}

TEST(DdePostedWork, WorkOfAReceiverThatGoesFirstIsDroppedUnrun) {
  auto* receiver = new dde::WorkReceiver;  // on this thread, whose loop does not run meanwhile
  const auto held = std::make_shared<int>(0);
  bool ran = false;
  dde::PostWork(receiver, [&ran, held] { ran = true; });
  EXPECT_EQ(held.use_count(), 2);
  delete receiver;
  EXPECT_EQ(held.use_count(), 1) << "what the work held is freed with it";
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
