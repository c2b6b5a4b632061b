// Start-up of the calculator beside a bare Qt window, under an X server of its
// own (Xvfb) and on a private session bus, in the same rounds: each round
// starts, alternately, this program as a child that goes through the
// calculator's start-up steps in main's order (the font configuration's loading
// started, the application object, the fonts, the evaluation service taking its
// bus name, the window, its first paint), and startup_bare_window, a program on
// Qt Widgets alone that shows an empty window. Both write the monotonic time
// after each step; the parent subtracts the time it started the child. The
// child links more than quotio itself (the benchmark's own libraries), so its
// loading is if anything slower than the program's. The table gives the median
// of each step and the ratio of the times to the first paint.
#include <time.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Cp932.h"
#include "DdeServer.h"
#include "FirstWindow.h"
#include "Fonts.h"
#include "Help.h"
#include "Messages.h"
#include "Quotiol.h"
#include "startup_steps.h"

namespace {

constexpr int kDefaultRounds = 15;

using startup::FirstPaint;
using startup::Now;
using startup::Stamp;

int Child(int argc, char** argv) {
  Stamp("main");
  StartLoadingFontConfiguration();
  QApplication application(argc, argv);
  Stamp("application");
  QApplication::setApplicationDisplayName(FromCp932(msg::kAppTitle));
  SetApplicationHelpFile(u"quotio.html"_qs);
  InstallFontSubstitutions();
  Stamp("fonts");
  TDdeServer server(ServiceNameFromProgramFile(u"quotio"_qs));
  if (!server.IsOn()) std::fprintf(stderr, "startup_bench: the service is off: %s\n", server.OffReason().c_str());
  Stamp("service");
  QTemporaryDir dir;  // the window's settings file
  Tfquotio window(dir.filePath("quotio.ini"));
  FirstPaint painted(window);
  ShowFirstWindow(window);
  Stamp("window");
  QApplication::exec();
  Stamp("painted");
  std::fflush(stdout);
  return 0;
}

// A server process of the parent's, ended with it.
class Server {
 public:
  // Starts program with args; its first line of output is what it reports.
  Server(const QString& program, const QStringList& args) {
    process_.start(program, args);
    if (!process_.waitForStarted(5000)) return;
    for (int i = 0; i < 200 && !process_.canReadLine() && process_.state() == QProcess::Running; ++i)
      process_.waitForReadyRead(100);
    if (process_.canReadLine()) line_ = QString::fromLatin1(process_.readLine()).trimmed();
  }
  ~Server() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  const QString& line() const { return line_; }

 private:
  QProcess process_;
  QString line_;
};

using Steps = std::map<std::string, std::vector<double>>;  // step -> ms after the start, per round

// One run of program with args; false when it failed.
bool Round(const QString& program, const QStringList& args, const char* kind, Steps& steps) {
  QProcess child;
  const double start = Now();
  child.start(program, args);
  if (!child.waitForFinished(60000) || child.exitCode() != 0) {
    std::fprintf(stderr, "startup_bench: the %s child failed: %s\n", kind, child.readAllStandardError().constData());
    return false;
  }
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 2) steps[parts[0].toStdString()].push_back((parts[1].toDouble() - start) * 1e3);
  }
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Parent(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rounds = std::getenv("STARTUP_ROUNDS") ? std::atoi(std::getenv("STARTUP_ROUNDS")) : kDefaultRounds;
  const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_qs);
  const QString bus = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
  if (xvfb.isEmpty() || bus.isEmpty()) {
    std::printf("startup_bench: Xvfb or dbus-daemon missing, nothing measured\n");
    return 0;
  }
  Server x(xvfb, {u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs, u"1024x768x24"_qs});
  Server session(bus, {u"--session"_qs, u"--nofork"_qs, u"--nopidfile"_qs, u"--address=unix:tmpdir=/tmp"_qs,
                       u"--print-address=1"_qs});
  if (x.line().isEmpty() || session.line().isEmpty()) {
    std::fprintf(stderr, "startup_bench: the X server or the session bus did not start\n");
    return 1;
  }
  qputenv("DISPLAY", (u":"_qs + x.line()).toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("DBUS_SESSION_BUS_ADDRESS", session.line().toLatin1());
  const QString self = QCoreApplication::applicationFilePath();
  const QString bareProgram = QCoreApplication::applicationDirPath() + u"/startup_bare_window"_qs;
  const auto pair = [&](Steps& bare, Steps& full) {
    return Round(bareProgram, {}, "bare", bare) && Round(self, {u"--child"_qs}, "quotio", full);
  };
  Steps bare;
  Steps full;
  // A first pair warms the caches (files, fonts) and is not counted.
  Steps warm;
  if (!pair(warm, warm)) return 1;
  for (int i = 0; i < rounds; ++i) {
    if (!pair(bare, full)) return 1;
  }
  std::printf("start-up under Xvfb, median of %d alternating rounds, ms after the process was started\n", rounds);
  std::printf("%-12s %10s %10s\n", "step", "bare", "quotio");
  for (const char* step : {"main", "application", "fonts", "service", "window", "painted"}) {
    const auto b = bare.find(step);
    std::printf("%-12s %10s %10.2f\n", step,
                b == bare.end() ? "-" : std::to_string(Median(b->second)).substr(0, 6).c_str(), Median(full[step]));
  }
  const double ratio = Median(full["painted"]) / Median(bare["painted"]);
  std::printf("first paint: quotio's time / the bare window's = %.2f\n", ratio);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--child") return Child(argc, argv);
  return Parent(argc, argv);
}
