#include "DdeServerIo.h"

#include <dbus/dbus.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DdePostedWork.h"

namespace dde {
namespace {

// QtDBus's own thread, where the connection's socket has always been read
// and its timeouts kept, with an object there to post work to. Kept to the
// end of the process: the library may call a watch function up to then.
class IoThread {
 public:
  // The first call names the thread, by an object living there
  // (ServeBusConnectionIo, before it hands the library the watch functions).
  static IoThread& Instance(QObject* onThread = nullptr) {
    static IoThread* instance = [onThread] {
      if (onThread == nullptr) std::abort();  // a watch function before the thread was named
      return new IoThread(onThread->thread());
    }();
    return *instance;
  }

  // Runs `work` on the thread: at once when called there, else posted, so the
  // order of the library's calls is kept.
  template <typename Work>
  void Run(Work work) {
    if (QThread::currentThread() == thread_) {
      work();
    } else {
      PostWork(context_, std::move(work));
    }
  }

  // Whether the library still holds `watch`: from its add to its remove. A
  // notifier of a removed watch may still fire before its deletion arrives.
  bool Live(DBusWatch* watch) {
    const std::lock_guard lock(mutex_);
    return live_.contains(watch);
  }
  void SetLive(DBusWatch* watch, bool live) {
    const std::lock_guard lock(mutex_);
    if (live) {
      live_.insert(watch);
    } else {
      live_.erase(watch);
    }
  }

  // Posts `work` to the thread, even when called there.
  void Post(std::function<void()> work) { PostWork(context_, std::move(work)); }

  // The functions told each time the library has written some of a
  // connection's outgoing queue; called on the thread.
  void OnWritten(DBusConnection* connection, const void* owner, std::function<void()> written) {
    const std::lock_guard lock(mutex_);
    written_[connection][owner] = std::move(written);
  }
  void StopWritten(const void* owner) {
    const std::lock_guard lock(mutex_);
    for (auto& [connection, told] : written_) told.erase(owner);
  }
  void Written(DBusConnection* connection) {
    std::vector<std::function<void()>> told;
    {
      const std::lock_guard lock(mutex_);
      const auto found = written_.find(connection);
      if (found == written_.end()) return;
      for (const auto& [owner, written] : found->second) told.push_back(written);
    }
    for (const auto& written : told) written();
  }

  // The notifiers of each watch; touched on the thread only.
  std::map<DBusWatch*, std::vector<QSocketNotifier*>> notifiers;
  WorkReceiver* context() const { return context_; }

 private:
  explicit IoThread(QThread* thread) : thread_(thread), context_(new WorkReceiver) { context_->moveToThread(thread_); }

