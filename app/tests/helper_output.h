// Reading what a helper process (this test program run again on one disabled
// helper test) reports on its standard output, one tagged line at a time.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

// Waits up to `ms` for a line starting with `tag` on the process's output and
// returns the rest of it; "<none>" when none came or the process ended first.
inline QString ReadTagged(QProcess& process, const QString& tag, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    while (process.canReadLine()) {
      const QString line = QString::fromUtf8(process.readLine()).trimmed();
      if (line.startsWith(tag)) return line.mid(tag.size());
    }
    if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning) break;
  }
  return "<none>";
}
