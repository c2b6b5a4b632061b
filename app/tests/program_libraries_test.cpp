// The quotio program starts like a small C tool: it links only the C and C++
// run-time libraries and GMP. Qt, ICU, D-Bus and fontconfig are the window
// part's, loaded only when a window opens.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch_support.h"

#ifndef QUOTIO_EXE
#error "QUOTIO_EXE must name the built program"
#endif

namespace {

// The DT_NEEDED entries of a 64-bit ELF file: the shared libraries the
// dynamic loader loads with it. Empty, with a test failure, for a file it
// cannot read.
std::vector<std::string> NeededLibraries(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (file.size() < sizeof header || file.compare(0, SELFMAG, ELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64) {
    ADD_FAILURE() << path << " is not a 64-bit ELF file";
    return {};
  }
  std::memcpy(&header, file.data(), sizeof header);
  const auto section = [&](std::size_t index) {
    Elf64_Shdr s;
    std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
    return s;
  };
  std::vector<std::string> needed;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (std::size_t at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, file.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) needed.emplace_back(file.c_str() + strings.sh_offset + entry.d_un.d_val);
    }
  }
  return needed;
}

}  // namespace

TEST(ProgramLibraries, OnlyTheRunTimeLibrariesAndGmp) {
  const std::vector<std::string> needed = NeededLibraries(QUOTIO_EXE);
  ASSERT_FALSE(needed.empty()) << "no DT_NEEDED read: the check would prove nothing";
  for (const std::string& library : needed) {
    const bool runTime = library.starts_with("ld-linux") || library == "libc.so.6" || library == "libm.so.6" ||
                         library == "libstdc++.so.6" || library == "libgcc_s.so.1" || library.starts_with("libgmp.so.");
    // A sanitizer build links the sanitizers' run time as well.
    const bool sanitizer = library.starts_with("libasan.so.") || library.starts_with("libubsan.so.");
    EXPECT_TRUE(runTime || sanitizer) << QUOTIO_EXE << " needs " << library;
  }
}

// A copy of the program without its part: the command line still works, and
// a window it cannot load is a clear failure, not a crash.
TEST(ProgramLibraries, WithoutTheWindowsPartOnlyTheWindowFails) {
  batch_test::TempDir dir;
  const std::filesystem::path program = dir / "quotio";
  std::filesystem::copy_file(QUOTIO_EXE, program);
  const auto run = [&](const std::string& arguments, std::string& output) {
    const std::string command = "env -i QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir.path() + "' '" +
                                program.string() + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  EXPECT_EQ(run("-e 1/2+1/3", output), 0);
  EXPECT_EQ(output, "5/6\n");
  output.clear();
  EXPECT_EQ(run("", output), 1);
  EXPECT_EQ(output, "quotio: the window cannot be loaded: quotio-window.so not found\n");
}
