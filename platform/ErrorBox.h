// The application's default exception handler. Every window handler runs
// through RunHandler, so no exception ever reaches Qt's event loop: a failure
// is shown in the error box and the program carries on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ErrorText.h"

// Shows a message (CP932) as the default handler does. The box has the
// application title as caption (see SetErrorBoxCaption), the critical icon
// and an OK button; it is modal.
void ShowErrorBox(std::string_view message);

// The caption of every box from now on (CP932); "クオティオ" until a program
// sets its own (linkprobe: its application name).
void SetErrorBoxCaption(std::string caption);

// The one place that decides how the box appears. The presenter receives the
// caption and the finished text (both CP932, the "." already appended, in
// the source language: the modal box and WriteErrorBoxToStandardError show
// them in the user's).
// Tests install one that records the text instead of blocking on a modal box.
// Returns the presenter in force before; an empty function restores the
// modal box.
using ErrorBoxPresenter = std::function<void(const std::string& caption, const std::string& text)>;
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// A presenter that writes the box's text, in UTF-8 and with a line end, to
// standard error: for a program that has no window to show a box over, or
// that is ending on a termination signal and must not wait for an OK.
void WriteErrorBoxToStandardError(const std::string& caption, const std::string& text);

// Shows the exception being handled; call only inside a catch block. An
// Exception shows its message, another std::exception its what(), anything
// else msg::kUnknownError. Never throws: a failure of the box itself is
// swallowed, as there is nowhere left to report it.
void ShowCurrentException() noexcept;

// Runs handler(); whatever it throws is shown in the error box and goes no
// further.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentException();
  }
}
