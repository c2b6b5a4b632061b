#include "DisplayProbe.h"

// Qt's own plugin folder, as its build installed it (the window part loads
// that Qt).
#ifndef QUOTIO_QT_PLUGINS_DIR
#error "QUOTIO_QT_PLUGINS_DIR must name Qt's plugin folder"
#endif

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A connection to the X server named by $DISPLAY, made and dropped again
// through libxcb's own entry points; the library stays loaded when the server
// answers.
bool XServerAnswers() {
  if (Environment("DISPLAY").empty()) return false;
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answers = false;
  if (connect && hasError && disconnect) {
    void* connection = connect(nullptr, nullptr);
    answers = connection && hasError(connection) == 0;
    if (connection) disconnect(connection);  // also frees a failed connection
  }
  // The window's part, loaded next when the server answers, needs the same
  // library: kept, it is not unmapped only to be mapped and relocated again.
  if (!answers) dlclose(xcb);
  return answers;
}

// The compositor's socket: $WAYLAND_DISPLAY (default wayland-0), relative to
// $XDG_RUNTIME_DIR unless it is a path.
bool WaylandAnswers() {
  std::string socketPath = Environment("WAYLAND_DISPLAY");
  if (socketPath.empty()) socketPath = "wayland-0";
  if (socketPath.front() != '/') {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    socketPath = runtime + "/" + socketPath;
  }
  return UnixSocketAnswers(socketPath);
}

// Where Qt looks for platform plugins: the "platforms" folder of each plugin
// folder ($QT_PLUGIN_PATH, Qt's own, the program's folder), and
// $QT_QPA_PLATFORM_PLUGIN_PATH itself.
std::vector<std::filesystem::path> PlatformPluginFolders() {
  std::vector<std::filesystem::path> folders;
  const auto addList = [&folders](const std::string& list, const char* below) {
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) folders.push_back(std::filesystem::path(list.substr(start, end - start)) / below);
      start = end + 1;
    }
  };
  addList(Environment("QT_QPA_PLATFORM_PLUGIN_PATH"), "");
  addList(Environment("QT_PLUGIN_PATH"), "platforms");
  folders.push_back(std::filesystem::path(QUOTIO_QT_PLUGINS_DIR) / "platforms");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(program.parent_path() / "platforms");
  return folders;
}

// Whether the plugin of an X11 or Wayland platform is installed ("wayland" is
// the generic Wayland plugin; "wayland-egl" and the like have their own).
bool PluginInstalled(std::string_view platform) {
  const std::string file = platform == "wayland" ? "libqwayland-generic.so" : "libq" + std::string(platform) + ".so";
  std::error_code error;
  for (const std::filesystem::path& folder : PlatformPluginFolders()) {
    if (std::filesystem::exists(folder / file, error)) return true;
  }
  return false;
}

bool PlatformUsable(std::string_view name) {
  if (name == "xcb") return PluginInstalled(name) && XServerAnswers();
  if (name.starts_with("wayland")) return PluginInstalled(name) && WaylandAnswers();
  return !name.empty();
}

}  // namespace

DisplayChoice ChooseDisplay(std::string_view requested, bool onCommandLine,
                            const std::function<bool(std::string_view platform)>& usable) {
  std::string_view rest = requested;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    if (usable(entry.substr(0, entry.find(':')))) return {true, ""};  // "xcb:option=value"
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (onCommandLine) return {};
  // The desktop's own: Qt picks X11 or Wayland by the session, trying the
  // other next in some sessions but not in all; when only one works, it is
  // named.
  const bool x11 = usable("xcb");
  const bool wayland = usable("wayland");
  if (x11 && wayland) return {true, requested.empty() ? "" : "xcb;wayland"};
  if (x11) return {true, "xcb"};
  if (wayland) return {true, "wayland"};
  return {};
}

bool DisplayAvailable(int argc, const char* const* argv) {
  std::string requested;
  bool onCommandLine = false;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "-platform" || option == "--platform") {
      requested = argv[i + 1];
      onCommandLine = true;
    }
  }
  if (!onCommandLine) requested = Environment("QT_QPA_PLATFORM");
  const DisplayChoice choice = ChooseDisplay(requested, onCommandLine, PlatformUsable);
  if (!choice.platform.empty()) setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
  return choice.available;
}

bool UnixSocketAnswers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}
