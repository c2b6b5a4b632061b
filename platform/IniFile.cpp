#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cp932.h"
#include "Cp932Bytes.h"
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

// A descriptor closed at the end of the scope unless Close() took it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // close(2), checked: a file system may report a failed write only here.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 || errno == EINTR;  // on Linux EINTR leaves it closed
  }

 private:
  int fd_;
};

// A settings file as read: its bytes, a byte order mark apart, and its lines
// (views into the bytes) without their "\n"; a "\r" before it stays with the
// line.
struct Contents {
  bool exists = false;
  bool tooBig = false;      // over TIniFile::kMaxBytes: neither read nor rewritten
  bool unreadable = false;  // there, but it could not be read: not rewritten
  bool notRegular = false;  // a folder, a FIFO, a device, a socket: never opened
  std::string_view bom;
  QByteArray bytes;
  std::vector<std::string_view> lines;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reads up to `limit` bytes from the descriptor; nothing when a read fails.
std::optional<QByteArray> ReadUpTo(int fd, std::size_t limit) {
  QByteArray bytes;
  char buffer[65536];
  while (static_cast<std::size_t>(bytes.size()) < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - static_cast<std::size_t>(bytes.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

// Only a regular file is a settings file, through symbolic links or not: a
// FIFO would hold the program in its open until someone writes to it, a
// device may answer the open itself. Nothing else is opened, and the open
// never waits (O_NONBLOCK) should the file change its kind meanwhile.
Contents Read(const QString& fileName) {
  Contents c;
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) {
    // Missing (a dangling link too) is an empty file; anything else (a
    // folder on the way without rights, a loop of links) is not.
    c.unreadable = errno != ENOENT && errno != ENOTDIR;
    c.exists = c.unreadable;
    return c;
  }
  c.exists = true;
  if (!S_ISREG(st.st_mode)) {
    c.notRegular = true;
    return c;
  }
  Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    c.unreadable = true;
    return c;
  }
  if (!S_ISREG(st.st_mode)) {
    c.notRegular = true;
    return c;
  }
  // At most one byte over the bound.
  std::optional<QByteArray> bytes = ReadUpTo(fd.get(), TIniFile::kMaxBytes + 1);
  if (!bytes) {
    c.unreadable = true;
    return c;
  }
  c.bytes = std::move(*bytes);
  if (static_cast<std::size_t>(c.bytes.size()) > TIniFile::kMaxBytes) {
    c.tooBig = true;
    c.bytes.clear();
    return c;
  }
  std::string_view rest(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()));
  if (rest.starts_with(kUtf8Bom)) {
    c.bom = kUtf8Bom;
    rest.remove_prefix(kUtf8Bom.size());
  }
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    c.lines.push_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return c;
}

[[noreturn]] void Throw(std::string_view message, const QString& fileName) {
  throw Exception(FormatMessage(message, ToCp932(QDir::toNativeSeparators(fileName))));
}
[[noreturn]] void ThrowCannotWrite(const QString& fileName) { Throw(msg::kCannotWrite, fileName); }

// Writes all of `bytes` at the descriptor's offset; false at the first
// failed write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// fsync, where the file system has it at all.
bool Sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Rewrites the file where it is, for a folder that takes no new file: the
// disk first gives room for the whole (the file's size unchanged meanwhile),
// so the writes after cannot run out of it.
bool RewriteInPlace(const QByteArray& path, std::string_view bytes) {
  Descriptor fd(::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return false;
  if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    return false;
  }
  return WriteAll(fd.get(), bytes) && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 && Sync(fd.get()) &&
         fd.Close();
}

// The file a write goes to: `fileName`, or through its symbolic links (a
// chain of them) the file they name, whether it exists or not.
QString WriteTarget(const QString& fileName) {
  QString path = fileName;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on a chain
    const QFileInfo link(path);
    if (!link.isSymLink()) return path;
    path = link.symLinkTarget();  // absolute, relative targets resolved
  }
  return fileName;
}

// Replaces the file's contents with `bytes` as a whole or not at all (see
// TIniFile::WriteIntegers). False on failure, the old file left as it was.
bool SaveWhole(const QString& fileName, std::string_view bytes) {
  // Through symbolic links to the file they name, which keeps the links; a
  // link that names no file yet makes that file.
  const QString target = WriteTarget(fileName);
  const QByteArray path = QFile::encodeName(target);
  struct stat old {};
  const bool existed = ::stat(path.constData(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;  // never replaced by a regular file

  const QFileInfo where(target);
  QByteArray temp = QFile::encodeName(where.absolutePath() + u"/."_qs + where.fileName() + u".XXXXXX"_qs);
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    const bool folderClosed = errno == EACCES || errno == EPERM || errno == EROFS;
    return existed && folderClosed && RewriteInPlace(path, bytes);
  }
  // The new file takes the old one's permissions, or those of a file made
  // the usual way.
  mode_t mode = existed ? (old.st_mode & 07777) : 0;
  if (!existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && Sync(fd.get()) && fd.Close();
  if (!written || ::rename(temp.constData(), path.constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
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
  const Contents contents = Read(FileName_);
  bool inSection = false;
  for (const std::string_view line : contents.lines) {
    if (const auto name = SectionName(line)) {
      inSection = SameCp932Name(*name, section);
    } else if (inSection) {
      const auto kv = KeyValue(line);
      if (kv && SameCp932Name(kv->key, key)) return ParseInteger(kv->value).value_or(def);
    }
  }
  return def;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteIntegers(section, {{key, value}});
}

void TIniFile::WriteIntegers(std::string_view section, std::initializer_list<Key> keys) {
  const Contents contents = Read(FileName_);
  if (contents.notRegular) Throw(msg::kNotARegularFile, FileName_);
  if (contents.unreadable) Throw(msg::kCannotReadKept, FileName_);
  if (contents.tooBig) ThrowCannotWrite(FileName_);
  // Lines are views into the file's bytes, new ones owned here.
  std::vector<std::string_view> lines = contents.lines;
  std::vector<std::unique_ptr<std::string>> made;
  const auto make = [&](std::string text) -> std::string_view {
    made.push_back(std::make_unique<std::string>(std::move(text)));
    return *made.back();
  };
  // New lines follow the file's own line ends.
  const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  const std::string cr = crlf ? "\r" : "";

  for (const Key& k : keys) {
    const std::string_view keyLine = make(std::string(k.name) + "=" + std::to_string(k.value) + cr);
    bool inSection = false, done = false, sectionFound = false;
    std::size_t sectionEnd = lines.size();  // after the section's last key line
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
      if (const auto name = SectionName(lines[i])) {
        if (inSection) break;
        inSection = SameCp932Name(*name, section);
        if (inSection) sectionFound = true, sectionEnd = i + 1;
      } else if (inSection) {
        const auto kv = KeyValue(lines[i]);
        if (kv && SameCp932Name(kv->key, k.name)) {
          lines[i] = keyLine;
          done = true;
        } else if (kv) {
          sectionEnd = i + 1;
        }
      }
    }
    if (done) continue;
    if (sectionFound) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), keyLine);
    } else {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(make(cr));
      lines.push_back(make("[" + std::string(section) + "]" + cr));
      lines.push_back(keyLine);
    }
  }

  std::string bytes(contents.bom);
  for (const std::string_view line : lines) {
    bytes += line;
    bytes += '\n';
  }
  if (!SaveWhole(FileName_, bytes)) ThrowCannotWrite(FileName_);
}
