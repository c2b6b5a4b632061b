/*
 * Resolves a stored page name to a file on disk and hands that file to an external opener process.
 * The name and the opener are process-wide state, and the path is worked out afresh at each
 * request, so a name set later takes effect at the next one. Failures up to the opener's start are
 * thrown to the caller; later ones arrive through the process's finished signal, when no caller is
 * left to catch them.
 */
#include "Help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "Cp932.h"
#include "ErrorBox.h"
#include "Exception.h"
#include "MessageFormat.h"
#include "Messages.h"
#include "Translate.h"

#ifndef QUOTIO_DATA_FROM_BIN
#define QUOTIO_DATA_FROM_BIN "../share/quotio"
#endif

namespace {

QString& HelpFile() {
  static QString name;
  return name;
}

QString& Opener() {
  static QString program = QStringLiteral("xdg-open");
  return program;
}

std::string NoViewerMessage(const QString& path) {
  return FormatMessage(msg::kHelpNoViewer, ToCp932(QDir::toNativeSeparators(path)));
}

}  // namespace

void SetApplicationHelpFile(const QString& name) { HelpFile() = name; }
QString ApplicationHelpFile() { return HelpFile(); }

QString InstalledDataFolderFromProgram() { return QStringLiteral(QUOTIO_DATA_FROM_BIN); }

QString HelpPathFor(const QString& programFolder, const QString& name) {
  const QDir folder(programFolder);
  QString beside = folder.filePath(name);
  // QDir::filePath returns an absolute name unchanged, so `beside` is already the answer for one.
  if (name.isEmpty() || QDir::isAbsolutePath(name) || QFileInfo(beside).isFile()) return beside;
  const QString installed =
      QDir::cleanPath(folder.filePath(InstalledDataFolderFromProgram() + QStringLiteral("/") + name));
  return QFileInfo(installed).isFile() ? installed : beside;
}

QString HelpFileInUsersLanguage(const QString& name) {
  const QString language = QString::fromStdString(i18n::Language());
  // An empty language counts as Japanese, the language of the unsuffixed page.
  if (language.isEmpty() || language == u"ja"_qs) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  for (const QString& l : {language, u"en"_qs}) {
    // The language goes in before the last dot: "quotio.html" has it at 6, so "de" gives "quotio"
    // + ".de" + ".html".
    QString page = name.left(dot) + u'.' + l + name.mid(dot);
    if (QFileInfo(HelpPathFor(QCoreApplication::applicationDirPath(), page)).isFile()) return page;
  }
  return name;
}

QString ApplicationHelpPath() { return HelpPathFor(QCoreApplication::applicationDirPath(), HelpFile()); }

void SetHelpOpener(const QString& program) { Opener() = program; }

void ShowHelpContents() {
  const QString path = ApplicationHelpPath();
  if (HelpFile().isEmpty() || !QFileInfo(path).isFile())
    throw Exception(FormatMessage(msg::kHelpNotFound, ToCp932(QDir::toNativeSeparators(path))));

  // The opener may stay until the viewer it started is closed, and may outlive
  // the window: it has no parent, so quitting neither waits for it nor kills
  // it, and it deletes itself when it ends.
  auto* opener = new QProcess;
  opener->setProgram(Opener());
  opener->setArguments({path});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  // `path` is captured by value because the handler runs after this function has returned.
  QObject::connect(opener, &QProcess::finished, opener, [opener, path](int code, QProcess::ExitStatus status) {
    opener->deleteLater();
    if (status != QProcess::NormalExit || code != 0) RunHandler([&] { ShowErrorBox(NoViewerMessage(path)); });
  });
  opener->start();
  if (!opener->waitForStarted()) {
    // A process that failed to start emits no finished signal, so the handler's deleteLater would
    // never run.
    delete opener;
    throw Exception(NoViewerMessage(path));
  }
}
