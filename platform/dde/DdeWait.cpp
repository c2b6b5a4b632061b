/*
 * Turns asynchronous D-Bus calls into calls that return a result, by running a nested event loop
 * until a reply, a signal or a timer ends it. Since events run meanwhile, callers can be
 * re-entered or find their state changed when the wait returns.
 */
#include "DdeWait.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

namespace dde {

QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
  return WaitForReply(bus.asyncCall(call, timeoutMs), timeoutMs);
}

QDBusMessage WaitForReply(const QDBusPendingCall& pending, int timeoutMs) {
  if (!pending.isFinished()) {
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The bus ends the call with an error at timeoutMs; this is only a guard.
    QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Reached when the loop ended without a reply; the error made here gives the caller a message to
  // check like any other.
  if (!pending.isFinished()) {
    return QDBusMessage::createError(QDBusError::Timeout, u"no reply within the time"_qs);
  }
  return pending.reply();
}

bool WaitForName(const QDBusConnection& bus, const QString& name, int timeoutMs) {
  QEventLoop loop;
  QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // The name may have come before the watcher: ask once as well.
  QDBusMessage ask = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs,
                                                    u"org.freedesktop.DBus"_qs, u"NameHasOwner"_qs);
  ask << name;
  QDBusPendingCallWatcher asked(bus.asyncCall(ask, timeoutMs));
  // A "no" lets the loop run on, as the watcher may still report the name.
  QObject::connect(&asked, &QDBusPendingCallWatcher::finished, &loop, [&] {
    const QDBusPendingReply<bool> reply = asked;
    if (reply.isValid() && reply.value()) loop.quit();
  });
  loop.exec();
  // The loop ends alike on a signal, a "yes" or the time limit, so a fresh answer decides.
  const QDBusMessage check = CallAndWait(bus, ask, timeoutMs);
  return check.type() == QDBusMessage::ReplyMessage && !check.arguments().isEmpty() &&
         check.arguments().front().toBool();
}

}  // namespace dde
