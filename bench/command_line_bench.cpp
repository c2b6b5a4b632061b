// quotio on the command line, each run a whole process timed by its CPU time
// (user and system, from the kernel's account of the child) in paired rounds
// whose order alternates; the manual time is the first of the pair, the
// counters give the medians of both and their ratio.
//
// BM_EvaluateBesideBc: `quotio -e 1/2+1/3` against `bc -l` computing the same
// line, a ratio the program's start-up (the dynamic loader above all) decides.
// BM_BatchIntoPipeBesideFile: `quotio -b IN -` over 200 000 lines, its
// standard output a pipe (read here as fast as it comes) against the same
// batch with its standard output a file.
// Every child runs in the same environment, a Japanese UTF-8 locale, none of
// the caller's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ordinary_expressions.h"

#ifndef QUOTIO_EXE
#error "QUOTIO_EXE must name the built program"
#endif

namespace {

constexpr const char* kExpression = "1/2+1/3";
constexpr const char* kBc = "/usr/bin/bc";

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The children's whole environment, none of the caller's: the locale the
// program's users have, and no one's home.
char* const* ChildEnvironment() {
  static const char* const env[] = {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8",
                                    nullptr};
  return const_cast<char* const*>(env);
}

// Runs `argv` with its standard input on `in` and its standard output on
// `out` (both closed here), reading `drain` (the other end of `out`'s pipe,
// or -1) until the child closes it; its CPU time in seconds, or a negative
// number when it failed.
double ChildCpuSeconds(std::vector<const char*> argv, int in, int out, int drain) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), ChildEnvironment());
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  close(out);
  if (spawned != 0) {
    if (drain >= 0) close(drain);
    return -1;
  }
  if (drain >= 0) {
    static char buffer[1 << 16];
    while (read(drain, buffer, sizeof buffer) > 0) {
    }
    close(drain);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs `argv` with `input` on its standard input and its output dropped.
double ChildCpuSecondsOn(const std::vector<const char*>& argv, const std::string& input) {
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  // The whole input fits a pipe's buffer: written before the child starts.
  const bool written = write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(in[1]);
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!written || out < 0) {
    close(in[0]);
    if (out >= 0) close(out);
    return -1;
  }
  return ChildCpuSeconds(argv, in[0], out, -1);
}

// Runs `argv` with its standard input from /dev/null and its standard output
// on `out`, drained as ChildCpuSeconds does.
double ChildCpuSecondsInto(const std::vector<const char*>& argv, int out, int drain) {
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    close(out);
    if (drain >= 0) close(drain);
    return -1;
  }
  return ChildCpuSeconds(argv, in, out, drain);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `first` and `second` (each gives a CPU time in seconds, negative when
// it failed) once per iteration, in alternating order so neither always has
// the warmer caches; reports their medians as `firstName`_cpu_ms and
// `secondName`_cpu_ms and their ratio; the iteration's time is the first's.
// False when a run failed (the state then says so).
template <typename First, typename Second>
bool PairedRuns(benchmark::State& state, const std::string& firstName, First first, const std::string& secondName,
                Second second) {
  std::vector<double> firstTimes, secondTimes;
  bool firstFirst = true;
  for (auto _ : state) {
    double a = -1, b = -1;
    if (firstFirst) {
      a = first();
      b = second();
    } else {
      b = second();
      a = first();
    }
    firstFirst = !firstFirst;
    if (a < 0 || b < 0) {
      state.SkipWithError("a child failed");
      return false;
    }
    firstTimes.push_back(a);
    secondTimes.push_back(b);
    state.SetIterationTime(a);
  }
  const double ma = Median(firstTimes), mb = Median(secondTimes);
  state.counters[firstName + "_cpu_ms"] = ma * 1e3;
  state.counters[secondName + "_cpu_ms"] = mb * 1e3;
  state.counters[firstName + "/" + secondName] = mb > 0 ? ma / mb : 0;
  return true;
}

void BM_EvaluateBesideBc(benchmark::State& state) {
  if (access(kBc, X_OK) != 0) {
    state.SkipWithError("bc is not installed (scripts/install-deps.sh)");
    return;
  }
  const auto quotio = [] { return ChildCpuSecondsOn({QUOTIO_EXE, "-e", kExpression}, ""); };
  const auto bc = [] { return ChildCpuSecondsOn({kBc, "-l"}, std::string(kExpression) + "\n"); };
  PairedRuns(state, "quotio", quotio, "bc", bc);
}
BENCHMARK(BM_EvaluateBesideBc)->UseManualTime()->Iterations(201)->Unit(benchmark::kMillisecond);

constexpr int kBatchLines = 200000;

void BM_BatchIntoPipeBesideFile(benchmark::State& state) {
  static const bench::BatchFolder folder(bench::OrdinaryExpressions(kBatchLines), "\n");
  const std::vector<const char*> argv = {QUOTIO_EXE, "-b", folder.input.c_str(), "-"};
  const auto intoPipe = [&] {
    int ends[2];
    return pipe2(ends, O_CLOEXEC) == 0 ? ChildCpuSecondsInto(argv, ends[1], ends[0]) : -1;
  };
  const auto intoFile = [&] {
    const int out = open(folder.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return out >= 0 ? ChildCpuSecondsInto(argv, out, -1) : -1;
  };
  if (!PairedRuns(state, "pipe", intoPipe, "file", intoFile)) return;
  state.SetItemsProcessed(state.iterations() * kBatchLines);
}
BENCHMARK(BM_BatchIntoPipeBesideFile)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
