#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "Cp932.h"
#include "Exception.h"
#include "MessageFormat.h"
#include "Messages.h"

namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key, value;
};

// The key and value of a "key=value" line, or nothing for a comment, a blank
// line or a line without "=".
std::optional<KeyLine> KeyValue(std::string_view line) {
  const auto t = Trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// The file's lines without their "\n"; a "\r" before it stays with the line.
std::vector<std::string> ReadLines(const QString& fileName, bool& exists) {
  std::vector<std::string> lines;
  QFile file(fileName);
  exists = file.open(QIODevice::ReadOnly);
  if (!exists) return lines;
  const QByteArray all = file.readAll();
  std::string_view rest(all.constData(), static_cast<std::size_t>(all.size()));
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    lines.emplace_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return lines;
}

std::optional<int> ParseInteger(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  bool exists = false;
  bool inSection = false;
  for (const auto& line : ReadLines(FileName_, exists)) {
    if (const auto name = SectionName(line)) {
      inSection = SameName(*name, section);
    } else if (inSection) {
      const auto kv = KeyValue(line);
      if (kv && SameName(kv->key, key)) return ParseInteger(kv->value).value_or(def);
    }
  }
  return def;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  bool exists = false;
  std::vector<std::string> lines = ReadLines(FileName_, exists);
  // New lines follow the file's own line ends.
  const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  const std::string cr = crlf ? "\r" : "";
  const std::string keyLine = std::string(key) + "=" + std::to_string(value) + cr;

  bool inSection = false, done = false;
  std::size_t sectionEnd = lines.size();  // after the section's last key line
  bool sectionFound = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (const auto name = SectionName(lines[i])) {
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) sectionFound = true, sectionEnd = i + 1;
    } else if (inSection) {
      const auto kv = KeyValue(lines[i]);
      if (kv && SameName(kv->key, key)) {
        lines[i] = keyLine;
        done = true;
      } else if (kv) {
        sectionEnd = i + 1;
      }
    }
  }
  if (!done) {
    if (sectionFound) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), keyLine);
    } else {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(cr);
      lines.push_back("[" + std::string(section) + "]" + cr);
      lines.push_back(keyLine);
    }
  }

  QByteArray contents;
  for (const auto& line : lines) {
    contents.append(line.data(), static_cast<qsizetype>(line.size()));
    contents.append('\n');
  }

  QSaveFile file(FileName_);
  file.setDirectWriteFallback(true);  // a directory we may not create files in
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
    throw Exception(FormatMessage(msg::kCannotWrite, ToCp932(QDir::toNativeSeparators(FileName_))));
}
