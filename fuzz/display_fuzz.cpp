// Feeds arbitrary bytes, as the text of the edit line, to the tokenizer and
// the typesetter on a recording canvas, at a narrow and at a wide drawing
// area. Besides the sanitizers' findings it stops on a broken promise:
// - a failure other than the stream's own end, which a lead byte swallowing
//   the final ";" may cause (the display then stays cleared);
// - a drawing call the clipping at the right edge should have prevented: a
//   text that starts beyond right + 2 (a token starts where the pen is, at
//   most at right, two pixels on), a bar that runs past right;
// - a font left at another size after a drawing that completed;
// - a second drawing of the same text that differs from the first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BunDispCal.h"
#include "Exception.h"
#include "RecordingCanvas.h"
#include "Stream.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class ClippingCanvas : public RecordingCanvas {
 public:
  explicit ClippingCanvas(std::int32_t right) : right_(right) {}
  void TextOut(std::int32_t x, std::int32_t y, std::string_view s) override {
    Check(x <= right_ + 2);
    RecordingCanvas::TextOut(x, y, s);
  }
  void LineTo(std::int32_t x, std::int32_t y) override {
    Check(x <= right_);
    RecordingCanvas::LineTo(x, y);
  }

 private:
  std::int32_t right_;
};

// Draws text as the display control does for the window: the area from
// (0, 0), 48 pixels high. Returns the log, or "<end>" when the stream ran out.
std::vector<std::string> Typeset(std::string_view text, std::int32_t right) {
  ClippingCanvas canvas(right);
  TBunDispCalc calc;
  try {
    calc.Draw(canvas, 0, 0, right, 48, text);
  } catch (const TStreamException&) {
    return {"<end>"};
  }
  Check(canvas.FontSize() == RecordingCanvas::kBaseSize);
  return canvas.log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The window hands the display its line with ";" appended.
  std::string line(reinterpret_cast<const char*>(data), size);
  line += ';';
  for (const std::int32_t right : {10, 400, 2000}) {
    const auto first = Typeset(line, right);
    Check(first == Typeset(line, right));
  }
  // The tokenizer on its own, over the bytes as they are: a text without its
  // ";" may end the stream, and nothing else.
  try {
    TBunDispCalc calc;
    calc.Tokenize(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const TStreamException&) {
  }
  return 0;
}
