/*
 * Converts between CF_TEXT bytes and lines; a received value goes through both directions, so that
 * each line end, however written, ends up as two blanks.
 */
#include "DdeData.h"

std::vector<std::string> LinesFromCfText(std::string_view bytes) {
  if (const auto zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    // CR LF is one line end but LF CR is two: "a\n\rb" gives {"a", "", "b"}.
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string CfTextFromLines(const std::vector<std::string>& lines) {
  std::string data;
  for (const auto& line : lines) {
    data += line;
    data += "\r\n";
  }
  data += '\0';
  return data;
}

std::string ValueLineFromCfText(std::string_view bytes) {
  std::string line = CfTextFromLines(LinesFromCfText(bytes));
  line.pop_back();  // the terminating zero
  for (char& c : line) {
    // CP932 bytes from 128 up are negative where char is signed; they fail this test either way
    // and stay.
    if (c >= 1 && c <= 31) c = ' ';
  }
  return line;
}

std::size_t CfTextSize(const std::vector<std::string>& lines) {
  std::size_t size = 1;
  for (const std::string& line : lines) size += line.size() + 2;
  return size;
}
