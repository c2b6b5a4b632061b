#include "Catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

// The 32-bit word at `at`, in the file's byte order; nothing past the end.
std::optional<std::uint32_t> Word(std::string_view bytes, std::size_t at, bool swapped) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  std::uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<unsigned char>(bytes[at + (swapped ? i : 3 - i)]);
    w = (w << 8) | b;
  }
  return w;
}

// The string of table entry `index` (length, offset) of the table at `table`.
std::optional<std::string_view> Entry(std::string_view bytes, std::uint32_t table, std::uint32_t index, bool swapped) {
  const std::size_t at = static_cast<std::size_t>(table) + 8u * index;
  const auto length = Word(bytes, at, swapped);
  const auto offset = Word(bytes, at + 4, swapped);
  if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) return std::nullopt;
  return bytes.substr(*offset, *length);
}

// Where the placeholder ("%s" or "%d") of a message is; npos when none.
std::size_t Placeholder(std::string_view message) {
  for (std::size_t at = message.find('%'); at != std::string_view::npos; at = message.find('%', at + 2)) {
    if (at + 1 < message.size() && (message[at + 1] == 's' || message[at + 1] == 'd')) return at;
  }
  return std::string_view::npos;
}

// A message split at its "{name}" placeholders: the texts around them and
// the names between; one text and no name when it has none.
struct NamedPattern {
  std::vector<std::string_view> texts;
  std::vector<std::string_view> names;
};

NamedPattern SplitAtNames(std::string_view message) {
  NamedPattern split;
  std::size_t from = 0;
  for (std::size_t at = message.find('{'); at != std::string_view::npos; at = message.find('{', at + 1)) {
    const std::size_t close = message.find('}', at);
    if (close == std::string_view::npos) break;
    const std::string_view name = message.substr(at + 1, close - at - 1);
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string_view::npos) continue;
    split.texts.push_back(message.substr(from, at - from));
    split.names.push_back(name);
    from = close + 1;
    at = close;
  }
  split.texts.push_back(message.substr(from));
  return split;
}

// `text` read as `pattern` filled in: each name's value, or nothing when the
// text is not made from it. A value ends at the first place the text after
// its placeholder follows, the last at the message's own end.
std::optional<std::vector<std::string_view>> NamedValues(const NamedPattern& pattern, std::string_view text) {
  if (!text.starts_with(pattern.texts.front())) return std::nullopt;
  std::vector<std::string_view> values;
  std::size_t at = pattern.texts.front().size();
  for (std::size_t i = 1; i < pattern.texts.size(); ++i) {
    const std::string_view after = pattern.texts[i];
    std::size_t end;
    if (i + 1 == pattern.texts.size()) {
      if (text.size() < at + after.size() || !text.ends_with(after)) return std::nullopt;
      end = text.size() - after.size();
    } else {
      end = after.empty() ? std::string_view::npos : text.find(after, at);
      if (end == std::string_view::npos) return std::nullopt;
    }
    values.push_back(text.substr(at, end - at));
    at = end + after.size();
  }
  return values;
}

}  // namespace

std::optional<MessageCatalog> MessageCatalog::Load(const std::string& path) {
  // stdio, not a file stream: the streams' locale machinery would be linked
  // into the command line and set up at its start.
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Close> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return std::nullopt;
  std::string bytes;
  char block[8192];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
  if (std::ferror(file.get())) return std::nullopt;
  return FromBytes(bytes);
}

std::optional<MessageCatalog> MessageCatalog::FromBytes(std::string_view bytes) {
  bool swapped = false;
  const auto magic = Word(bytes, 0, false);
  if (!magic) return std::nullopt;
  if (*magic != kMagic) {
    swapped = true;
    if (Word(bytes, 0, true) != kMagic) return std::nullopt;
  }
  const auto count = Word(bytes, 8, swapped);
  const auto originals = Word(bytes, 12, swapped);
  const auto translations = Word(bytes, 16, swapped);
  if (!count || !originals || !translations) return std::nullopt;
  MessageCatalog catalog;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto id = Entry(bytes, *originals, i, swapped);
    const auto text = Entry(bytes, *translations, i, swapped);
    if (!id || !text) return std::nullopt;
    // The header (the empty msgid) and plural forms (a NUL inside) are not
    // messages of this program.
    if (id->empty() || id->find('\0') != std::string_view::npos) continue;
    catalog.translations_.emplace(std::string(*id), std::string(*text));
    if (Placeholder(*id) != std::string_view::npos || !SplitAtNames(*id).names.empty())
      catalog.patterns_.emplace_back(*id);
  }
  return catalog;
}

std::optional<std::string> MessageCatalog::Find(std::string_view message) const {
  const auto found = translations_.find(std::string(message));
  if (found == translations_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> MessageCatalog::FindFilled(std::string_view text) const {
  if (auto exact = Find(text)) return exact;
  for (const std::string& pattern : patterns_) {
    const NamedPattern named = pattern.find('{') == std::string::npos ? NamedPattern{} : SplitAtNames(pattern);
    if (!named.names.empty()) {
      const auto values = NamedValues(named, text);
      if (!values) continue;
      // The translation has the same names, in its own order.
      const NamedPattern translation = SplitAtNames(translations_.at(pattern));
      std::string filled(translation.texts.front());
      for (std::size_t i = 0; i < translation.names.size(); ++i) {
        const auto name = std::find(named.names.begin(), named.names.end(), translation.names[i]);
        if (name == named.names.end()) return std::nullopt;
        filled += (*values)[static_cast<std::size_t>(name - named.names.begin())];
        filled += translation.texts[i + 1];
      }
      return filled;
    }
    const std::size_t at = Placeholder(pattern);
    const std::string_view before = std::string_view(pattern).substr(0, at);
    const std::string_view after = std::string_view(pattern).substr(at + 2);
    if (text.size() < before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after)) continue;
    const std::string_view filling = text.substr(before.size(), text.size() - before.size() - after.size());
    if (pattern[at + 1] == 'd' &&
        (filling.empty() || filling.find_first_not_of("-0123456789") != std::string_view::npos))
      continue;
    std::string translated = translations_.at(pattern);
    const std::size_t slot = Placeholder(translated);
    if (slot == std::string::npos) return translated;
    return translated.replace(slot, 2, filling);
  }
  return std::nullopt;
}
