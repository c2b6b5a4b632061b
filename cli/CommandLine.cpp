/*
 * Turns argv into an Invocation: Parse walks the arguments once, left to right, gathering
 * operands, expressions and flags, and picks the mode at the end. ParseCommandLine runs that walk
 * with Qt's options skipped, and again with them refused when the outcome opens no window. Errors
 * are not printed here; they come back as Mode::Error with their text. Apart from the parsing, two
 * static objects hold the parameters and the batch text that the setters store and the getters
 * lend out.
 */
#include "CommandLine.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "Batch.h"
#include "DdeMacro.h"
#include "Translate.h"

namespace {

std::vector<std::string>& Parameters() {
  static std::vector<std::string> parameters;
  return parameters;
}

std::unique_ptr<BatchText>& Text() {
  static std::unique_ptr<BatchText> text;
  return text;
}

// Qt's command-line options (QGuiApplication, QApplication and the X11
// platform), which QApplication takes out of argv itself.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "icon",   "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The program's long options; an unambiguous beginning of one stands for it.
constexpr std::string_view kLongOptions[] = {"--help", "--version",  "--batch", "--eval",
                                             "--form", "--encoding", "--terse", "--interactive"};

// The long option a short one stands for.
std::string_view LongOfShort(std::string_view name) {
  if (name == "-h") return "--help";
  if (name == "-t") return "--terse";
  if (name == "-i") return "--interactive";
  return name;
}

// The long option `name` stands for: itself, or the one it is the beginning
// of. Empty when it is none, or the beginning of more than one.
std::string_view LongOption(std::string_view name) {
  std::string_view found;
  for (const std::string_view o : kLongOptions) {
    if (o == name) return o;
    if (o.starts_with(name)) {
      // A second match makes the name ambiguous: "--e" begins both --eval and --encoding and gives
      // empty, while "--ev" gives --eval. No option in the table is the beginning of another, so
      // its order does not matter.
      if (!found.empty()) return {};
      found = o;
    }
  }
  return found;
}

// The name of a Qt option ("-platform", "--style=x": platform, style), or
// empty when `arg` is none.
std::string_view QtOptionName(std::string_view arg, bool& takesValue, bool& valueAttached) {
  if (arg.size() < 2 || arg[0] != '-') return {};
  arg.remove_prefix(arg[1] == '-' ? 2 : 1);
  const std::size_t equals = arg.find('=');
  // Set even when no name matches below, whereas takesValue changes only on a match. "--style=x"
  // gives style with its value attached; "-sync=1" is no Qt option, since a flag takes no value.
  valueAttached = equals != std::string_view::npos;
  const std::string_view name = arg.substr(0, equals);
  for (const std::string_view o : kQtOptionsWithValue)
    if (name == o) return takesValue = true, name;
  for (const std::string_view o : kQtFlags)
    if (name == o && !valueAttached) return takesValue = false, name;
  return {};
}

Invocation Failure(std::string error) {
  Invocation invocation;
  invocation.mode = Invocation::Mode::Error;
  invocation.error = std::move(error);
  return invocation;
}

// The command line with Qt's options taken (and set aside for QApplication)
// or not (then they are unknown options); `qtOptionSeen` tells whether one
// was taken.
Invocation Parse(int argc, const char* const* argv, bool takeQtOptions, bool& qtOptionSeen) {
  Invocation result;
  bool help = false, version = false, batch = false, interactive = false, formGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The test for empty must stand before arg[0]. An empty argument counts as an operand, as does
    // everything after "--".
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      result.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    bool takesValue = false, valueAttached = false;
    // Asked before the program's own options, since "-platform" would otherwise be read as a short
    // option "-p" with text after it.
    if (takeQtOptions && !QtOptionName(arg, takesValue, valueAttached).empty()) {
      qtOptionSeen = true;
      if (takesValue && !valueAttached) ++i;  // its value, also Qt's
      continue;
    }

    // The option's name and, when it takes one, its value.
    std::string name;
    std::optional<std::string> value;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      name = std::string(arg.substr(0, equals));
      const std::string_view full = LongOption(name);
      if (full.empty()) {
        // LongOption gives empty for two reasons, so the table is searched again to choose the
        // message: "--e" is ambiguous, "--foo" unrecognized.
        bool ambiguous = false;
        for (const std::string_view o : kLongOptions) ambiguous |= o.starts_with(name) && o != name;
        return Failure(i18n::Format(ambiguous ? "option '%s' is ambiguous" : "unrecognized option '%s'", {name}));
      }
      name = std::string(full);
      // "--eval=" gives an empty value, which is not the same as none: the next argument is then
      // left alone.
      if (equals != std::string_view::npos) value = std::string(arg.substr(equals + 1));
    } else {
      // Two characters are the name, and only -e may have more: "-e1/2" gives the value "1/2".
      // Short flags cannot be joined, so "-bt" is refused.
      name = std::string(arg.substr(0, 2));
      if (arg.size() > 2) {
        if (name != "-e") return Failure(i18n::Format("invalid option -- '%s'", {arg.substr(1)}));
        value = std::string(arg.substr(2));
      }
    }
    // -b and -e have no entry in LongOfShort and keep their short names, hence both spellings in
    // the tests below.
    name = std::string(LongOfShort(name));
    const bool needsValue = name == "-e" || name == "--eval" || name == "--form" || name == "--encoding";
    const bool isFlag = name == "--help" || name == "--version" || name == "-b" || name == "--batch" ||
                        name == "--terse" || name == "--interactive";
    if (!needsValue && !isFlag) return Failure(i18n::Format("invalid option -- '%s'", {name.substr(1)}));
    if (isFlag && value) return Failure(i18n::Format("option '%s' doesn't allow an argument", {name}));
    if (needsValue && !value) {
      if (i + 1 >= argc) return Failure(i18n::Format("option '%s' requires an argument", {name}));
      // Takes the next argument whatever it looks like, so "-e -5" evaluates "-5" instead of
      // reading an option.
      value = argv[++i];
    }

