/*
 * Reads the user's locale variables into a list of languages, then expands one such language into
 * the catalog names to try for it. A caller walks both lists from the front, so their order
 * decides which catalog wins.
 */
#include "Language.h"

#include <algorithm>

namespace {

std::string_view Variable(const EnvironmentReader& environment, const char* name) {
  const char* value = environment(name);
  return value ? std::string_view(value) : std::string_view();
}

// The codeset and modifier are cut first, so "C.UTF-8" counts as C; an unset locale counts too.
bool IsPlainLocale(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  return name.empty() || name == "C" || name == "POSIX";
}

}  // namespace

std::vector<std::string> RequestedLanguages(const EnvironmentReader& environment) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Variable(environment, name);
    if (!locale.empty()) break;
  }
  if (IsPlainLocale(locale)) return {"en"};
  std::string_view list = Variable(environment, "LANGUAGE");
  if (list.empty()) list = locale;
  std::vector<std::string> languages;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) languages.emplace_back(entry);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return languages;
}

std::vector<std::string> CatalogNames(std::string_view language) {
  const std::size_t at = language.find('@');
  const std::string modifier(at == std::string_view::npos ? std::string_view() : language.substr(at));
  // npos is the largest value, so min takes whichever of "@" and "." comes first, or the whole
  // text when neither is there.
  const std::string_view name = language.substr(0, std::min(at, language.find('.')));
  const std::string_view base = name.substr(0, name.find('_'));
  std::vector<std::string> names;
  const auto add = [&names](std::string n) {
    // For "en" the name and the base are equal and the second is dropped; "@mod" alone has no name
    // in front and gives nothing.
    if (!n.empty() && n.front() != '@' && std::find(names.begin(), names.end(), n) == names.end())
      names.push_back(std::move(n));
  };
  if (!modifier.empty()) add(std::string(name) + modifier);
  add(std::string(name));
  if (!modifier.empty()) add(std::string(base) + modifier);
  add(std::string(base));
  return names;
}
