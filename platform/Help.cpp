#include "Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Cp932.h"
#include "Exception.h"
#include "MessageFormat.h"
#include "Messages.h"

namespace {

QString& HelpFile() {
  static QString name;
  return name;
}

}  // namespace

void SetApplicationHelpFile(const QString& name) { HelpFile() = name; }
QString ApplicationHelpFile() { return HelpFile(); }

QString ApplicationHelpPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(HelpFile());
}

void ShowHelpContents() {
  const QString path = ApplicationHelpPath();
  const std::string shownPath = ToCp932(QDir::toNativeSeparators(path));
  if (HelpFile().isEmpty() || !QFileInfo(path).isFile())
    throw Exception(FormatMessage(msg::kHelpNotFound, shownPath));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    throw Exception(FormatMessage(msg::kHelpNoViewer, shownPath));
}
