// What a process and the bus hold, as the tests that flood the service
// measure it: a figure of the process's /proc status, and the bus's own
// statistics of a connection.
#pragma once

#include <QByteArray>
#include <QDBusMessage>
#include <QFile>
#include <QString>
#include <QVariantMap>

#include "dde_test_client.h"

namespace dde_test {

// A figure in KiB of /proc/<pid>/status, such as "VmRSS" or "RssAnon"; -1
// when the process or the field is not there.
inline long StatusKiB(qint64 pid, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = field + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// One of the bus's statistics of a connection ("OutgoingBytes",
// "PeakOutgoingBytes", "MatchRules"...), or -1 when the bus keeps none.
inline long ConnectionStat(const QString& connection, const QString& key) {
  const QDBusMessage reply = BusDaemonCall("GetConnectionStats", connection, "org.freedesktop.DBus.Debug.Stats");
  if (reply.type() != QDBusMessage::ReplyMessage) return -1;
  const QVariantMap stats = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  return stats.contains(key) ? static_cast<long>(stats.value(key).toUInt()) : -1;
}

}  // namespace dde_test