    if (name == "--help") help = true;
    else if (name == "--version") version = true;
    else if (name == "-b" || name == "--batch") batch = true;
    else if (name == "--terse") result.terse = true;
    else if (name == "--interactive") interactive = true;
    else if (name == "-e" || name == "--eval") result.expressions.push_back(*value);
    else if (name == "--form") {
      // Lower-cased in a copy, so that the error shows the word as typed. The cast to unsigned
      // char matters because std::tolower is not defined for ordinary negative char values.
      std::string word = *value;
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::optional<ResultForm> form = ResultFormNamed(word);
      if (!form) return Failure(i18n::Format("invalid form '%s' (calc, frac, tai or decimal)", {*value}));
      result.form = *form;
      formGiven = true;
    } else if (name == "--encoding") {
      result.encoding = ParseFileEncoding(*value);
      if (!result.encoding) return Failure(i18n::Format("invalid encoding '%s' (cp932 or utf-8)", {*value}));
    }
  }

  using Mode = Invocation::Mode;
  // The order decides: help and version come before the checks on combinations, so "--help -b -i"
  // still gives Help. An error inside the loop has already returned by then.
  if (help) result.mode = Mode::Help;
  else if (version) result.mode = Mode::Version;
  else if (int(batch) + int(interactive) + int(!result.expressions.empty()) > 1)
    return Failure(i18n::Text("only one of -e, -b and -i can be used"));
  else if (result.terse && !batch) return Failure(i18n::Text("--terse applies to -b only"));
  else if (interactive) {
    if (!result.files.empty()) return Failure(i18n::Format("extra operand '%s' after -i", {result.files.front()}));
    result.mode = Mode::Interactive;
  } else if (!result.expressions.empty()) {
    if (!result.files.empty()) return Failure(i18n::Format("extra operand '%s' after -e", {result.files.front()}));
    result.mode = Mode::Evaluate;
  } else if (formGiven && !batch) return Failure(i18n::Text("--form applies to -e, -b and -i only"));
  else if (batch) {
    if (result.files.empty()) return Failure(i18n::Text("-b needs an input file ('-' for standard input)"));
    if (result.files.size() > 2) return Failure(i18n::Format("extra operand '%s' after -b IN OUT", {result.files[2]}));
    result.mode = Mode::Batch;
  } else {
    result.mode = result.files.empty() ? Mode::Window : Mode::PlainBatch;
  }
  return result;
}

}  // namespace

Invocation ParseCommandLine(int argc, const char* const* argv) {
  bool qtOptionSeen = false;
  // For "-style x -e 1" this pass gives Evaluate with a Qt option seen, so the second pass runs
  // and fails with "invalid option -- 'style'". An error found here also leads to the second pass,
  // whose message may then be about the Qt option instead.
  Invocation invocation = Parse(argc, argv, true, qtOptionSeen);
  using Mode = Invocation::Mode;
  // Qt's options are the window's: where no window opens they are unknown.
  if (qtOptionSeen && invocation.mode != Mode::Window && invocation.mode != Mode::PlainBatch)
    return Parse(argc, argv, false, qtOptionSeen);
  return invocation;
}

const std::vector<std::string>& CommandLineParameters() { return Parameters(); }

void SetCommandLineParameters(std::vector<std::string> parameters) { Parameters() = std::move(parameters); }

BatchText* CommandLineBatchText() { return Text().get(); }

// Frees the text held before, so a pointer taken earlier from CommandLineBatchText must not be
// used after this call.
void SetCommandLineBatchText(std::unique_ptr<BatchText> text) { Text() = std::move(text); }
