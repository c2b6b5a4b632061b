// The program's texts in the user's language. Messages are written in their
// source language (the calculator's Japanese messages, the command line's
// English ones) and looked up in the compiled catalog (po/<lang>.po) of the
// language the environment asks for: LANGUAGE, LC_ALL, LC_MESSAGES, LANG as
// in GNU programs, English under C or POSIX and for a language that has no
// catalog. A message a catalog does not hold stays as written.
//
// Call UseProgramCatalogs() (or UseCatalogsIn) once at start; until then
// every text stays as written. The language is chosen from the environment
// at that call, and its catalog read at the first text looked up.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The catalogs' folders of the running program, as its help page is found:
// locale/ beside the program (a portable copy), then ../share/locale from
// the program's own folder (the installed layout, and the build tree's
// share/).
std::vector<std::string> ProgramLocaleFolders();

// Chooses the catalog from the environment, in the first of `localeFolders`
// that has any of the languages asked for (<folder>/<lang>/LC_MESSAGES/quotio.mo);
// English, when none has them.
void UseCatalogsIn(const std::vector<std::string>& localeFolders);
void UseCatalogsIn(const std::string& localeFolder);
void UseProgramCatalogs();

// The language of the catalog in use ("ja", "en"), empty when none was found.
const std::string& Language();

// `message` (UTF-8) in the user's language, UTF-8.
std::string Text(std::string_view message);

// Text(message) with its "%s" filled with `args`, in order.
std::string Format(std::string_view message, std::initializer_list<std::string_view> args);

// The translation (UTF-8) of one of the calculator's CP932 messages, also one
// with its "%s" or "%d" filled in, and one with the "." the error box adds
// (a text of several lines, line by line);
// nothing when the user's language keeps the
// message as it is (so its CP932 bytes are shown unchanged) or when the text
// is no message at all (a number).
std::optional<std::string> MessageTranslation(std::string_view cp932);

}  // namespace i18n
