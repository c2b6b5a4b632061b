/*
 * Turns drawing and pen calls into log lines of name and numbers, and measures text by fixed
 * widths instead of a font. TextOut, MoveTo and LineTo also move the pen, so a caller reading
 * PenPos continues where the last of them ended. Drawn filters the log for comparison.
 */
#include "RecordingCanvas.h"

#include <stdexcept>

#include "BunDispCal.h"

namespace {

// Puts a blank before every number, so {3, 4} gives " 3 4" and can follow a call's name directly.
std::string Join(std::initializer_list<std::int32_t> values) {
  std::string out;
  for (const auto v : values) out += " " + std::to_string(v);
  return out;
}

// The full-width signs in UTF-8, everything else as it is (ASCII in tests).
std::string Readable(std::string_view s) {
  if (s == "\x81\x7E") return "×";
  if (s == "\x81\x80") return "÷";
  if (s == "\x81\x7C") return "－";
  if (s == "\x81\x7B") return "＋";
  return std::string(s);
}

}  // namespace

std::int32_t RecordingCanvas::TextWidth(std::string_view s) {
  const bool base = size == kBaseSize;
  std::int32_t w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A lead byte at the very end has no partner and counts as a single-byte character.
    if (IsDisplayLeadByte(s[i]) && i + 1 < s.size()) {
      w += base ? 14 : 8;
      ++i;
    } else {
      w += base ? 7 : 4;
    }
  }
  return w;
}

void RecordingCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view s) {
  // Thrown before the log or the pen changes, so a failed call leaves no trace.
  if (failSmallText && size != kBaseSize) throw std::runtime_error("cannot draw");
  std::string line = "TextOut" + Join({x, y}) + " " + Readable(s);
  if (size != kBaseSize) line += " @" + std::to_string(size);
  log.push_back(line);
  pen = {x + TextWidth(s), y};
}

void RecordingCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  log.push_back("MoveTo" + Join({x, y}));
  pen = {x, y};
}

void RecordingCanvas::LineTo(std::int32_t x, std::int32_t y) {
  log.push_back("LineTo" + Join({x, y}));
  pen = {x, y};
}

void RecordingCanvas::Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                          std::int32_t y3, std::int32_t x4, std::int32_t y4) {
  log.push_back("Arc" + Join({x1, y1, x2, y2, x3, y3, x4, y4}));
}

void RecordingCanvas::FillRect(const TRect& r) { log.push_back("FillRect" + Join({r.Left, r.Top, r.Right, r.Bottom})); }

void RecordingCanvas::SetPenColor(TColor color) { log.push_back("PenColor " + std::to_string(color)); }

void RecordingCanvas::SetPenWidth(std::int32_t pixels) { log.push_back("PenWidth " + std::to_string(pixels)); }

std::vector<std::string> RecordingCanvas::Drawn() const {
  std::vector<std::string> out;
  // rfind from position 0 matches only at the line's start; "Pen" drops both PenColor and
  // PenWidth.
  for (const auto& line : log)
    if (line.rfind("MoveTo", 0) != 0 && line.rfind("Pen", 0) != 0) out.push_back(line);
  return out;
}