  QThread* thread_;
  WorkReceiver* context_;
  std::mutex mutex_;
  std::set<DBusWatch*> live_;
  std::map<DBusConnection*, std::map<const void*, std::function<void()>>> written_;
};

// Brings the watch's notifiers to the state the library has for it now; a
// later change posts another call, so the last one wins.
void Update(DBusWatch* watch) {
  IoThread& io = IoThread::Instance();
  const auto found = io.notifiers.find(watch);
  if (found == io.notifiers.end() || !io.Live(watch)) return;
  const bool enabled = dbus_watch_get_enabled(watch);
  for (QSocketNotifier* notifier : found->second) notifier->setEnabled(enabled);
}

// A write watch turned off: the library has sent its whole queue, perhaps
// from a send of its own. Posted, since a toggle may come from inside the
// library, holding the connection's lock.
void Toggled(DBusWatch* watch, DBusConnection* connection) {
  if ((dbus_watch_get_flags(watch) & DBUS_WATCH_WRITABLE) && !dbus_watch_get_enabled(watch)) {
    IoThread::Instance().Post([connection] { IoThread::Instance().Written(connection); });
  }
}

void Create(DBusWatch* watch, DBusConnection* connection) {
  IoThread& io = IoThread::Instance();
  if (!io.Live(watch) || io.notifiers.contains(watch)) return;
  const int fd = dbus_watch_get_unix_fd(watch);
  const unsigned flags = dbus_watch_get_flags(watch);
  std::vector<QSocketNotifier*>& notifiers = io.notifiers[watch];
  for (const unsigned flag : {unsigned(DBUS_WATCH_READABLE), unsigned(DBUS_WATCH_WRITABLE)}) {
    if (!(flags & flag)) continue;
    auto* notifier = new QSocketNotifier(
        fd, flag == DBUS_WATCH_READABLE ? QSocketNotifier::Read : QSocketNotifier::Write, io.context());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [watch, notifier, flag, connection] {
      if (!IoThread::Instance().Live(watch)) return;
      if (!dbus_watch_get_enabled(watch)) {
        notifier->setEnabled(false);  // a toggle is on its way
        return;
      }
      // Reading queues what came in; the library then tells QtDBus, which
      // dispatches on its own thread as always.
      dbus_watch_handle(watch, flag);
      if (flag == DBUS_WATCH_WRITABLE) IoThread::Instance().Written(connection);
    });
    notifiers.push_back(notifier);
  }
  Update(watch);
}

void Destroy(DBusWatch* watch) {
  IoThread& io = IoThread::Instance();
  const auto found = io.notifiers.find(watch);
  if (found == io.notifiers.end()) return;
  // Possibly from inside one of its own activations.
  for (QSocketNotifier* notifier : found->second) {
    notifier->setEnabled(false);
    notifier->deleteLater();
  }
  io.notifiers.erase(found);
}

// The library's watch functions. It calls them holding the connection's lock,
// from whichever thread changed the connection's state: they only post.
// Their data is the connection.
dbus_bool_t AddWatch(DBusWatch* watch, void* connection) {
  IoThread::Instance().SetLive(watch, true);
  IoThread::Instance().Run([watch, connection] { Create(watch, static_cast<DBusConnection*>(connection)); });
  return TRUE;
}

void RemoveWatch(DBusWatch* watch, void*) {
  IoThread::Instance().SetLive(watch, false);
  IoThread::Instance().Run([watch] { Destroy(watch); });
}

void ToggleWatch(DBusWatch* watch, void* connection) {
  IoThread::Instance().Run([watch] { Update(watch); });
  Toggled(watch, static_cast<DBusConnection*>(connection));
}

// The connections whose socket these functions watch.
std::mutex& ServedMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<DBusConnection*>& ServedConnections() {
  static std::set<DBusConnection*> served;
  return served;
}
DBusConnection* Served(const QDBusConnection& bus) {
  auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
  const std::lock_guard lock(ServedMutex());
  return connection && ServedConnections().contains(connection) ? connection : nullptr;
}

// ---- Calls too large to be served, refused before QtDBus converts them.

std::mutex& AnswersMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, OversizedCallAnswer>& Answers() {
  static std::map<std::string, OversizedCallAnswer> answers;
  return answers;
}

std::size_t FixedSize(int type) {
  switch (type) {
    case DBUS_TYPE_BYTE: return 1;
    case DBUS_TYPE_INT16:
    case DBUS_TYPE_UINT16: return 2;
    case DBUS_TYPE_INT64:
    case DBUS_TYPE_UINT64:
    case DBUS_TYPE_DOUBLE: return 8;
    default: return 4;
  }
}

// The bytes the arguments from `it` on hold, counted until past `cap`,
// without copying any: a string's length, an array of fixed elements by its
// count. The strings at the top level are noted in `call`, if given: then
// every argument at the top level is counted.
std::size_t ArgumentBytes(DBusMessageIter* it, std::size_t cap, OversizedCall* call) {
  std::size_t total = 0;
  // The top level is read whole, for its strings; below, no further than `cap`.
  for (int type; (type = dbus_message_iter_get_arg_type(it)) != DBUS_TYPE_INVALID && (call || total <= cap);
       dbus_message_iter_next(it)) {
    if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH || type == DBUS_TYPE_SIGNATURE) {
      const char* text = nullptr;
      dbus_message_iter_get_basic(it, &text);
      const std::size_t length = std::strlen(text);
      total += length;
      if (call) call->strings.emplace_back(std::string(text, std::min(length, kOversizedPrefixBytes)), length);
    } else if (type == DBUS_TYPE_ARRAY && dbus_type_is_fixed(dbus_message_iter_get_element_type(it))) {
      DBusMessageIter elements;
      dbus_message_iter_recurse(it, &elements);
      const void* data = nullptr;
      int count = 0;
      dbus_message_iter_get_fixed_array(&elements, &data, &count);
      total += static_cast<std::size_t>(count) * FixedSize(dbus_message_iter_get_element_type(it));
    } else if (dbus_type_is_container(type)) {
      DBusMessageIter inner;
      dbus_message_iter_recurse(it, &inner);
      total += ArgumentBytes(&inner, cap > total ? cap - total : 0, nullptr);
    } else {
      total += 8;
    }
  }
  return total;
}

