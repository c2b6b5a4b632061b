// A bus client written straight on the socket, for the clients QtDBus would
// not let a test be: one that sends and never reads what comes back, or one
// whose connection is simply gone. It speaks just enough of the D-Bus wire
// protocol for that: EXTERNAL authentication, Hello, method calls with
// arguments of the types u, s, b and ay, and reading one reply's first u.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace raw_bus {

// One argument of a call: u, s, b or ay.
struct Bytes {
  std::string bytes;
};
using Arg = std::variant<std::uint32_t, std::string, bool, Bytes>;

class Client {
 public:
  // Connects to the bus of DBUS_SESSION_BUS_ADDRESS (unix:path= or
  // unix:abstract=), authenticates and says Hello. ok() tells whether it got
  // that far.
  Client() {
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = env ? env : "";
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    socklen_t length = 0;
    if (const auto path = Value(address, "path="); !path.empty() && path.size() < sizeof where.sun_path) {
      std::memcpy(where.sun_path, path.data(), path.size());
      length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    } else if (const auto name = Value(address, "abstract="); !name.empty() && name.size() < sizeof where.sun_path) {
      std::memcpy(where.sun_path + 1, name.data(), name.size());
      length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    } else {
      return;
    }
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&where), length) != 0) {
      Close();
      return;
    }

    std::string uid;
    for (const char c : std::to_string(getuid())) uid += Hex(static_cast<unsigned char>(c));
    if (!Write(std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n")) {
      Close();
      return;
    }
    std::string line;
    char c;
    while (line.find("\r\n") == std::string::npos && read(fd_, &c, 1) == 1) line += c;
    if (line.rfind("OK ", 0) != 0 || !Write("BEGIN\r\n")) {
      Close();
      return;
    }
    // Hello's reply is the connection's unique name, a string.
    const std::optional<std::string> hello =
        CallForReply("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {});
    ok_ = hello.has_value();
    if (hello && hello->size() >= Header(*hello).bodyStart + 4) {
      std::uint32_t length;
      std::memcpy(&length, hello->data() + Header(*hello).bodyStart, 4);
      uniqueName_ = hello->substr(Header(*hello).bodyStart + 4, length);
    }
  }
  ~Client() { Close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool ok() const { return ok_; }
  // The name the bus gave the connection (":1.42").
  const std::string& uniqueName() const { return uniqueName_; }

  // Sends a method call and reads nothing. Returns its serial, or 0 when the
  // socket would not take it.
  std::uint32_t Send(std::string_view destination, std::string_view path, std::string_view interface,
                     std::string_view member, const std::vector<Arg>& args) {
    const std::uint32_t serial = ++serial_;
    return Write(MethodCall(serial, destination, path, interface, member, args)) ? serial : 0;
  }

  // Sends a method call and reads until its reply: the reply's first u
  // argument (or, with anyReply, just that a method return came), nothing
  // for an error reply or a closed socket. Whatever else arrives meanwhile
  // is read and dropped.
  std::optional<std::uint32_t> CallForU32(std::string_view destination, std::string_view path,
                                          std::string_view interface, std::string_view member,
                                          const std::vector<Arg>& args, bool anyReply = false) {
    const std::optional<std::string> message = CallForReply(destination, path, interface, member, args);
    if (!message) return std::nullopt;
    if (anyReply) return 0;
    const std::size_t bodyStart = Header(*message).bodyStart;
    if (message->size() < bodyStart + 4) return std::nullopt;
    std::uint32_t value;
    std::memcpy(&value, message->data() + bodyStart, 4);
    return value;
  }

  // Sends a method call and reads until its reply, like CallForU32 with
  // anyReply, but answers the pings (org.freedesktop.DBus.Peer.Ping) that
  // come meanwhile late: only once nothing has come for `idleMs`, as a
  // client whose bus library reads its socket seldom would. Whether the
  // reply was a method return; false when none has come `timeoutMs` after
  // the last answer.
  bool CallAnsweringPingsLate(std::string_view destination, std::string_view path, std::string_view interface,
                              std::string_view member, const std::vector<Arg>& args, int idleMs, int timeoutMs) {
    const std::uint32_t serial = Send(destination, path, interface, member, args);
    if (serial == 0) return false;
    int idleSince = 0;  // ms waited since something came or a ping was answered
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, idleMs) == 0) {
        idleSince += idleMs;
        if (!pings_.empty()) {
          for (const auto& [sender, pingSerial] : pings_) {
            if (!Write(MethodReturn(++serial_, pingSerial, sender))) return false;
          }
          pings_.clear();
          idleSince = 0;
        } else if (idleSince >= timeoutMs) {
          return false;
        }
        continue;
      }
      std::string message;
      if (!ReadMessage(message)) return false;
      const HeaderInfo header = Header(message);
      if (header.type == 1 && header.member == "Ping") pings_.emplace_back(header.sender, header.serial);
      if (header.replySerial == serial) return header.type == 2;
    }
  }

  // Closes the socket at once, whatever was in flight: to the bus the
  // client is gone.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  static std::string Value(const std::string& address, const std::string& key) {
    const auto at = address.find(key);
    if (at == std::string::npos || (at > 0 && address[at - 1] != ':' && address[at - 1] != ',')) return {};
    const auto start = at + key.size();
    return address.substr(start, address.find(',', start) - start);
  }
  static std::string Hex(unsigned char c) {
    const char* digits = "0123456789abcdef";
    return {digits[c >> 4], digits[c & 15]};
  }

  // Sends a method call and reads until its reply: the whole method return,
  // nothing for an error reply or a closed socket.
  std::optional<std::string> CallForReply(std::string_view destination, std::string_view path,
                                          std::string_view interface, std::string_view member,
                                          const std::vector<Arg>& args) {
    const std::uint32_t serial = Send(destination, path, interface, member, args);
    if (serial == 0) return std::nullopt;
    for (;;) {
      std::string message;
      if (!ReadMessage(message)) return std::nullopt;
      const HeaderInfo header = Header(message);
      if (header.replySerial != serial) continue;
      if (header.type != 2) return std::nullopt;  // an error
      return message;
    }
  }

  // Little-endian marshalling, aligned from the start of the message.
  struct Out {
    std::string bytes;
    void Align(std::size_t n) {
      while (bytes.size() % n) bytes += '\0';
    }
    void U8(std::uint8_t v) { bytes += static_cast<char>(v); }
    void U32(std::uint32_t v) {
      Align(4);
      bytes.append(reinterpret_cast<const char*>(&v), 4);  // the machine is little-endian
    }
    void Str(std::string_view s) {
      U32(static_cast<std::uint32_t>(s.size()));
      bytes += s;
      bytes += '\0';
    }
    void Sig(std::string_view s) {
      U8(static_cast<std::uint8_t>(s.size()));
      bytes += s;
      bytes += '\0';
    }
  };

  static std::string MethodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
                                std::string_view interface, std::string_view member, const std::vector<Arg>& args) {
    Out body;
    std::string signature;
    for (const Arg& arg : args) {
      if (const auto* u = std::get_if<std::uint32_t>(&arg)) signature += 'u', body.U32(*u);
      if (const auto* s = std::get_if<std::string>(&arg)) signature += 's', body.Str(*s);
      if (const auto* b = std::get_if<bool>(&arg)) signature += 'b', body.U32(*b ? 1 : 0);
      if (const auto* a = std::get_if<Bytes>(&arg)) {
        signature += "ay";
        body.U32(static_cast<std::uint32_t>(a->bytes.size()));
        body.bytes += a->bytes;
      }
    }
    Out m;
    m.U8('l');
    m.U8(1);  // method call
    m.U8(0);
    m.U8(1);  // protocol version
    m.U32(static_cast<std::uint32_t>(body.bytes.size()));
    m.U32(serial);
    m.U32(0);  // header fields' length, set below
    const std::size_t fieldsStart = m.bytes.size();
    const auto field = [&](std::uint8_t code, char type, std::string_view value) {
      m.Align(8);
      m.U8(code);
      m.Sig(std::string(1, type));
      if (type == 'g') {
        m.Sig(value);
      } else {
        m.Str(value);
      }
    };
    field(1, 'o', path);
    field(2, 's', interface);
    field(3, 's', member);
    field(6, 's', destination);
    if (!signature.empty()) field(8, 'g', signature);
    const auto fieldsLength = static_cast<std::uint32_t>(m.bytes.size() - fieldsStart);
    std::memcpy(m.bytes.data() + 12, &fieldsLength, 4);
    m.Align(8);
    return m.bytes + body.bytes;
  }

  // The empty method return to call `serial` of `destination`.
  static std::string MethodReturn(std::uint32_t serial, std::uint32_t replySerial, std::string_view destination) {
    Out m;
    m.U8('l');
    m.U8(2);  // method return
    m.U8(1);  // no reply expected
    m.U8(1);  // protocol version
    m.U32(0);
    m.U32(serial);
    m.U32(0);  // header fields' length, set below
    const std::size_t fieldsStart = m.bytes.size();
    m.Align(8);
    m.U8(5);
    m.Sig("u");
    m.U32(replySerial);
    m.Align(8);
    m.U8(6);
    m.Sig("s");
    m.Str(destination);
    const auto fieldsLength = static_cast<std::uint32_t>(m.bytes.size() - fieldsStart);
    std::memcpy(m.bytes.data() + 12, &fieldsLength, 4);
    m.Align(8);
    return m.bytes;
  }

  bool Write(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
  }

  bool ReadExactly(std::string& into, std::size_t n) {
    const std::size_t start = into.size();
    into.resize(start + n);
    for (std::size_t got = 0; got < n;) {
      const ssize_t r = read(fd_, into.data() + start + got, n - got);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

  // One whole message (the bus sends little-endian to a little-endian peer).
  bool ReadMessage(std::string& message) {
    message.clear();
    if (fd_ < 0 || !ReadExactly(message, 16)) return false;
    std::uint32_t bodyLength, fieldsLength;
    std::memcpy(&bodyLength, message.data() + 4, 4);
    std::memcpy(&fieldsLength, message.data() + 12, 4);
    const std::size_t headerEnd = (16 + fieldsLength + 7) / 8 * 8;
    return ReadExactly(message, headerEnd - 16 + bodyLength);
  }

  struct HeaderInfo {
    std::uint8_t type;
    std::uint32_t replySerial;
    std::size_t bodyStart;
    std::uint32_t serial = 0;
    std::string member, sender;
  };
  // The message's type, its reply serial (0 when it has none), where its
  // body starts, its serial, member and sender.
  static HeaderInfo Header(const std::string& m) {
    std::uint32_t fieldsLength;
    std::memcpy(&fieldsLength, m.data() + 12, 4);
    const std::size_t end = 16 + fieldsLength;
    HeaderInfo info{static_cast<std::uint8_t>(m[1]), 0, (end + 7) / 8 * 8, 0, {}, {}};
    std::memcpy(&info.serial, m.data() + 8, 4);
    std::size_t at = 16;
    const auto align = [&](std::size_t n) { at = (at + n - 1) / n * n; };
    while (at < end) {
      align(8);
      const auto code = static_cast<std::uint8_t>(m[at++]);
      const std::size_t sigLength = static_cast<std::uint8_t>(m[at++]);
      const char type = m[at];
      at += sigLength + 1;
      if (type == 'u') {
        align(4);
        std::uint32_t v;
        std::memcpy(&v, m.data() + at, 4);
        if (code == 5) info.replySerial = v;
        at += 4;
      } else if (type == 'g') {
        at += 1 + static_cast<std::uint8_t>(m[at]) + 1;
      } else {  // s, o
        align(4);
        std::uint32_t n;
        std::memcpy(&n, m.data() + at, 4);
        if (code == 3) info.member.assign(m.data() + at + 4, n);
        if (code == 7) info.sender.assign(m.data() + at + 4, n);
        at += 4 + n + 1;
      }
    }
    return info;
  }

  int fd_ = -1;
  bool ok_ = false;
  std::string uniqueName_;
  std::uint32_t serial_ = 0;
  std::vector<std::pair<std::string, std::uint32_t>> pings_;  // sender, serial: not answered yet
};

}  // namespace raw_bus
