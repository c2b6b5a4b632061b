// The line editing and history of the interactive mode: libedit's, loaded
// when the mode starts. The program links no line editor, so every other mode
// starts without it; where libedit cannot be loaded, lines are read plainly.
#pragma once

#include <optional>
#include <string>

class LineEditor {
 public:
  // `programName` is the name ~/.editrc settings are given under; the
  // history keeps at most `historyEntries` lines.
  LineEditor(const char* programName, int historyEntries);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The next line without its line end, after `prompt`; nothing at Ctrl-D
  // or at the input's end.
  std::optional<std::string> Read(const char* prompt);

  void AddHistory(const std::string& line);
  // A history file that cannot be read is taken as an empty history.
  void ReadHistory(const std::string& file);
  // False when the file could not be written; errno says why.
  bool WriteHistory(const std::string& file);

 private:
  struct Library;
  const Library* library_;  // null: plain lines, no history
};
