// The real quotio as the service's server in a test: a copy of the program in
// a directory of its own (the settings file it writes stays there), on the
// offscreen platform and the test program's private bus (ProgramEnvironment),
// running until the end of the scope.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "DdeWait.h"
#include "batch_support.h"
#include "dde_test_client.h"
#include "quotio_copy.h"
#include "test_environment.h"

#ifdef QUOTIO_EXE
namespace dde_test {

// The program's whole environment: the test's private bus, a Japanese locale,
// HOME and the XDG folders in its directory, the offscreen platform.
inline QProcessEnvironment ProgramEnvironment(const batch_test::TempDir& dir) {
  return test_env::ForProcess(QString::fromStdString(dir.path()));
}

// Whether the program started as `process` serves its topic within `ms`:
// it holds the service's name on the test's private bus and answers a
// request there. It serves once its window exists, so this shows the
// program up, past reading its settings, and in its event loop.
inline bool ServesItsTopic(const QProcess& process, int ms = 20000) {
  if (!dde::WaitForName(QDBusConnection::sessionBus(), BusName(), ms)) return false;
  const QDBusMessage owner = BusDaemonCall("GetConnectionUnixProcessID", BusName());
  if (owner.arguments().value(0).toLongLong() != process.processId()) return false;
  const ClientBus client;
  return Raw(client.bus, "Request", {0u, u"QTIO"_qs, 1u}, TopicPath(), ms).type() == QDBusMessage::ReplyMessage;
}

class Server {
 public:
  explicit Server(const QStringList& arguments = {}, const QProcessEnvironment& env = {}) {
    CopyQuotio(dir / "quotio");  // with its catalogs beside it
    process.setProcessEnvironment(env.isEmpty() ? ProgramEnvironment(dir) : env);
    process.start(QString::fromStdString(dir / "quotio"), arguments);
    process.waitForStarted(10000);
  }
  ~Server() {
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
  }
  batch_test::TempDir dir;
  QProcess process;
};

}  // namespace dde_test
#endif
