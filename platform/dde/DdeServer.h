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
// The components and the transactions run on the thread that creates them
// (the window's): a transaction is handled when that loop, or any nested
// loop such as a modal box's, runs. A poke or execute is answered before the
// change it makes is advised. Nothing here blocks on a remote
// peer; only the name registration at start and release at end wait for the
// bus itself.
//
// What the server answers to each transaction, its errors, conversation 0
// and the advise signals are the protocol's rules, written down once in
// docs/dde-interface.xml; this layer implements them.
//
// What the server sends is bounded by the flow control (DdeFlowControl.h):
// a client that does not read loses its own service, while the bus never
// holds enough for such clients to stop taking the server's messages for
// everyone else. The advises and the calculator's calls go through the
// service's own thread (DdeServiceThread.h), never holding the window.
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

#include "DdeFlowControl.h"

class QDBusServiceWatcher;
class TDdeServerConv;
class TDdeServerItem;
namespace dde {
class AdviseSender;
class ServerObject;
class ServiceThread;
class TopicObject;
}  // namespace dde

// No real client comes near these (linkprobe holds one conversation with one
// loop, and reads what it is sent at once).
inline constexpr std::size_t kMaxConversationsPerClient = 64;
inline constexpr std::size_t kMaxAdviseLoopsPerClient = 64;
// Advise loops over all clients: every change goes out to each.
inline constexpr std::size_t kMaxAdviseLoops = 1024;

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

  // While on: what every reply and signal the server sends on this bus goes
  // through, the calculator's replies too (Flows().Send), and the thread
  // the service's own work runs on.
  dde::FlowControl& Flows() const { return *flows_; }
  const dde::ServiceThread& Thread() const { return *thread_; }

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
  // Whether `client` may open one more advise loop; else why not.
  QString RefuseLoop(const QString& client) const;
  void LoopsOpened(const QString& client, std::size_t count);
  void LoopsClosed(const QString& client, std::size_t count);

  std::unique_ptr<dde::ServiceThread> thread_;
  std::unique_ptr<dde::FlowControl> flows_;
  std::unique_ptr<dde::AdviseSender> advises_;
  std::size_t adviseLoops_ = 0;
  std::map<QString, std::size_t> clientLoops_;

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
