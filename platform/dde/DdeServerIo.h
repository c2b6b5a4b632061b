// The socket of the server's bus connection, watched so that its reading
// never stops for good.
//
// QtDBus reads the connection on its own thread and delivers each transaction
// to the main thread as an event, which holds the bus library's message until
// it has been handled. The bus library (libdbus) counts the bytes of messages
// it has received and not yet freed, and at its limit (63 MiB) turns its read
// watch off, to turn it on again once enough of them are freed. That is
// always on the thread that frees the last message: the main thread. There
// QtDBus's watch toggle calls QSocketNotifier::setEnabled on a notifier of its
// own thread, which Qt refuses ("Socket notifiers cannot be enabled or
// disabled from another thread"), while the library now believes the watch
// on: nothing is read from the bus any more, for good, and the server keeps
// its name while it answers no one. The same holds for the write watch once
// the socket to the bus is full.
//
// ServeBusConnectionIo replaces the connection's watch functions with ones
// that carry every change to QtDBus's thread, where their notifiers live and
// where the socket has always been read, whichever thread the library calls
// them from. Reading stops at the library's limit and resumes as before, now
// for certain, so what a flooding client has sent beyond it waits at the bus,
// not in the server.
//
// On the same thread the server's queue of messages to send (DdeSendQueue.h)
// learns when the library has written some of what it holds.
//
// And there each message the library has read is looked at before QtDBus
// converts it (into Qt's types: a string of 100 MiB becomes 200 MiB of
// UTF-16, copied again on its way to the object): a call larger than any
// the server serves is answered with a short error from the library's own
// copy, and dropped. It cannot be refused before it is read: every client's
// messages come one after the other down the one socket from the bus, so
// the next client's are behind its last byte, and the library holds a
// message whole before anyone may look at it (given a maximum message size,
// it closes the connection, the server's for every client, at the first
// larger one). The bus itself has read and checked it whole by then.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QDBusConnection;

namespace dde {

// From now until the end of the process, `bus`'s socket is watched by these
// functions. QtDBus goes on reading, timing out and dispatching messages on
// its thread as before. Call from any thread but QtDBus's; again for the
// same connection does nothing; a connection that is not connected is left
// alone.
void ServeBusConnectionIo(const QDBusConnection& bus);

// Runs `written` on QtDBus's thread each time the library may have written
// some of `bus`'s outgoing queue (the socket took more, or the queue is
// empty), until StopWhenWritten(owner); false, keeping nothing, when `bus` is
// not watched by these functions. `written` must not throw; it may still run
// once while StopWhenWritten returns, so it holds what it uses.
bool WhenWritten(const QDBusConnection& bus, const void* owner, std::function<void()> written);
void StopWhenWritten(const void* owner);
// Runs `work` on QtDBus's thread, where a message QtDBus is given to send
// goes to the library at once. Only after ServeBusConnectionIo; from any
// thread.
void PostToBusThread(std::function<void()> work);
// About how many bytes of messages the library holds for `bus`, not yet
// written to its socket.
long OutgoingBytes(const QDBusConnection& bus);

// The largest call served: data of 1 MiB (kMaxTransactionBytes) and room
// for its other arguments. A call whose arguments hold more is answered
// before QtDBus sees it.
inline constexpr std::size_t kMaxCallBytes = (std::size_t{1} << 20) + (64 << 10);

// What is known of a call over kMaxCallBytes when it is refused: where it
// went, and of each of its string arguments the first bytes (at most
// kOversizedPrefixBytes, perhaps cut inside a character) and the length.
inline constexpr std::size_t kOversizedPrefixBytes = 160;
struct OversizedCall {
  std::string path, interface, member, signature;
  std::vector<std::pair<std::string, std::size_t>> strings;
};
// The error a refused call gets: its name and message (UTF-8).
struct Refusal {
  std::string errorName, message;
};
using OversizedCallAnswer = Refusal (*)(const OversizedCall&);
// Calls over kMaxCallBytes to `pathPrefix` and the objects below it get the
// error `answer` gives (the longest prefix wins; without one, or when its
// name is not an error's name, org.freedesktop.DBus.Error.LimitsExceeded).
// From any thread, after ServeBusConnectionIo; for the rest of the process.
void AnswerOversizedCalls(const std::string& pathPrefix, OversizedCallAnswer answer);

}  // namespace dde
