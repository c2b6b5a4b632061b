// Integer keys in a settings file of the INI private-profile format:
//
//   [FORM]
//   top=478
//
// Section and key names match without regard to ASCII case; blanks around
// names and values are ignored; lines starting with ";" are comments; a UTF-8
// byte order mark at the start is no part of the first line. Each call reads
// the file afresh and each write rewrites it at once, as the private-profile
// functions do.
//
// A settings file holds a few lines. One over kMaxBytes is none the program
// wrote: it is neither read (every key reads as missing) nor rewritten (a
// write fails), so a runaway file costs neither memory nor time at exit.
//
// Only a regular file is read or written, directly or through symbolic links
// (a write goes through them to the file they name, made when missing). A
// folder, FIFO, device or socket in its place is never opened and never
// replaced, and a file that is there but cannot be read (no read right) is
// not rewritten either: every key reads as missing, and a write fails with a
// message that says why.
#pragma once

#include <QString>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

class TIniFile {
 public:
  static constexpr std::size_t kMaxBytes = 1 << 20;

  struct Key {
    std::string_view name;
    int value;
  };

  explicit TIniFile(QString fileName) : FileName_(std::move(fileName)) {}

  const QString& FileName() const { return FileName_; }

  // The decimal integer (optional sign) under section/key, or def when the
  // file, the section or the key is missing, or its value is not an integer
  // of 32 bits.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;

  // Writes value under section/key, creating the file, the section or the key
  // as needed. Every other line of the file, other sections and keys and
  // comments alike, stays byte for byte (the last line gains a line end if it
  // had none). Throws Exception "%s に書き込めません" with the file's path when
  // it cannot be written, "%s を読み込めないため、書き換えません" when it is
  // there but cannot be read, "%s は通常のファイルではないため、使えません"
  // when it is no regular file; the file is then as it was.
  void WriteInteger(std::string_view section, std::string_view key, int value);

  // The same for several keys of one section, in one rewrite of the file.
  //
  // The new contents go to a new file beside the old one, every write, the
  // flush to the disk and the close checked, and only then take the old
  // one's name, so a full disk or any other failure leaves the old file
  // whole. Where the folder takes no new file (the file alone is writable),
  // the file is rewritten in place once the disk has given room for all of
  // it.
  void WriteIntegers(std::string_view section, std::initializer_list<Key> keys);

 private:
  QString FileName_;
};
