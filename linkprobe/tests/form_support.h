// What the window's tests share: a directory standing for linkprobe's own,
// with or without a quotio to start beside it, and the real quotio serving on
// the test's private bus.
#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>

#include "DdeClient.h"
#include "DdeWait.h"
#include "Form1.h"
#include "dde_test_client.h"
#include "quotio_copy.h"
#include "test_environment.h"

inline const QString kServerBusName = dde_test::BusName();

// Whether quotio's service has an owner on the bus now.
inline bool ServerOnBus() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(kServerBusName).value();
}
// Whether it has one within timeoutMs.
inline bool ServerComesOnBus(int timeoutMs) {
  return dde::WaitForName(QDBusConnection::sessionBus(), kServerBusName, timeoutMs);
}

// Processes events until done() holds or 10 s have passed.
inline bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

// A copy of the real quotio for the whole test run, in a directory of its own
// so that its settings file lands there. Its service is "quotio" (the name up
// to the first ".").
inline QString QuotioCopy() {
  static QTemporaryDir dir;
  static const QString copy = [] {
    QString path = dir.filePath(u"quotio.bin"_qs);
    CopyQuotio(path.toStdString());
    return path;
  }();
  return copy;
}

// Ends server processes by their ids: a clean quit first, then a kill if the
// service has not left the bus within 5 s. All are asked at once: a server
// that queued for the name takes it over when the first ends.
inline void StopServers(const QList<qint64>& pids) {
  for (qint64 pid : pids) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
  }
  if (QTest::qWaitFor([] { return !ServerOnBus(); }, 5000)) return;
  for (qint64 pid : pids) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return !ServerOnBus(); }, 5000));
}
inline void StopServer(qint64 pid) { StopServers({pid}); }

// A directory that stands for linkprobe's own; its name holds a blank, as
// "Program Files" would. With a server placed, "quotio" in it is a script that
// records its process id (one line per start) and environment, then becomes
// the real quotio.
class ProbeDir {
 public:
  ProbeDir() { QDir(root_.path()).mkdir(u"probe dir"_qs); }
  ~ProbeDir() { stopServer(); }

  QString path() const { return root_.filePath(u"probe dir"_qs); }
  QString programFile() const { return path() + u"/linkprobe"_qs; }
  QString file(const QString& name) const { return path() + u'/' + name; }

  void placeServer() const {
    QFile script(file(u"quotio"_qs));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\nhere=$(dirname \"$0\")\necho $$ >> \"$here/started.pid\"\n"
        "env > \"$here/started.env\"\nexec \"" +
        QuotioCopy().toUtf8() + "\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
  }

  // The ids of the quotios started from here, in the order they started.
  QList<qint64> startedPids() const {
    QList<qint64> pids;
    QFile f(file(u"started.pid"_qs));
    if (!f.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& line : f.readAll().split('\n')) {
      if (!line.trimmed().isEmpty()) pids << line.trimmed().toLongLong();
    }
    return pids;
  }
  // The id of the first quotio started from here, or 0.
  qint64 startedPid() const {
    const QList<qint64> pids = startedPids();
    return pids.isEmpty() ? 0 : pids.front();
  }
  // Ends the quotios started from here, once: their ids are forgotten, so
  // that no later process that happens to get the same id is touched.
  void stopServer() const {
    StopServers(startedPids());
    QFile::remove(file(u"started.pid"_qs));
  }
  QByteArray startedEnvironment() const {
    QFile f(file(u"started.env"_qs));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The whole environment of a program a test starts here: HOME and the XDG
  // folders in the directory's private parent, the test's private bus.
  QProcessEnvironment environment() const { return test_env::ForProcess(root_.path()); }

 private:
  QTemporaryDir root_;
};

// Whether the status text fits its label: not cut, not under the buttons.
inline bool StatusFits(const TForm1& form) {
  return QFontMetrics(form.Label1->font()).horizontalAdvance(form.Label1->text()) <= form.Label1->width();
}

inline std::string Utf8(const QString& s) { return s.toStdString(); }
