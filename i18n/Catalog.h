// One compiled message catalog (a .mo file as msgfmt writes it): the
// translation of each message of the program into one language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MessageCatalog {
 public:
  // An empty catalog: every message is left as it is.
  MessageCatalog() = default;

  // Reads the .mo file `path`; nothing when it is missing or not a catalog.
  static std::optional<MessageCatalog> Load(const std::string& path);
  // The same from the file's bytes.
  static std::optional<MessageCatalog> FromBytes(std::string_view bytes);

  // The translation of `message` (as the catalog's msgid), or nothing.
  std::optional<std::string> Find(std::string_view message) const;

  // The translation of a text made from a message with one "%s" or "%d"
  // filled in ("%s に書き込めません" filled with a file name): the message
  // is found by the text before and after its placeholder, and the
  // translation gets the same filling. Exact messages are found first.
  // A message with "{name}" placeholders ("unread text at column {column}:
  // '{rest}'") is found the same way, each name's value going to the same
  // name in the translation, wherever it stands there.
  std::optional<std::string> FindFilled(std::string_view text) const;

 private:
  std::unordered_map<std::string, std::string> translations_;
  // The msgids with a placeholder, for FindFilled.
  std::vector<std::string> patterns_;
};
