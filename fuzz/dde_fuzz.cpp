// Feeds arbitrary bytes to what the evaluation service does with the data it
// receives, without a bus: a run of pokes and executes on one item, each
// received text split into lines as the server splits it, each executed text
// run as the window's macro handler runs it.
//
// Input: a sequence of transactions, each one kind byte (even: poke, odd:
// execute), a length in two bytes (little-endian, cut to what is left) and
// that many bytes of received data.
//
// Besides the sanitizers' findings it stops on a broken promise: lines that
// differ from a plain reference splitter, item data that does not read back
// as the item's lines, a client's value line holding a control byte, or a
// macro of the three words that leaves anything but one non-empty line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DdeData.h"
#include "DdeMacro.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// One byte at a time: a line ends at CR, at LF, or at the LF of a CR LF; the
// text ends at its first zero.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false, afterCr = false;
  for (const char c : bytes) {
    if (c == '\0') break;
    if (c == '\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = c == '\r';
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

bool IsOneLine(const std::string& s) { return s.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos; }

std::vector<std::string> Received(std::string_view bytes) {
  std::vector<std::string> lines = LinesFromCfText(bytes);
  Check(lines == ReferenceLines(bytes));
  for (const auto& line : lines) Check(IsOneLine(line));
  return lines;
}

// What a request or an advise of the item sends, and what a client keeps.
void CheckItemData(const std::vector<std::string>& lines) {
  const std::string data = CfTextFromLines(lines);
  Check(!data.empty() && data.find('\0') == data.size() - 1);
  Check(LinesFromCfText(data) == lines);
  for (const char c : ValueLineFromCfText(data)) Check(c < 1 || c > 31);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> item{""};
  while (input.size() >= 3) {
    const bool execute = (static_cast<unsigned char>(input[0]) & 1) != 0;
    const std::size_t length =
        static_cast<unsigned char>(input[1]) | static_cast<std::size_t>(static_cast<unsigned char>(input[2])) << 8;
    input.remove_prefix(3);
    const std::string_view received = input.substr(0, length);
    input.remove_prefix(received.size());

    if (!execute) {
      item = Received(received);
    } else {
      const std::vector<std::string> macro = Received(received);
      const std::optional<std::string> text = MacroResult(macro, item.empty() ? std::string() : item.front());
      const bool known =
          !macro.empty() && (macro.front() == "calc" || macro.front() == "frac" || macro.front() == "tai");
      Check(text.has_value() == known);
      if (text) {
        Check(!text->empty() && IsOneLine(*text));
        item = {*text};
      }
    }
    CheckItemData(item);
  }
  return 0;
}
