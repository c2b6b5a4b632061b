// What the tests of the evaluation service use to be its clients: bus
// connections of their own, the service's names as the bus layer derives
// them, and transactions sent as any bus client would send them (the calls
// the client components never make included).
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <string>
#include <string_view>

#include "DdeNames.h"
#include "DdeWait.h"

namespace dde_test {

// The bytes of s, NULs included, as an "ay" argument.
inline QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// The bus name of a service and the object path of a topic; by default the
// program's service "quotio" and its topic "DDE".
inline QString BusName(std::string_view service = "quotio") {
  return QString::fromStdString(dde::BusNameForService(service));
}
inline QString TopicPath(std::string_view topic = "DDE") {
  return QString::fromStdString(dde::ObjectPathForTopic(topic));
}

// A bus connection of its own, with its own unique name on the bus: a
// separate client, gone at the end of the scope. The name only tells the
// connections of one test program apart; without one, a fresh one is made.
struct ClientBus {
  explicit ClientBus(const QString& name = NextName())
      : name(name), bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
  ~ClientBus() { QDBusConnection::disconnectFromBus(name); }
  ClientBus(const ClientBus&) = delete;
  ClientBus& operator=(const ClientBus&) = delete;
  operator const QDBusConnection&() const { return bus; }

  static QString NextName() {
    static int count = 0;
    return QStringLiteral("client-%1").arg(++count);
  }

  QString name;
  QDBusConnection bus;
};

// A transaction of the conversation interface on a topic of the service
// "quotio" (by default "DDE"), sent and waited for; the reply or the error.
// Conversation 0 in the arguments is a conversation for the one call.
inline QDBusMessage Raw(const QDBusConnection& bus, const char* method, const QList<QVariant>& arguments,
                        const QString& path = TopicPath(), int timeoutMs = dde::kTransactionTimeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(BusName(), path, QString::fromLatin1(dde::kConversationInterface),
                                                     QString::fromLatin1(method));
  call.setArguments(arguments);
  return dde::CallAndWait(bus, call, timeoutMs);
}

// A call of the bus itself (org.freedesktop.DBus, or another interface of its
// object) on the test program's own connection.
// An invalid `argument` is none.
inline QDBusMessage BusDaemonCall(const char* method, const QVariant& argument,
                                  const char* interface = "org.freedesktop.DBus") {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QString::fromLatin1(interface), QString::fromLatin1(method));
  if (argument.isValid()) call << argument;
  return dde::CallAndWait(QDBusConnection::sessionBus(), call, 5000);
}

// The unique names of the bus connections of process `pid`.
inline QStringList ConnectionsOf(qint64 pid) {
  QStringList found;
  for (const QString& name : BusDaemonCall("ListNames", QVariant()).arguments().value(0).toStringList()) {
    if (name.startsWith(u':') &&
        BusDaemonCall("GetConnectionUnixProcessID", name).arguments().value(0).toLongLong() == pid)
      found << name;
  }
  return found;
}

// The match rules the bus holds for each connection, by unique name; empty
// when the bus keeps no statistics.
inline QMap<QString, QStringList> AllMatchRules() {
  const QDBusMessage reply = BusDaemonCall("GetAllMatchRules", QVariant(), "org.freedesktop.DBus.Debug.Stats");
  QMap<QString, QStringList> rules;
  if (reply.type() != QDBusMessage::ReplyMessage) return rules;
  const QDBusArgument map = reply.arguments().value(0).value<QDBusArgument>();
  map >> rules;
  return rules;
}

// Whether `server` watches for the connection `client` to leave (a match
// rule on its name), as a server of the service does exactly while the
// client holds a conversation with it.
inline bool Watches(const QMap<QString, QStringList>& rules, const QString& server, const QString& client) {
  for (const QString& rule : rules.value(server)) {
    if (rule.contains(u"arg0='"_qs + client + u"'"_qs)) return true;
  }
  return false;
}

}  // namespace dde_test
