// linkprobe's default exception handler. Every handler of the window runs
// through RunGuarded, so no exception reaches Qt's event loop: a failure is
// shown in an error box and the window carries on.
#pragma once

#include <QString>
#include <utility>

// Shows the exception being handled in a modal box: its message, with "."
// appended when the last character sorts above ".", the program's name as
// caption, the critical icon. Call only inside a catch block. Never throws.
void ShowCurrentFailure() noexcept;

template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentFailure();
  }
}
