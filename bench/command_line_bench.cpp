// quotio on the command line beside bc: `quotio -e 1/2+1/3` against `bc -l`
// computing the same line, each a whole process, its CPU time (user and
// system, from the kernel's account of the child) in paired rounds whose order
// alternates. The manual time is quotio's; the counters give the medians of
// both and their ratio, which the program's start-up (the dynamic loader
// above all) decides.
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

#ifndef QUOTIO_EXE
#error "QUOTIO_EXE must name the built program"
#endif

extern char** environ;

namespace {

constexpr const char* kExpression = "1/2+1/3";
constexpr const char* kBc = "/usr/bin/bc";

// Runs `argv` with `input` on its standard input and its output dropped;
// returns its CPU time in seconds, or a negative number when it failed.
double ChildCpuSeconds(std::vector<const char*> argv, const std::string& input) {
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  // The whole input fits a pipe's buffer: written before the child starts.
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
  close(in[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EvaluateBesideBc(benchmark::State& state) {
  if (access(kBc, X_OK) != 0) {
    state.SkipWithError("bc is not installed (scripts/install-deps.sh)");
    return;
  }
  std::vector<double> quotio, bc;
  bool quotioFirst = true;
  for (auto _ : state) {
    double q = 0, b = 0;
    const auto runQuotio = [&] { q = ChildCpuSeconds({QUOTIO_EXE, "-e", kExpression}, ""); };
    const auto runBc = [&] { b = ChildCpuSeconds({kBc, "-l"}, std::string(kExpression) + "\n"); };
    if (quotioFirst) runQuotio(), runBc();
    else runBc(), runQuotio();
    quotioFirst = !quotioFirst;
    if (q < 0 || b < 0) {
      state.SkipWithError("a child failed");
      return;
    }
    quotio.push_back(q);
    bc.push_back(b);
    state.SetIterationTime(q);
  }
  const double mq = Median(quotio), mb = Median(bc);
  state.counters["quotio_cpu_ms"] = mq * 1e3;
  state.counters["bc_cpu_ms"] = mb * 1e3;
  state.counters["quotio/bc"] = mb > 0 ? mq / mb : 0;
}
BENCHMARK(BM_EvaluateBesideBc)->UseManualTime()->Iterations(201)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
