/*
 * Collects the platform names that apply, from the command line, else the environment, else the
 * desktop's own two, and tries them in order until one is usable. An X11 or Wayland name is tried
 * with a real connection that is closed at once, while other names pass untested. Nothing is kept
 * between calls, and a failed step counts as no display rather than as an error.
 */
#include "DisplayProbe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// An unset variable and an empty one both give the empty text, so callers need one test for the
// two.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A connection to the X server named by $DISPLAY, made and dropped again
// through libxcb's own entry points.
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
    // xcb_connect returns an object even when it fails, so the error state decides, not the
    // pointer.
    answers = connection && hasError(connection) == 0;
    if (connection) disconnect(connection);  // also frees a failed connection
  }
  dlclose(xcb);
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
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit with its closing zero: where sun_path holds 108 bytes, 107 characters pass
  // and 108 are refused.
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

bool PlatformUsable(std::string_view name) {
  name = name.substr(0, name.find(':'));  // "xcb:option=value"
  if (name == "xcb") return XServerAnswers();
  if (name.starts_with("wayland")) return WaylandAnswers();
  // An empty entry, such as the first one in ";xcb", names no platform.
  return !name.empty();
}

}  // namespace

bool DisplayAvailable(int argc, const char* const* argv) {
  std::string platforms;
  // Stops one short of the end, so that an option always has a value after it. The last option
  // given wins over earlier ones.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "-platform" || option == "--platform") platforms = argv[i + 1];
  }
  if (platforms.empty()) platforms = Environment("QT_QPA_PLATFORM");
  if (platforms.empty()) return XServerAnswers() || WaylandAnswers();

  std::string_view rest = platforms;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    if (PlatformUsable(rest.substr(0, end))) return true;
    if (end == std::string_view::npos) break;
    // For "wayland;xcb", end is 7: eight characters go and "xcb" is left, which has no separator
    // and ends the loop.
    rest.remove_prefix(end + 1);
  }
  return false;
}
