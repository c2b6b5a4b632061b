// The client side of the DDE layer, on the session bus: a conversation with
// one server's topic (TDdeClientConv) and items bound to it that follow the
// server's item through a warm advise loop (TDdeClientItem).
//
// Names (service, topic, item) are CP932 byte strings, like every DDE string;
// the service and topic match on the server without regard to case, the item
// exactly. Data is CF_TEXT. The protocol's rules are in docs/dde-interface.xml,
// from which the proxy the conversation calls through is generated.
//
// Everything runs on the thread of the bus connection's event loop. The
// transactions that return a result (connect, advise start and stop, the
// item's first request, a waited-for execute) wait at most 1000 ms each
// (dde::kTransactionTimeoutMs) in a nested event loop, so the window keeps
// processing its events meanwhile; pokes and unwaited executes return at
// once. No function here throws.
#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OrgQuotioDdeConversationInterface;
class QDBusServiceWatcher;
class TDdeClientItem;

class TDdeClientConv : public QObject {
  Q_OBJECT
 public:
  // A conversation in manual connect mode: it connects only when
  // openConversation is called. `bus` is the connection it uses (the session
  // bus by default; tests pass connections of their own to act as separate
  // clients).
  explicit TDdeClientConv(QObject* parent = nullptr, QDBusConnection bus = QDBusConnection::sessionBus());
  // Closes the conversation.
  ~TDdeClientConv() override;

  // The command line started when no server answers (see openConversation).
  const QString& ServiceApplication() const { return serviceApplication_; }
  void setServiceApplication(const QString& commandLine) { serviceApplication_ = commandLine; }

  // Closes any open conversation (which ends its advise loops on the
  // server), stores the service and topic names and returns true.
  bool setNames(std::string_view service, std::string_view topic);
  // The stored names.
  const std::string& DdeService() const { return service_; }
  const std::string& DdeTopic() const { return topic_; }

  // Connects to the stored service and topic; true when a conversation is
  // open afterwards (also when one was open already). Waits about 2 s at
  // most in all, processing events meanwhile.
  // When no server holds the service's bus name, starts a program once and
  // connects to the server it brings: the ServiceApplication command line,
  // or when that is empty the service name, a blank and the topic. The
  // command line is split into program and arguments at blanks, without a
  // shell: double quotes group words, three double quotes stand for one
  // quote character (QProcess::splitCommand). It is started detached, with
  // QUOTIO_START_MINIMIZED=1 added to its environment so that the program
  // comes up minimized. Clients that find no server at the same moment start
  // one program between them (see StartClaim). No program is started while
  // a server holds the name, whether it answers or not (a server that has
  // hung, or that refuses the topic), nor when there is no bus.
  // On success the advise loops of the bound items with a name are started
  // and their values requested, as setDdeItem does.
  bool openConversation();
  // Ends the conversation, if one is open; items keep their names and values.
  void closeConversation();
  // Whether a conversation is open. It closes when the server ends it or
  // leaves the bus.
  bool isOpen() const { return conversation_ != 0; }

  // Sends `command` and a terminating zero to be executed. Unwaited
  // (wait false): returns true when the transaction was sent, without
  // waiting; the outcome is not reported. Waited: returns whether the server
  // acknowledged it within 1000 ms. Returns false at once when no
  // conversation is open or when a waited-for execute is still pending
  // (this function was re-entered from its own wait).
  bool runMacro(std::string_view command, bool wait);

  // Sends `text` and a terminating zero to the server's item `item` as a
  // poke, without waiting; returns whether the transaction was sent (false
  // when no conversation is open). A poke the server refuses changes
  // nothing, and is not reported.
  bool pokeText(std::string_view item, std::string_view text);

 Q_SIGNALS:
  // The conversation was open and is closed now (by either side).
  void disconnected();

 private:
  friend class TDdeClientItem;
  // One Connect call, waiting at most timeoutMs for the answer.
  bool TryConnect(qint64 timeoutMs);
  // Connects to the server holding the service's name, trying again while it
  // gets ready, until `deadline`.
  bool ConnectBefore(const QDeadlineTimer& deadline);
  bool StartServer();
  void Opened();
  void Closed();

 private Q_SLOTS:
  // The server's signals, addressed to this client alone.
  void OnAdvise(uint conversation, const QString& item, uint format, const QByteArray& data);
  void OnDisconnected(uint conversation);

 private:
  QDBusConnection bus_;
  QString serviceApplication_;
  std::string service_;
  std::string topic_;
  QString server_;  // the unique bus name of the server holding the conversation
  QString path_;
  uint conversation_ = 0;
  bool waitPending_ = false;
  // The open conversation's topic object, at server_ and path_; null while
  // closed.
  std::unique_ptr<OrgQuotioDdeConversationInterface> proxy_;
  std::unique_ptr<QDBusServiceWatcher> serverWatcher_;
  std::vector<QPointer<TDdeClientItem>> items_;
};

class TDdeClientItem : public QObject {
  Q_OBJECT
 public:
  // An item bound to `conv` (which must outlive it), with no name yet.
  explicit TDdeClientItem(TDdeClientConv* conv, QObject* parent = nullptr);
  ~TDdeClientItem() override;

  // The name of the server's item this item follows; empty when none, or
  // when the server refused the advise loop on the name last set.
  const std::string& DdeItem() const { return name_; }
  // Ends the advise loop on the previous name and clears the value. Then,
  // when a conversation is open and `name` is not empty, starts a warm advise
  // loop on `name`: refused, the name reads back as empty, the value stays
  // empty and changed() is emitted; accepted, the item's value is requested
  // and received. Without an open conversation the name is kept and its loop
  // starts when the conversation opens.
  void setDdeItem(std::string_view name);

  // The value last received, as one line (ValueLineFromCfText: "5/6\r\n"
  // reads "5/6  "), or the empty text.
  const std::string& Text() const { return text_; }

 Q_SIGNALS:
  // A value was received (after each change of the server's item, and after
  // the request that follows setting the name), or the advise loop was
  // refused.
  void changed();

 private:
  friend class TDdeClientConv;
  // Starts the loop on name_ in the open conversation and requests the value.
  void StartLink();
  // Requests the value without waiting (after a change notice).
  void RequestLater();
  void Receive(const QByteArray& data);

  QPointer<TDdeClientConv> conv_;
  std::string name_;
  std::string text_;
};
