// The real quotio as the service's server in a test: a copy of the program in
// a directory of its own (the settings file it writes stays there), on the
// offscreen platform and the test program's private bus, running until the
// end of the scope.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "batch_support.h"

#ifdef QUOTIO_EXE
namespace dde_test {

inline QProcessEnvironment ProgramEnvironment(const batch_test::TempDir& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
  env.insert(u"XDG_RUNTIME_DIR"_qs, QString::fromStdString(dir.path()));
  return env;
}

class Server {
 public:
  explicit Server(const QStringList& arguments = {}, const QProcessEnvironment& env = {}) {
    std::filesystem::copy_file(QUOTIO_EXE, dir / "quotio");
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
