// The server side of the DDE layer, on the session bus.
//
// TDdeServer is the program's server instance: it owns the service's
// well-known bus name (see DdeNames.h) from its construction to its
// destruction. TDdeServerConv is a conversation component: its name is a
// topic, and while a server instance exists the topic is served on the bus
// as one object whose methods are the transactions (the interface is written
// down in docs/dde-interface.xml). TDdeServerItem is a named item bound to a
// conversation component, holding lines of text.
//
// Everything runs on the thread that owns the bus connection's event loop
// (the program's one thread): a transaction is handled when that loop, or any
// nested loop such as a modal box's, runs. Nothing here blocks on a remote
// peer; only the name registration at start and release at end wait for the
// bus itself.
//
// What the server answers to each transaction, its errors, conversation 0
// and the advise signals are the protocol's rules, written down once in
// docs/dde-interface.xml; this layer implements them.
//
// What one client leaves unread is bounded: replies and signals to a client
// are counted, and once kPingAfterBytes of them wait unconfirmed the client
// is pinged (org.freedesktop.DBus.Peer.Ping, which every bus library answers
// when it reads its socket; the bus delivers in order, so the answer confirms
// everything sent before). A client with kMaxUnreadBytesPerClient
// unconfirmed gets nothing more: its transactions are dropped unanswered and
// its advises not sent, until it reads. So a client that does not read loses
// its own service, while the bus, which holds everything the server sends it
// for that client, never holds enough of it to stop taking the server's
// messages for everyone else.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;
class QTimer;
class TDdeServerConv;
class TDdeServerItem;
namespace dde {
class ServerObject;
class TopicObject;
}  // namespace dde

// No real client comes near these (linkprobe holds one conversation, and
// reads what it is sent at once).
inline constexpr std::size_t kMaxConversationsPerClient = 64;
inline constexpr std::int64_t kPingAfterBytes = 1 << 20;
inline constexpr std::int64_t kMaxUnreadBytesPerClient = 16 << 20;
// How long a ping may go unanswered before it is sent again.
inline constexpr int kPingTimeoutMs = 10000;

class TDdeServer {
 public:
  // Registers `service` (CP932) on `bus`: the server takes the service's bus
  // name, or queues for it when another server of the same service holds it
  // and takes it over when that one ends. Never throws: when there is no bus
  // or the name cannot be asked for, the server is off (IsOn() false,
  // OffReason() says why) and the program works without the service. At most
  // one instance exists at a time; it becomes Current().
  explicit TDdeServer(std::string service, QDBusConnection bus = QDBusConnection::sessionBus());
  // Ends every open conversation (each client gets the signal Disconnected),
  // takes the topics off the bus and releases the name.
  ~TDdeServer();
  TDdeServer(const TDdeServer&) = delete;
  TDdeServer& operator=(const TDdeServer&) = delete;

  // The instance alive now, or null.
  static TDdeServer* Current();

  const std::string& Service() const { return service_; }
  bool IsOn() const { return on_; }
  // Why the server is off (plain English, for standard error); empty when on.
  const std::string& OffReason() const { return offReason_; }
  const QDBusConnection& Bus() const { return bus_; }
  // Open conversations over all topics.
  std::size_t ConversationCount() const;

  // Counts `bytes` about to be sent to `client`; false, counting nothing,
  // when that would leave more than kMaxUnreadBytesPerClient unconfirmed (the
  // caller then sends nothing). Every reply and signal the server sends on
  // this bus goes through it, the Calculator's replies too.
  bool MaySend(const QString& client, std::int64_t bytes);

 private:
  friend class TDdeServerConv;
  friend class dde::TopicObject;
  friend class dde::ServerObject;
  void Attach(TDdeServerConv* conv);
  void Detach(TDdeServerConv* conv);
  unsigned NextConversation();
  // Every conversation of a client is counted so that its connection is
  // watched exactly while it holds one.
  void ClientOpened(const QString& client);
  void ClientClosed(const QString& client);
  void ClientVanished(const QString& client);
  // The conversations a client holds now, over all topics.
  std::size_t ClientConversations(const QString& client) const;

