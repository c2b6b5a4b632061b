// The window's start-up as a user sees it: from the process's start to the
// settled frame, the last change on the screen after which it stays
// unchanged for a quiet period (which is not counted). Measured from
// outside, on an X server of the benchmark's own (Xvfb) through its damage
// events (screen_changes.h), in rounds that start, alternately, quotio as
// installed (the program and its window's part copied into an installed
// tree) and startup_bare_window, a bare Qt Widgets window with an editable
// combo box and a label. Both run on a private session bus, with HOME, the
// XDG folders and the locale set here. The first (settled) frame's medians
// and their ratio are reported; the first change on the screen (the first
// paint) beside them.
//
//   STARTUP_ROUNDS=n   rounds of the pair (default 11), after one uncounted
//   STARTUP_WM=openbox a window manager on the X server (default none)
//   STARTUP_TRACE=1    every change on the screen to standard error
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "private_bus.h"
#include "screen_changes.h"
#include "x_window_manager.h"

#if !defined(QUOTIO_EXE) || !defined(QUOTIO_WINDOW_PART) || !defined(BARE_WINDOW_EXE)
#error "QUOTIO_EXE, QUOTIO_WINDOW_PART and BARE_WINDOW_EXE must name the built programs"
#endif
#if !defined(QUOTIO_WINDOW_FROM_BIN) || !defined(QUOTIO_DATA_FROM_BIN)
#error "QUOTIO_WINDOW_FROM_BIN and QUOTIO_DATA_FROM_BIN must name the installed folders (QuotioInstall.cmake)"
#endif

