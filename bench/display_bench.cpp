// The formula display redraws on every key press, so Display of a long
// expression must take well under one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "BunDisp.h"
#include "BunDispCal.h"
#include "Fonts.h"

namespace {

// A mix of every token kind, repeated to n characters and closed with ";".
std::string Expression(std::size_t n) {
  const std::string unit = "1/3+0.25*(22/7)^2-x^(1/2)+12345/6789^3*";
  std::string text;
  while (text.size() + unit.size() < n) text += unit;
  text += std::string(n - 1 - text.size(), '7');
  return text + ";";
}

void BM_Display(benchmark::State& state) {
  QWidget form;
  QFont font(QString::fromUtf8("ＭＳ ゴシック"));
  font.setPixelSize(14);
  form.setFont(font);
  TBunDisp disp(&form);
  disp.resize(static_cast<int>(state.range(1)), disp.height());
  const std::string text = Expression(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) disp.Display(text);
  state.SetLabel("width " + std::to_string(state.range(1)));
}
// The full image, and a typical edit-line width.
BENCHMARK(BM_Display)->Args({1000, 2000})->Args({1000, 500})->Args({100, 500})->Unit(benchmark::kMicrosecond);

// The typesetter alone, on a canvas that measures with fixed widths and draws
// nothing: what the Qt canvas adds is the difference to BM_Display.
class NullCanvas final : public TCanvas {
 public:
  std::int32_t TextHeight(std::string_view) override { return 14; }
  std::int32_t TextWidth(std::string_view s) override { return 7 * static_cast<std::int32_t>(s.size()); }
  void TextOut(std::int32_t x, std::int32_t y, std::string_view s) override { pen_ = {x + TextWidth(s), y}; }
  void MoveTo(std::int32_t x, std::int32_t y) override { pen_ = {x, y}; }
  void LineTo(std::int32_t x, std::int32_t y) override { pen_ = {x, y}; }
  void Arc(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t) override {}
  void FillRect(const TRect&) override {}
  TPoint PenPos() const override { return pen_; }
  std::int32_t FontSize() const override { return size_; }
  void SetFontSize(std::int32_t points) override { size_ = points; }
  void SetPenColor(TColor) override {}
  void SetPenWidth(std::int32_t) override {}
  void SetBrushStyle(TBrushStyle) override {}
  void SetBrushColor(TColor) override {}

 private:
  TPoint pen_;
  std::int32_t size_ = 11;
};

void BM_TypesetNullCanvas(benchmark::State& state) {
  const std::string text = Expression(static_cast<std::size_t>(state.range(0)));
  NullCanvas canvas;
  TBunDispCalc calc;
  for (auto _ : state) {
    calc.Draw(canvas, 0, 0, 1 << 30, 105, text);
    benchmark::DoNotOptimize(calc.Tokens().Count());
  }
}
BENCHMARK(BM_TypesetNullCanvas)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