  void Ping(const QString& client);
  void PingAnswered(const QString& client, const QDBusMessage& reply);
  // Forgets the counts of clients sent nothing for a while with no ping
  // out: each was below kPingAfterBytes.
  void ForgetIdleFlows();

  struct Flow {
    std::int64_t unconfirmed = 0;  // bytes sent and not known to be read
    std::int64_t atPing = 0;       // of those, the ones sent before the ping out
    bool pinging = false;
    bool recent = true;  // sent something since the last look of ForgetIdleFlows
  };
  std::map<QString, Flow> flows_;
  std::unique_ptr<QTimer> flowSweep_;

  std::string service_;
  QDBusConnection bus_;
  bool on_ = false;
  std::string offReason_;
  QString busName_;
  std::unique_ptr<dde::ServerObject> serverObject_;
  std::unique_ptr<QDBusServiceWatcher> clientWatcher_;
  std::map<QString, int> clientConversations_;
  std::vector<TDdeServerConv*> convs_;
  unsigned lastConversation_ = 0;
};

class TDdeServerConv : public QObject {
 public:
  // A conversation component whose name is the topic (CP932). It is served
  // on the bus of TDdeServer::Current() from now until it is destroyed or the
  // server ends; without a server instance it is a plain component.
  explicit TDdeServerConv(std::string name, QObject* parent = nullptr);
  ~TDdeServerConv() override;

  const std::string& Name() const { return name_; }

  // The execute-macro event: the component and the executed text's lines
  // (LinesFromCfText). Runs inside the application's default exception
  // handler, so a failure shows the error box and the execute is still
  // acknowledged.
  std::function<void(TDdeServerConv* sender, const std::vector<std::string>& macro)> OnExecuteMacro;

  // Open conversations on this topic.
  std::size_t ConversationCount() const;

  // Sends an item's change to every conversation holding a loop on it: its
  // data to hot loops (a notice when it is over kMaxHotAdviseBytes), a
  // notice to warm ones. Items call it on each change.
  void PostAdvise(const TDdeServerItem& item);

  // The item of this component with exactly this name, or null.
  TDdeServerItem* FindItem(std::string_view name) const;

 private:
  friend class TDdeServer;
  friend class TDdeServerItem;
  void GoOffBus();

  std::string name_;
  std::vector<TDdeServerItem*> items_;
  std::unique_ptr<dde::TopicObject> wire_;
};

class TDdeServerItem : public QObject {
 public:
  // An item named `name` (CP932, matched exactly) bound to `conv`, holding one
  // empty line.
  TDdeServerItem(std::string name, TDdeServerConv* conv, QObject* parent = nullptr);
  ~TDdeServerItem() override;

  const std::string& Name() const { return name_; }
  // The bound component; null once it is gone.
  TDdeServerConv* ServerConv() const { return conv_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  // Replaces the lines and advises the change.
  void SetLines(std::vector<std::string> lines);
  // The first line, or the empty text when there are no lines.
  std::string Text() const;
  // Makes the lines exactly {text} and advises the change.
  void SetText(std::string_view text);

  // Puts the item on the clipboard in one change: its text as plain text, and
  // under the format "Link" the bytes service, 0, topic, 0, item, 0. The
  // service is that of TDdeServer::Current(), or else the program file's name
  // up to its first ".". Throws Exception "クリップボードを開くことができません"
  // when there is no clipboard.
  void CopyToClipboard() const;

 private:
  friend class TDdeServerConv;
  std::string name_;
  TDdeServerConv* conv_;
  std::vector<std::string> lines_{""};
};

// The service name of a program file: its name without the directory, cut
// before the first "." ("/opt/q/quotio.bin" -> "quotio"), as CP932.
std::string ServiceNameFromProgramFile(const QString& path);
