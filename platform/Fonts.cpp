#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace {

// The thread that loads the font configuration: joined by the first font
// use, or at exit when there was none. Used from the main thread only.
class ConfigurationLoad {
 public:
  ConfigurationLoad() = default;
  ConfigurationLoad(const ConfigurationLoad&) = delete;
  ConfigurationLoad& operator=(const ConfigurationLoad&) = delete;
  ~ConfigurationLoad() { Wait(); }

  void Start() {
    if (started_) return;
    started_ = true;
    // fontconfig loads its configuration once per process, safely from any
    // thread; Qt's font database then finds it loaded.
    try {
      thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
      // No thread to be had: Qt loads the configuration when it needs it.
    }
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  bool started_ = false;
  std::thread thread_;
};

ConfigurationLoad& FontConfigurationLoad() {
  static ConfigurationLoad load;
  return load;
}

}  // namespace

void StartLoadingFontConfiguration() { FontConfigurationLoad().Start(); }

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
