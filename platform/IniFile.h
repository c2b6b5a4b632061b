// Integer keys in a settings file of the INI private-profile format:
//
//   [FORM]
//   top=478
//
// Section and key names match without regard to ASCII case; blanks around
// names and values are ignored; lines starting with ";" are comments. Each
// call reads the file afresh and each write rewrites it at once, as the
// private-profile functions do.
#pragma once

#include <QString>
#include <string_view>
#include <utility>

class TIniFile {
 public:
  explicit TIniFile(QString fileName) : FileName_(std::move(fileName)) {}

  const QString& FileName() const { return FileName_; }

  // The decimal integer (optional sign) under section/key, or def when the
  // file, the section or the key is missing, or its value is not an integer
  // of 32 bits.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;

  // Writes value under section/key, creating the file, the section or the key
  // as needed. Every other line of the file, other sections and keys and
  // comments alike, stays byte for byte (the last line gains a line end if it
  // had none). The file is replaced only once the new contents are written
  // whole. Throws Exception "%s に書き込めません" with the file's path when it
  // cannot be written.
  void WriteInteger(std::string_view section, std::string_view key, int value);

 private:
  QString FileName_;
};
