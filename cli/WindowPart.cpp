#include "WindowPart.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Translate.h"

// The part's folder relative to the installed program's (bin/ to
// lib/<triplet>/quotio/); the install rules set it.
#ifndef QUOTIO_WINDOW_FROM_BIN
#define QUOTIO_WINDOW_FROM_BIN ""
#endif

namespace {

// Where the part may be: the installed place, then beside the program's own
// file (a symbolic link followed: the folder the window also takes its help
// page and settings place from).
std::vector<std::filesystem::path> PlacesOfPart() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  std::vector<std::filesystem::path> places;
  if (*QUOTIO_WINDOW_FROM_BIN) places.push_back((folder / QUOTIO_WINDOW_FROM_BIN / kWindowPartFile).lexically_normal());
  places.push_back(folder / kWindowPartFile);
  return places;
}

}  // namespace

int RunWindowPart(int argc, char** argv) {
  std::string failure = std::string(kWindowPartFile) + " not found";
  WindowPartEntry entry = nullptr;
  for (const std::filesystem::path& place : PlacesOfPart()) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    // RTLD_LOCAL: the part's symbols stay its own, so its copy of the core's
    // code never meets the program's.
    void* part = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (part) entry = reinterpret_cast<WindowPartEntry>(dlsym(part, kWindowPartEntry));
    if (!entry) {
      const char* why = dlerror();
      failure = why ? why : "no entry";
    }
    break;
  }
  if (!entry) {
    std::fprintf(stderr, "quotio: %s\n", i18n::Format("the window cannot be loaded: %s", {failure}).c_str());
    return 1;
  }
  return entry(argc, argv);
}
