// Plain text on the system clipboard, as the CP932 bytes the rest of the
// program works with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The clipboard proper, or the X11 primary selection (the middle button's).
enum class ClipboardMode { Clipboard, Selection };

// Replaces everything on the clipboard with the text (CP932). Throws
// Exception "クリップボードを開くことができません" when there is no clipboard
// (no application object).
void PutClipboardText(std::string_view cp932);

// Replaces everything on the clipboard, in one change, with the text (CP932)
// and, under the format named `format`, the bytes `data`. Throws like
// PutClipboardText.
void PutClipboardTextAndData(std::string_view cp932, std::string_view format, std::string_view data);

// The clipboard's text as CP932, cut to at most `limit` bytes at the end of a
// whole character; the empty text when the clipboard holds no text. Throws
// like PutClipboardText, and also when the clipboard's owner does not answer:
// the window system's request then timed out, which is told apart from an
// empty clipboard by the time it took. The formats are asked for once, and
// the text only when there is one, so an owner that never answers holds the
// program up for one of the toolkit's timeouts, not one for each format.
std::string GetClipboardText(std::size_t limit, ClipboardMode mode = ClipboardMode::Clipboard);
