// Orders that ThreadSanitizer cannot see by itself, told to it by hand.
//
// Debian's Qt is not built with the sanitizer: the locks by which Qt hands
// a posted event, a bus call or a thread's end from one thread to another
// are invisible to it. Work our code hands over through Qt would then look
// like a race with the thread that handed it over. Where our code relies on
// such an order, the side that hands over calls Release(token) after its
// last write, and the side that takes over calls Acquire(token) before its
// first read, with the same token: an address both know without reading
// shared memory. In every other build both do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUOTIO_RACE_DETECTOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUOTIO_RACE_DETECTOR 1
#endif
#endif

#ifdef QUOTIO_RACE_DETECTOR
#include <sanitizer/tsan_interface.h>
#endif

namespace race_detector {

// What this thread wrote up to now happens before what a thread does after
// its Acquire(token) that follows.
inline void Release([[maybe_unused]] const void* token) {
#ifdef QUOTIO_RACE_DETECTOR
  __tsan_release(const_cast<void*>(token));
#endif
}

// What a thread wrote before its Release(token) happens before what this
// thread does from now on.
inline void Acquire([[maybe_unused]] const void* token) {
#ifdef QUOTIO_RACE_DETECTOR
  __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace race_detector
