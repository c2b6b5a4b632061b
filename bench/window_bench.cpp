// One Enter in the real window on the offscreen platform, for each of the
// slowest expressions inside the capacity: the evaluation, the result put
// into the edit line and the history, and the repaint of the window with the
// typeset formula. What a person waits for after Enter, which should stay
// under one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "BunDisp.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "Quotiol.h"
#include "slow_expressions.h"

namespace {

// The window of the whole run, made by main.
Tfquotio* gWindow = nullptr;

void BM_EnterSlowExpression(benchmark::State& state) {
  const SlowExpression& e = SlowExpressions()[static_cast<std::size_t>(state.range(0))];
  Tfquotio& window = *gWindow;
  const QString text = QString::fromLatin1(e.text);
  for (auto _ : state) {
    state.PauseTiming();
    window.hist->lineEdit()->setText(text);  // the formula follows the line, as when typed
    window.repaint();
    state.ResumeTiming();
    QTest::keyClick(window.hist, Qt::Key_Return);
    window.repaint();  // synchronous: the formula of the result is drawn before it returns
  }
  state.SetLabel(e.name);
  if (window.errorFlag) state.SkipWithError("the expression failed in the window");
}
BENCHMARK(BM_EnterSlowExpression)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallFontSubstitutions();
  // An error box would wait for a person; its text goes to the output instead.
  SetErrorBoxPresenter([](const std::string&, const std::string& text) {
    std::fprintf(stderr, "window_bench: error box: %s\n", text.c_str());
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QTemporaryDir dir;  // the window's settings file
  Tfquotio window(dir.filePath("quotio.ini"));
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "window_bench: the window did not become active\n");
  window.hist->setFocus();
  gWindow = &window;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
