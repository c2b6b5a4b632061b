#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <future>
#include <system_error>

#include <fontconfig/fontconfig.h>

namespace {

// The loading of the font configuration on its thread; waited for by the
// first font use, or at exit when there was none.
std::future<void>& FontConfigurationLoad() {
  static std::future<void> load;
  return load;
}

void WaitForFontConfiguration() {
  std::future<void>& load = FontConfigurationLoad();
  if (load.valid()) load.get();
}

}  // namespace

void StartLoadingFontConfiguration() {
  std::future<void>& load = FontConfigurationLoad();
  if (load.valid()) return;
  // fontconfig loads its configuration once per process, safely from any
  // thread; Qt's font database then finds it loaded.
  try {
    load = std::async(std::launch::async, [] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: Qt loads the configuration when it needs it.
  }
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
      {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
      {"MS Mincho", "IPAMincho"},      {"MS PGothic", "IPAPGothic"},
  };
  for (const auto& s : kSubstitutions)
    QFont::insertSubstitution(QString::fromUtf8(s.face), QString::fromLatin1(s.standIn));
}

QString InstalledFamily(const QString& face) {
  WaitForFontConfiguration();
  if (QFontDatabase::hasFamily(face)) return face;
  for (const QString& standIn : QFont::substitutes(face)) {
    if (QFontDatabase::hasFamily(standIn)) return standIn;
  }
  return face;
}
