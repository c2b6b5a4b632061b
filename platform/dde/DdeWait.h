// Waiting for a bus reply without blocking the window: the caller's thread
// keeps processing its events (input, painting, incoming transactions) in a
// nested event loop until the reply arrives or the time is up.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace dde {

// The bound of every waited-for transaction, in milliseconds.
inline constexpr int kTransactionTimeoutMs = 1000;

// Sends `call` on `bus` and returns its reply: a method return, or an error
// message when the call fails, is refused, or finds no reply within
// `timeoutMs`. Processes events while it waits.
QDBusMessage CallAndWait(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs = kTransactionTimeoutMs);

// Waits, processing events, for the reply of a call already sent (a proxy's
// pending reply, say): a method return, or an error message when the call
// fails, is refused, or finds no reply within `timeoutMs`.
QDBusMessage WaitForReply(const QDBusPendingCall& pending, int timeoutMs = kTransactionTimeoutMs);

// Waits, processing events, until `name` has an owner on `bus` or `timeoutMs`
// have passed; returns whether it has one.
bool WaitForName(const QDBusConnection& bus, const QString& name, int timeoutMs);

}  // namespace dde
