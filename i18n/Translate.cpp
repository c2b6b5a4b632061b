#include "Translate.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "Catalog.h"
#include "IconvText.h"
#include "Language.h"

namespace i18n {
namespace {

constexpr const char* kDomain = "quotio";
// The language of every text no catalog names: English.
constexpr const char* kFallbackLanguage = "en";

struct InUse {
  MessageCatalog catalog;
  std::string language;
};

std::optional<InUse> TryCatalog(const std::string& folder, const std::string& name) {
  auto catalog = MessageCatalog::Load(folder + "/" + name + "/LC_MESSAGES/" + kDomain + ".mo");
  if (!catalog) return std::nullopt;
  return InUse{std::move(*catalog), name.substr(0, name.find_first_of("_@"))};
}

// The first catalog of `languages` in the first of `folders` that has one;
// English, when none has them.
InUse Chosen(const std::vector<std::string>& folders, const std::vector<std::string>& languages) {
  for (const std::string& folder : folders) {
    for (const std::string& language : languages) {
      for (const std::string& name : CatalogNames(language))
        if (auto found = TryCatalog(folder, name)) return std::move(*found);
    }
  }
  for (const std::string& folder : folders)
    if (auto found = TryCatalog(folder, kFallbackLanguage)) return std::move(*found);
  return {};
}

// The catalog is chosen at UseCatalogsIn, from the environment of that
// moment, and read at the first text looked up: a run that shows no text of
// its own (quotio -e with a result) reads none. Looked up from any thread
// (the service's workers translate their errors).
struct Catalogs {
  std::mutex mutex;
  bool read = true;
  std::vector<std::string> folders, languages;
  InUse inUse;
};

Catalogs& State() {
  static Catalogs catalogs;
  return catalogs;
}

const InUse& Current() {
  Catalogs& catalogs = State();
  const std::lock_guard lock(catalogs.mutex);
  if (!catalogs.read) {
    catalogs.inUse = Chosen(catalogs.folders, catalogs.languages);
    catalogs.read = true;
  }
  return catalogs.inUse;
}

// One message (UTF-8) in the catalog, also one filled in, and one with the
// "." the error box adds.
std::optional<std::string> TranslatedMessage(std::string_view utf8) {
  auto translated = Current().catalog.FindFilled(utf8);
  if (!translated && utf8.size() > 1 && utf8.back() == '.') {
    translated = Current().catalog.FindFilled(utf8.substr(0, utf8.size() - 1));
    if (translated) *translated += '.';
  }
  return translated;
}

}  // namespace

std::vector<std::string> ProgramLocaleFolders() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  std::string folder;
  if (n > 0 && static_cast<std::size_t>(n) < path.size()) {
    const std::string program(path.data(), static_cast<std::size_t>(n));
    folder = program.substr(0, program.rfind('/') + 1);
  }
  return {folder + "locale", folder + "../share/locale"};
}

void UseCatalogsIn(const std::vector<std::string>& localeFolders) {
  Catalogs& catalogs = State();
  const std::lock_guard lock(catalogs.mutex);
  catalogs.folders = localeFolders;
  catalogs.languages = RequestedLanguages([](const char* name) { return std::getenv(name); });
  catalogs.inUse = {};
  catalogs.read = false;
}

void UseCatalogsIn(const std::string& localeFolder) { UseCatalogsIn(std::vector<std::string>{localeFolder}); }

void UseProgramCatalogs() { UseCatalogsIn(ProgramLocaleFolders()); }

const std::string& Language() { return Current().language; }

std::string Text(std::string_view message) {
  if (auto translated = Current().catalog.Find(message)) return *translated;
  return std::string(message);
}

std::string Format(std::string_view message, std::initializer_list<std::string_view> args) {
  std::string text = Text(message);
  std::size_t from = 0;
  for (const std::string_view arg : args) {
    const auto at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

std::optional<std::string> MessageTranslation(std::string_view cp932) {
  // A message is short; a long text (a result of a thousand digits) is none.
  constexpr std::size_t kLongestMessage = 4096;
  if (cp932.empty() || cp932.size() > kLongestMessage) return std::nullopt;
  const std::string utf8 = ConvertWithIconv(cp932, "WINDOWS-31J", "UTF-8", [](std::string_view, std::string& out) {
    out += "\xEF\xBF\xBD";
    return std::size_t{1};
  });
  auto translated = TranslatedMessage(utf8);
  // A message with a line under it (the suggestion after a file error):
  // each line is a message of its own.
  if (!translated && utf8.find('\n') != std::string::npos) {
    std::string lines;
    bool any = false;
    for (std::size_t from = 0;;) {
      const std::size_t end = utf8.find('\n', from);
      const std::string_view line = std::string_view(utf8).substr(from, end == std::string::npos ? end : end - from);
      const auto translatedLine = TranslatedMessage(line);
      any = any || translatedLine;
      lines += translatedLine ? *translatedLine : std::string(line);
      if (end == std::string::npos) break;
      lines += '\n';
      from = end + 1;
    }
    if (any) translated = std::move(lines);
  }
  // A catalog that keeps the message as written (the Japanese one) gives it
  // back in its own bytes.
  if (!translated || *translated == utf8) return std::nullopt;
  return translated;
}

}  // namespace i18n
