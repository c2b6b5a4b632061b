#include "DdeServerIo.h"

#include <dbus/dbus.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <QThread>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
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

  // The notifiers of each watch; touched on the thread only.
  std::map<DBusWatch*, std::vector<QSocketNotifier*>> notifiers;
  WorkReceiver* context() const { return context_; }

 private:
  explicit IoThread(QThread* thread) : thread_(thread), context_(new WorkReceiver) { context_->moveToThread(thread_); }

  QThread* thread_;
  WorkReceiver* context_;
  std::mutex mutex_;
  std::set<DBusWatch*> live_;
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

void Create(DBusWatch* watch) {
  IoThread& io = IoThread::Instance();
  if (!io.Live(watch) || io.notifiers.contains(watch)) return;
  const int fd = dbus_watch_get_unix_fd(watch);
  const unsigned flags = dbus_watch_get_flags(watch);
  std::vector<QSocketNotifier*>& notifiers = io.notifiers[watch];
  for (const unsigned flag : {unsigned(DBUS_WATCH_READABLE), unsigned(DBUS_WATCH_WRITABLE)}) {
    if (!(flags & flag)) continue;
    auto* notifier = new QSocketNotifier(
        fd, flag == DBUS_WATCH_READABLE ? QSocketNotifier::Read : QSocketNotifier::Write, io.context());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [watch, notifier, flag] {
      if (!IoThread::Instance().Live(watch)) return;
      if (!dbus_watch_get_enabled(watch)) {
        notifier->setEnabled(false);  // a toggle is on its way
        return;
      }
      // Reading queues what came in; the library then tells QtDBus, which
      // dispatches on its own thread as always.
      dbus_watch_handle(watch, flag);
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
dbus_bool_t AddWatch(DBusWatch* watch, void*) {
  IoThread::Instance().SetLive(watch, true);
  IoThread::Instance().Run([watch] { Create(watch); });
  return TRUE;
}

void RemoveWatch(DBusWatch* watch, void*) {
  IoThread::Instance().SetLive(watch, false);
  IoThread::Instance().Run([watch] { Destroy(watch); });
}

void ToggleWatch(DBusWatch* watch, void*) {
  IoThread::Instance().Run([watch] { Update(watch); });
}

}  // namespace

void ServeBusConnectionIo(const QDBusConnection& bus) {
  auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
  if (!connection || !bus.isConnected()) return;
  static std::mutex mutex;
  static std::set<DBusConnection*> served;
  const std::lock_guard lock(mutex);
  if (!served.insert(connection).second) return;
  // The connection's interface object lives on QtDBus's thread.
  QObject* qtDBusSide = bus.interface();
  if (!qtDBusSide) return;
  IoThread& io = IoThread::Instance(qtDBusSide);
  // The library removes every watch through QtDBus's functions, which must
  // run on that thread, where their notifiers live, then adds them through
  // these.
  const auto replace = [connection] {
    dbus_connection_set_watch_functions(connection, AddWatch, RemoveWatch, ToggleWatch, nullptr, nullptr);
  };
  if (qtDBusSide->thread() == QThread::currentThread()) {
    replace();
  } else {
    RunAndWait(io.context(), replace);
  }
}

}  // namespace dde