namespace {

namespace fs = std::filesystem;
using startup::Changes;
using startup::Now;
using startup::ScreenChanges;

constexpr int kDefaultRounds = 11;
constexpr double kQuiet = 0.5;   // seconds without a change: the frame has settled
constexpr double kLimit = 30.0;  // seconds a start may take before the round fails

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// A process of the benchmark's own; ended (SIGTERM) with its object.
class Child {
 public:
  // Starts argv with env; with `report`, its standard output is a pipe whose
  // first line the caller reads (a server's address, its display).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool report = false) {
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (report && pipe2(out, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), vars.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] >= 0) close(out[1]);
    if (out[0] >= 0) {
      char c;
      while (read(out[0], &c, 1) == 1 && c != '\n') line_ += c;
      close(out[0]);
    }
  }
  ~Child() { End(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& line() const { return line_; }
  // Whether it is still running (it has not ended on its own).
  bool running() {
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

// quotio as `make install` lays it out, in `root`: the program in bin/, its
// part where the program looks for it first, the data folder that tells the
// program it is installed (so its settings go to XDG_CONFIG_HOME), the
// catalogs. Returns the program's path.
std::string InstalledTree(const fs::path& root) {
  const fs::path bin = root / "bin", part = bin / QUOTIO_WINDOW_FROM_BIN, data = bin / QUOTIO_DATA_FROM_BIN;
  fs::create_directories(bin);
  fs::create_directories(part);
  fs::create_directories(data);
  fs::copy_file(QUOTIO_EXE, bin / "quotio");
  fs::copy_file(QUOTIO_WINDOW_PART, part / fs::path(QUOTIO_WINDOW_PART).filename());
  for (const char* page : {"quotio.html", "quotio.en.html", "quotio.css"})
    fs::copy_file(fs::path(QUOTIO_SOURCE_DIR) / "app/data" / page, data / page);
  fs::create_directory_symlink(QUOTIO_LOCALE_DIR, root / "share/locale");
  return (bin / "quotio").string();
}

// The children's whole environment: none of the caller's desktop.
std::vector<std::string> ChildEnvironment(const fs::path& home, const std::string& display, const std::string& bus) {
  const char* path = std::getenv("PATH");
  return {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
          "HOME=" + home.string(),
          "XDG_CONFIG_HOME=" + (home / ".config").string(),
          "XDG_DATA_HOME=" + (home / ".local/share").string(),
          "XDG_STATE_HOME=" + (home / ".local/state").string(),
          "XDG_CACHE_HOME=" + (home / ".cache").string(),
          "XDG_RUNTIME_DIR=" + home.string(),
          "LANG=ja_JP.UTF-8",
          "LC_ALL=ja_JP.UTF-8",
          "DISPLAY=" + display,
          "DBUS_SESSION_BUS_ADDRESS=" + bus};
}

struct Round {
  double first, settled;  // ms after the start
};

// One start of argv, timed to its first and its settled frame; the program
// is ended once it has settled. Nothing when it failed.
std::optional<Round> Start(ScreenChanges& screen, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const char* kind, bool trace) {
  screen.WaitForQuiet(kQuiet, kLimit, false, Now());  // what the last round left (its window going)
  if (trace) std::fprintf(stderr, "%s\n", kind);
  const double start = Now();
  Child child(argv, env);
  const Changes changes = screen.WaitForQuiet(kQuiet, kLimit, true, start);
  if (!child.running() || changes.count == 0 || Now() - start >= kLimit) {
    std::fprintf(stderr, "startup_bench: %s did not come up and settle\n", kind);
    return std::nullopt;
  }
  return Round{(changes.first - start) * 1e3, (changes.last - start) * 1e3};
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Measure() {
  const int rounds = std::max(1, EnvInt("STARTUP_ROUNDS", kDefaultRounds));
  const bool trace = EnvInt("STARTUP_TRACE", 0) != 0;
  const char* manager = std::getenv("STARTUP_WM");
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/dbus-daemon", X_OK) != 0) {
    std::printf("startup_bench: Xvfb or dbus-daemon missing, nothing measured\n");
    return 0;
  }
  std::string pattern = (fs::temp_directory_path() / "quotio-startup-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{dir};
  const fs::path home = dir / "home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  const std::string quotio = InstalledTree(dir / "usr");

  const std::vector<std::string> plain = {"PATH=/usr/bin:/bin", "HOME=" + home.string()};
  Child x({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, plain, true);
  const PrivateSessionBus bus;
  if (x.line().empty() || bus.address().empty()) {
    std::fprintf(stderr, "startup_bench: the X server or the session bus did not start\n");
    return 1;
  }
  const std::string display = ":" + x.line();
  ScreenChanges screen(display, trace);
  if (!screen.ok()) {
    std::fprintf(stderr, "startup_bench: no DAMAGE extension on %s\n", display.c_str());
    return 1;
  }
  const std::vector<std::string> env = ChildEnvironment(home, display, bus.address());
  std::optional<Child> wm;
  if (manager && *manager) {
    wm.emplace(std::vector<std::string>{"/usr/bin/" + std::string(manager)}, env);
    const double until = Now() + kLimit;
    while (!WindowManagerRunning(screen.connection(), screen.root()) && Now() < until)
      screen.WaitForQuiet(0.02, 0.02, false, Now());
    if (!WindowManagerRunning(screen.connection(), screen.root())) {
      std::fprintf(stderr, "startup_bench: %s did not start\n", manager);
      return 1;
    }
  }

  std::vector<double> bareFirst, bareSettled, quotioFirst, quotioSettled;
  // The first pair warms the caches (files, fonts) and writes quotio's
  // settings file, which every counted start then reads; it is not counted.
  for (int i = -1; i < rounds; ++i) {
    std::optional<Round> bare, full;
    const auto runBare = [&] { bare = Start(screen, {BARE_WINDOW_EXE}, env, "bare", trace); };
    const auto runQuotio = [&] { full = Start(screen, {quotio}, env, "quotio", trace); };
    if (i % 2 == 0) runBare(), runQuotio();
    else runQuotio(), runBare();
    if (!bare || !full) return 1;
    if (i < 0) continue;
    bareFirst.push_back(bare->first);
    bareSettled.push_back(bare->settled);
    quotioFirst.push_back(full->first);
    quotioSettled.push_back(full->settled);
  }
  std::printf("start-up under Xvfb%s%s, median of %d alternating rounds, ms after the process was started\n",
              manager && *manager ? " with " : "", manager && *manager ? manager : " (no window manager)", rounds);
  std::printf("%-16s %10s %10s %8s\n", "frame", "bare", "quotio", "ratio");
  const double bf = Median(bareFirst), bs = Median(bareSettled), qf = Median(quotioFirst), qs = Median(quotioSettled);
  std::printf("%-16s %10.1f %10.1f %8.2f\n", "first change", bf, qf, bf > 0 ? qf / bf : 0);
  std::printf("%-16s %10.1f %10.1f %8.2f\n", "settled frame", bs, qs, bs > 0 ? qs / bs : 0);
  std::printf("settled frame: quotio's time / the bare window's = %.2f\n", bs > 0 ? qs / bs : 0);
  return 0;
}

}  // namespace

int main() {
  // A file of the installed tree that cannot be copied: said, and the
  // temporary folder still removed on the way out.
  try {
    return Measure();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    return 1;
  }
}