// Whether `message` is a call over kMaxCallBytes. If so, `*error` is the
// reply it gets (none for a call that wants no reply), to be sent once the
// message is no longer borrowed.
bool Oversized(DBusMessage* message, DBusMessage** error) {
  *error = nullptr;
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
  DBusMessageIter it;
  if (!dbus_message_iter_init(message, &it)) return false;
  // Measured first, noting nothing: nearly every call ends here.
  if (ArgumentBytes(&it, kMaxCallBytes, nullptr) <= kMaxCallBytes) return false;
  if (dbus_message_get_no_reply(message)) return true;
  OversizedCall call;
  dbus_message_iter_init(message, &it);
  ArgumentBytes(&it, kMaxCallBytes, &call);
  const auto text = [](const char* s) { return std::string(s ? s : ""); };
  call.path = text(dbus_message_get_path(message));
  call.interface = text(dbus_message_get_interface(message));
  call.member = text(dbus_message_get_member(message));
  call.signature = text(dbus_message_get_signature(message));
  OversizedCallAnswer answer = nullptr;
  {
    const std::lock_guard lock(AnswersMutex());
    std::size_t longest = 0;
    for (const auto& [prefix, rule] : Answers()) {
      const bool below = call.path == prefix || (call.path.starts_with(prefix) && call.path[prefix.size()] == '/');
      if (below && prefix.size() >= longest) {
        longest = prefix.size();
        answer = rule;
      }
    }
  }
  Refusal refusal{"org.freedesktop.DBus.Error.LimitsExceeded",
                  "the call is over " + std::to_string(kMaxCallBytes) + " bytes"};
  if (answer) {
    try {
      Refusal given = answer(call);
      if (dbus_validate_error_name(given.errorName.c_str(), nullptr) &&
          dbus_validate_utf8(given.message.c_str(), nullptr)) {
        refusal = std::move(given);
      }
    } catch (...) {  // out of memory: the plain refusal
    }
  }
  *error = dbus_message_new_error(message, refusal.errorName.c_str(), refusal.message.c_str());
  return true;
}

// Dispatches what the library has queued, a message at a time as QtDBus
// would, each looked at first. On QtDBus's thread; `posted` is the
// connection's flag that a dispatch is on its way.
void Dispatch(DBusConnection* connection, std::atomic<bool>* posted) {
  *posted = false;
  for (;;) {
    DBusMessage* next = dbus_connection_borrow_message(connection);
    if (!next) return;
    DBusMessage* error = nullptr;
    if (Oversized(next, &error)) {
      // Taken out of the queue before anything is sent: no send while a
      // message is borrowed, which holds the connection's dispatch.
      dbus_connection_steal_borrowed_message(connection, next);
      dbus_message_unref(next);  // the library's copy, freed at once
      if (error) {
        dbus_connection_send(connection, error, nullptr);
        dbus_message_unref(error);
      }
      continue;
    }
    dbus_connection_return_message(connection, next);
    if (dbus_connection_dispatch(connection) != DBUS_DISPATCH_DATA_REMAINS) return;
  }
}

// The library's dispatch status function, in place of QtDBus's, which only
// asks QtDBus's thread to dispatch. Its data is the connection's flag, kept
// to the end of the process.
void DispatchStatus(DBusConnection* connection, DBusDispatchStatus status, void* posted) {
  auto* flag = static_cast<std::atomic<bool>*>(posted);
  if (status != DBUS_DISPATCH_DATA_REMAINS || flag->exchange(true)) return;
  IoThread::Instance().Post([connection, flag] { Dispatch(connection, flag); });
}

}  // namespace

void ServeBusConnectionIo(const QDBusConnection& bus) {
  auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
  if (!connection || !bus.isConnected()) return;
  // The connection's interface object lives on QtDBus's thread.
  QObject* qtDBusSide = bus.interface();
  if (!qtDBusSide) return;
  const std::lock_guard lock(ServedMutex());
  if (!ServedConnections().insert(connection).second) return;
  IoThread& io = IoThread::Instance(qtDBusSide);
  // The library removes every watch through QtDBus's functions, which must
  // run on that thread, where their notifiers live, then adds them through
  // these.
  const auto replace = [connection] {
    dbus_connection_set_watch_functions(connection, AddWatch, RemoveWatch, ToggleWatch, connection, nullptr);
    // Dispatching, which QtDBus's function would only have asked for, now
    // looks at each message first; what is queued already goes too.
    auto* posted = new std::atomic<bool>(false);
    dbus_connection_set_dispatch_status_function(connection, DispatchStatus, posted, nullptr);
    DispatchStatus(connection, dbus_connection_get_dispatch_status(connection), posted);
  };
  if (qtDBusSide->thread() == QThread::currentThread()) {
    replace();
  } else {
    RunAndWait(io.context(), replace);
  }
}

bool WhenWritten(const QDBusConnection& bus, const void* owner, std::function<void()> written) {
  DBusConnection* connection = Served(bus);
  if (!connection) return false;
  IoThread::Instance().OnWritten(connection, owner, std::move(written));
  return true;
}

void StopWhenWritten(const void* owner) {
  // No connection was served: nothing was kept, and no thread named.
  {
    const std::lock_guard lock(ServedMutex());
    if (ServedConnections().empty()) return;
  }
  IoThread::Instance().StopWritten(owner);
}

void PostToBusThread(std::function<void()> work) { IoThread::Instance().Post(std::move(work)); }

void AnswerOversizedCalls(const std::string& pathPrefix, OversizedCallAnswer answer) {
  const std::lock_guard lock(AnswersMutex());
  Answers()[pathPrefix] = answer;
}

long OutgoingBytes(const QDBusConnection& bus) {
  auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
  return connection ? dbus_connection_get_outgoing_size(connection) : 0;
}

}  // namespace dde
