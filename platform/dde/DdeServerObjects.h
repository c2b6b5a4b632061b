// The bus side of TDdeServer and TDdeServerConv: the objects the session bus
// calls. Each is registered with its adaptor, generated from
// docs/dde-interface.xml at build time (DdeServerAdaptor,
// DdeConversationAdaptor), which forwards every method of the interface to
// the method of the same name and arguments here; being the adaptor's
// parent, the object gets the call's QDBusContext, so it answers later, or
// with an error, or not at all, as the protocol's rules say. What they send
// goes through the flow control they are handed. The rest of the program
// goes through DdeServer.h, but for kMessageOverheadBytes, which the
// calculator service's replies count against the same bound.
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

class FlowControl;

// One (service, topic) pair of a wild connect's answer.
struct NamePair {
  QString service;
  QString topic;
};
QDBusArgument& operator<<(QDBusArgument& out, const NamePair& pair);
const QDBusArgument& operator>>(const QDBusArgument& in, NamePair& pair);
using NamePairs = QList<NamePair>;

// The service's object at kServerPath, with the interface kServerInterface.
class ServerObject : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  // With its adaptor: register it with QDBusConnection::ExportAdaptors.
  ServerObject(TDdeServer& server, FlowControl& flows);

  // The pairs (service, topic) this server would accept: none when the topic
  // is empty or not served, or when the service is given and is not this one.
  dde::NamePairs WildConnect(const QString& service, const QString& topic);

 private:
  TDdeServer& server_;
  FlowControl& flows_;
};

// What a message costs beyond its data: header, names, the other arguments.
inline constexpr qsizetype kMessageOverheadBytes = 256;

// One topic's object, holding the topic's open conversations, with the
// interface kConversationInterface.
class TopicObject : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  // With its adaptor: register it at `path` with
  // QDBusConnection::ExportAdaptors.
  TopicObject(TDdeServer& server, FlowControl& flows, TDdeServerConv& conv, QString path);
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

  // The methods of the interface. Its signals, Advise and Disconnected, are
  // declared by the adaptor and never emitted: each goes only to the client
  // holding the conversation (SendTo, AdviseSender), never broadcast.
  uint Connect();
  void Disconnect(uint conversation);
  QByteArray Request(uint conversation, const QString& item, uint format);
  void AdviseStart(uint conversation, const QString& item, uint format, bool hot);
  void AdviseStop(uint conversation, const QString& item, uint format);
  void Poke(uint conversation, const QString& item, uint format, const QByteArray& data);
  void Execute(uint conversation, const QByteArray& command);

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
  // Whether the caller may be answered: when it already has too much
  // unread, the call is dropped, not carried out and not answered. Every
  // method begins with it and answers with Answer or Fail.
  bool Admit();
  // The reply to the call, carrying `dataBytes`, through the flow control.
  void Answer(const QList<QVariant>& arguments = {}, qsizetype dataBytes = 0);
  // The error reply to the call, through the flow control.
  void Fail(const char* error, const QString& why);

  TDdeServer& server_;
  FlowControl& flows_;
  TDdeServerConv& conv_;
  QString path_;
  std::map<uint, Conversation> conversations_;
};

}  // namespace dde

Q_DECLARE_METATYPE(dde::NamePair)
