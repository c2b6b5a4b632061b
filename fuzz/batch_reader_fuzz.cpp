// Feeds arbitrary bytes, as a batch input file, to the batch line reader at
// an arbitrary buffer size, and compares its lines with a plain splitter
// written from the rules: a Ctrl-Z ends the input; bytes 0 to 32 before a
// line are skipped; a line runs up to the next CR or LF or the end. Any
// difference stops the fuzzer, as do the sanitizers' findings.
//
// The first two bytes choose the buffer size (0 to 511; 0 is taken as 1),
// the rest is the file, held in a memory file opened by its /proc name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BatchReader.h"
#include "memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<std::string> ReferenceLines(std::string_view in) {
  in = in.substr(0, in.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  for (;;) {
    while (i < in.size() && static_cast<unsigned char>(in[i]) <= 32) ++i;
    if (i == in.size()) return lines;
    const std::size_t end = in.find_first_of("\r\n", i);
    const std::size_t stop = end == std::string_view::npos ? in.size() : end;
    lines.emplace_back(in.substr(i, stop - i));
    i = stop;
  }
}

std::vector<std::string> ReaderLines(std::string_view file, std::size_t bufferSize) {
  const int fd = MemoryFile(file);
  std::vector<std::string> lines;
  {
    BatchReader reader(NameOf(fd), bufferSize);
    std::string line;
    while (reader.NextLine(line)) lines.push_back(line);
    std::string untouched = "kept";
    Check(!reader.NextLine(untouched) && untouched == "kept");  // the end stays the end
    reader.Close();
  }
  close(fd);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t bufferSize = (data[0] | (data[1] << 8)) % 512;
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  Check(ReaderLines(file, bufferSize) == ReferenceLines(file));
  return 0;
}
