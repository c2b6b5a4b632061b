// Feeds arbitrary bytes, as a batch input file, through the whole windowless
// batch: the line reader, the text of the files in an encoding (CP932 or
// UTF-8, with its repair of what is not valid in it), the evaluation and the
// writer. Whatever the input holds, the run ends without an error, and the
// output is valid text in the encoding read, every line ended. A failed
// check stops the fuzzer, as do the sanitizers' findings.
//
// The first byte chooses the encoding (bit 0: UTF-8) and the line end (bit 1:
// CR LF); the rest is the file, held in a memory file opened by its /proc
// name. The output goes to another memory file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Batch.h"
#include "EncodedBatchText.h"
#include "FileEncoding.h"
#include "memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Contents(int fd) {
  std::string out;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    Check(n >= 0);
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const FileEncoding encoding = (data[0] & 1) ? FileEncoding::Utf8 : FileEncoding::Cp932;
  const std::string lineEnd = (data[0] & 2) ? "\r\n" : "\n";
  const int input = MemoryFile(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const int output = MemoryFile({});
  EncodedBatchText text(encoding, lineEnd, nullptr);
  RunBatch({NameOf(input), NameOf(output)}, &text);
  const std::string out = Contents(output);
  Check(IsValidText(out, encoding));
  Check(out.empty() || std::string_view(out).ends_with(lineEnd));
  close(input);
  close(output);
  return 0;
}
