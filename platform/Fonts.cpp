#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include "AheadWork.h"

namespace {

// The loading of the font configuration: waited for by the first font use,
// or at exit when there was none. Used from the main thread only.
AheadWork& FontConfigurationLoad() {
  static AheadWork load;
  return load;
}

}  // namespace

void StartLoadingFontConfiguration() {
  // fontconfig loads its configuration once per process, safely from any
  // thread; Qt's font database then finds it loaded (or, without a thread,
  // loads it itself when it needs it).
  FontConfigurationLoad().Start([] { FcInit(); });
}

void InstallFontSubstitutions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct Substitution {
    const char* face;  // UTF-8
    const char* standIn;
  };
  // The Japanese face names as the forms give them, and their Latin names.
  static const Substitution kSubstitutions[] = {
      {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"MS Gothic", "IPAGothic"},     {"MS Mincho", "IPAMincho"}, {"MS PGothic", "IPAPGothic"},
  };
  for (const auto& s : kSubstitutions)
    QFont::insertSubstitution(QString::fromUtf8(s.face), QString::fromLatin1(s.standIn));
}

QString InstalledFamily(const QString& face) {
  FontConfigurationLoad().Wait();
  if (QFontDatabase::hasFamily(face)) return face;
  for (const QString& standIn : QFont::substitutes(face)) {
    if (QFontDatabase::hasFamily(standIn)) return standIn;
  }
  return face;
}
