// The bus side of TDdeServer and TDdeServerConv: the objects the session bus
// calls. Their public slots are exactly the methods of the interfaces in
// docs/dde-interface.xml. The rest of the program goes through DdeServer.h,
// but for kMessageOverheadBytes, which the calculator service's replies count
// against the same bound.
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <map>

class TDdeServer;
class TDdeServerConv;
class TDdeServerItem;

namespace dde {

// One (service, topic) pair of a wild connect's answer.
struct NamePair {
  QString service;
  QString topic;
};
QDBusArgument& operator<<(QDBusArgument& out, const NamePair& pair);
const QDBusArgument& operator>>(const QDBusArgument& in, NamePair& pair);
using NamePairs = QList<NamePair>;

// The service's object at kServerPath.
class ServerObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quotio.Dde.Server")
 public:
  explicit ServerObject(TDdeServer& server);

 public Q_SLOTS:
  // The pairs (service, topic) this server would accept: none when the topic
  // is empty or not served, or when the service is given and is not this one.
  dde::NamePairs WildConnect(const QString& service, const QString& topic);

 private:
  TDdeServer& server_;
};

// What a message costs beyond its data: header, names, the other arguments.
inline constexpr qsizetype kMessageOverheadBytes = 256;

// One topic's object, holding the topic's open conversations.
class TopicObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quotio.Dde.Conversation")
 public:
  TopicObject(TDdeServer& server, TDdeServerConv& conv, QString path);
  // Tells every client that its conversations end.
  ~TopicObject() override;

  std::size_t ConversationCount() const { return conversations_.size(); }
  // Whether some conversation holds a loop on the item: without one, a
  // change has nothing to send.
  bool HasLoopOn(const QString& item) const;
  // Has the change advised to every loop on the item, on the service's
  // thread: `data` to hot loops (empty when the item's data is over
  // kMaxHotAdviseBytes), empty data to warm ones.
  void PostAdvise(const QString& item, const QByteArray& data);
  // Drops every conversation of a client that left the bus.
  void DropClient(const QString& client);

 public Q_SLOTS:
  uint Connect();
  void Disconnect(uint conversation);
  QByteArray Request(uint conversation, const QString& item, uint format);
  void AdviseStart(uint conversation, const QString& item, uint format, bool hot);
  void AdviseStop(uint conversation, const QString& item, uint format);
  void Poke(uint conversation, const QString& item, uint format, const QByteArray& data);
  void Execute(uint conversation, const QByteArray& command);

 Q_SIGNALS:
  // Sent only to the client holding the loop, never broadcast: the item's
  // data for a hot loop, empty data for a warm one.
  void Advise(uint conversation, const QString& item, uint format, const QByteArray& data);
  // Sent to a client when the server ends its conversation.
  void Disconnected(uint conversation);

 private:
  struct Conversation {
    QString client;                 // the unique bus name of the client
    std::map<QString, bool> loops;  // item -> hot
  };
  // The caller's conversation, or null after answering kErrorNoConversation.
  // Conversation 0 gives `scratch`, a conversation for this call alone.
  Conversation* Own(uint conversation, Conversation& scratch);
  // The caller's open conversation, or null after answering
  // kErrorNoConversation: for conversation 0 with `whyNotZero`.
  Conversation* OwnOpen(uint conversation, const QString& whyNotZero);
  // The item for a request, poke or advise start, or null after answering
  // `error`.
  ::TDdeServerItem* Item(const QString& item, uint format, const char* error);
  void SendTo(const QString& client, const char* signal, const QList<QVariant>& arguments, qsizetype dataBytes = 0);
  // Whether the caller may be sent a reply carrying `dataBytes`: when it
  // already has too much unread, the call is dropped without a reply.
  bool Admit(qsizetype dataBytes = 0);
  // Acknowledges the call at once, before the change it makes is advised
  // (after Admit).
  void AnswerNow();

  TDdeServer& server_;
  TDdeServerConv& conv_;
  QString path_;
  std::map<uint, Conversation> conversations_;
};

}  // namespace dde

Q_DECLARE_METATYPE(dde::NamePair)
