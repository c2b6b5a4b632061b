/*
 * Carries out the command lines that open no window and returns their exit status.
 * RunWithoutWindow chooses by mode: help and version are written directly, -e goes through
 * Evaluations, -b through WindowlessBatch, -i to RunInteractive, and an error ends with status 2.
 * Both batch forms get their text converter from TextOfFiles, which ties it to a warning about
 * badly encoded input. PlainBatchText only builds the converter and leaves the run to its caller.
 */
#include "CommandLineTool.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "CommandLineOutput.h"
#include "EncodedBatchText.h"
#include "ErrorText.h"
#include "InOutError.h"
#include "Interactive.h"
#include "Messages.h"
#include "Translate.h"
#include "UserLocale.h"
#include "WindowlessBatch.h"
#include "whole_requests.h"

#ifndef QUOTIO_VERSION
#error "QUOTIO_VERSION must name the project's version"
#endif

namespace {

// The warning for an input file that is not valid in the encoding read.
void WarnInvalidInput(const std::string& file, FileEncoding read, std::optional<FileEncoding> seemsToBe) {
  // An empty seemsToBe means that no known encoding fits; only the other case can name an option
  // to try.
  if (seemsToBe) {
    // Lower-cased to match the spelling the help gives for --encoding; the message shows the name
    // in both forms.
    std::string option(FileEncodingName(*seemsToBe));
    for (char& c : option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Complain(
        i18n::Format("%s: warning: not valid %s text; the file seems to be %s (read it with --encoding %s); "
                     "what cannot be read shows as a replacement character",
                     {ShownFileName(file), FileEncodingName(read), FileEncodingName(*seemsToBe), option}));
  } else {
    Complain(
        i18n::Format("%s: warning: not valid %s text; the file seems to be neither UTF-8 nor CP932; "
                     "what cannot be read shows as a replacement character",
                     {ShownFileName(file), FileEncodingName(read)}));
  }
}

// The text of -b's files, whose messages are in the user's language (the
// plain form's files keep the calculator's own).
class TranslatedBatchText : public EncodedBatchText {
 public:
  TranslatedBatchText(FileEncoding encoding, std::string lineEnd, InvalidInput onInvalidInput)
      : EncodedBatchText(encoding, std::move(lineEnd), std::move(onInvalidInput)), encoding_(encoding) {}
  // A message with a translation goes from UTF-8 straight to the file's encoding; anything else
  // takes the base class's way from CP932.
  std::string Output(const std::string& cp932) override {
    if (auto translated = i18n::MessageTranslation(cp932))
      return ConvertText(*translated, FileEncoding::Utf8, encoding_);
    return EncodedBatchText::Output(cp932);
  }

 private:
  // Output's own copy, for the translations it converts without the base class.
  FileEncoding encoding_;
};

template <class Text = EncodedBatchText>
std::unique_ptr<BatchText> TextOfFiles(FileEncoding encoding, std::string lineEnd, const std::string& input) {
  // The callback copies input and encoding because it is handed to the returned object and may run
  // after this function's parameters are gone; a captured reference could dangle.
  return std::make_unique<Text>(encoding, std::move(lineEnd), [input, encoding](std::optional<FileEncoding> seemsToBe) {
    WarnInvalidInput(input, encoding, seemsToBe);
  });
}

int Evaluations(const Invocation& invocation) {
  // The locale is read where the text depends on it (UserLocale.h); the
  // floating form's separator is the locale's.
  if (invocation.form == ResultForm::Float) UseUserLocale();
  // One failed expression makes the status 1 for good, but the loop goes on: of three expressions
  // with a bad second one, two values are still printed and one message goes to standard error.
  int status = 0;
  for (const std::string& expression : invocation.expressions) {
    WholeEvaluation value = EvaluateWhole(FromUser(expression, invocation.encoding), invocation.form);
    if (value.ok) {
      // A failed write ends the run at once, unlike a failed expression: the values that follow
      // would go to the same output.
      if (!WriteOut(STDOUT_FILENO, ValueText(value.text, invocation.encoding) + "\n")) {
        Complain(i18n::Format("standard output: %s", {SystemErrorText(errno)}));
        return 1;
      }
    } else {
      // The expression as the terminal shows it, whatever --encoding read it as.
      Complain(EchoedToUser(expression, invocation.encoding) + ": " + ForTerminal(FailureText(value)));
      status = 1;
    }
  }
  return status;
}

int WindowlessBatch(const Invocation& invocation) {
  // The batch's lines may all depend on the locale (the floating form, the
  // messages): it is read once, before the first.
  UseUserLocale();
  // Used only to name the file in a warning: "-" becomes empty here and ShownFileName turns it
  // back into "-". The batch itself gets the operands unchanged.
  const std::string input = invocation.files.empty() || invocation.files[0] == "-" ? "" : invocation.files[0];
  // Without --encoding the files are taken to be in the terminal's encoding; the plain form starts
  // from CP932 instead.
  const FileEncoding encoding = invocation.encoding.value_or(TerminalEncoding());
  const std::unique_ptr<BatchText> text = TextOfFiles<TranslatedBatchText>(encoding, "\n", input);
  BatchOptions options;
  options.whole = true;
  options.form = invocation.form;
  options.terse = invocation.terse;
  options.byteOrderMark = true;
  // The same condition as in ValueText, so -b and -e treat the ellipsis alike: an encoding that
  // was asked for keeps "…", and only a locale without that character gets "...".
  options.plainEllipsis = !invocation.encoding && !LocaleHasEllipsis();
  return RunWindowlessBatch(invocation.files, *text, options);
}

}  // namespace

// One raw string, printed with its blanks and line breaks as they stand and ending with its own
// line break, so the caller adds none. The options, forms and exit statuses it lists are repeated
// by hand from the parser and the functions here, so a change there needs one in this text too.
std::string HelpText() {
  return i18n::Text(R"(Usage: quotio [OPTION]... [IN [OUT]]
  or:  quotio -e EXPR [-e EXPR]... [--form FORM]
  or:  quotio -b [-t] [--form FORM] IN [OUT]
  or:  quotio -i [--form FORM]
Calculate exactly with fractions: integers, fractions and decimals, with
+ - * / ^ and parentheses.

Without operands, quotio opens the calculator window (at a terminal with no
display: the interactive mode). With IN [OUT] it first evaluates the file IN
line by line into the file OUT (standard output when OUT is missing or '-')
and then opens the window; the files are CP932 text and every output line
ends with CR LF.

  -e, --eval=EXPR       print the value of the expression EXPR on its own
                          line; may be given more than once; no window
      --form=FORM       the form of the values of -e, -b and -i: calc (the
                          reduced fraction, the default), frac (a decimal of
                          15 significant digits, with the locale's decimal
                          separator), tai (a mixed number) or decimal (the
                          exact decimal expansion, cut after 100
                          characters); any case
  -b, --batch IN [OUT]  evaluate the file IN line by line into the file OUT,
                          without a window; '-' (or a missing OUT) is
                          standard input or output; lines end with LF
  -t, --terse           with -b: the values alone, one output line for every
                          input line (an empty one for a blank line or a
                          comment), so that `paste IN OUT` pairs them
  -i, --interactive     read expressions from the terminal with line editing
                          and print each value; the history is kept in
                          $XDG_STATE_HOME/quotio/history; end with Ctrl-D or
                          'quit'
      --encoding=ENC    the encoding of files and text: cp932 or utf-8;
                          -e, -b and -i follow the locale, IN OUT is cp932
  -h, --help            display this help and exit
      --version         output version information and exit

Expressions:
  Numbers are integers (12), decimals (0.25) and fractions (2/3); the
  operators are + - * / and ^ (a power with an integer exponent), with
  parentheses. ^ binds tightest and groups from the right, then * and /,
  then + and -; a sign applies after the power (-2^2 is -4). A fraction
  written without blanks is one number, which binds tighter than ^:
  2/3^2 is (2/3)^2 = 4/9, but 2 / 3^2 is 2/9; 10^20/3 is 10 to the power
  20/3 and fails, (10^20)/3 or 10^20 / 3 is 100000000000000000000/3.
  Blanks (spaces) may stand between numbers and operators; any other
  character, a tab included, is an error. A numerator or denominator holds
  up to 1000 digits, and a product fails when its two factors together
  have about 1000 digits or more, whatever the product's own length:
  10^997 works, 10^998 fails.

With -b, each line of the input is a comment, starting with '#', copied to
the output as it is, or an expression, written as "EXPR = VALUE": the line
without its leading blanks, then the value or the message of what failed.
Blank lines are skipped (kept as empty lines with -t). A UTF-8 byte-order
mark at the start is skipped; UTF-16 input is refused. An input that is not
valid text in its encoding gets a warning that names the encoding it seems
to be in. --form frac writes the locale's decimal separator (a comma in
some locales): for a point in scripts, run with LC_ALL=C or use
--form decimal.

Exit status:
 0  if every expression was evaluated (-e, -b), the batch of IN [OUT] ran to
    its end, or the interactive mode ended;
 1  if an expression of -e or a line of -b failed (its message goes to
    standard error, or takes the line's value place; the others still
    print), a file could not be read or written, or no display was found
    for the window;
 2  if the command line was wrong.
A batch cut by SIGTERM, SIGINT or SIGHUP says at which line and ends by
that signal; one whose reader went away ends by SIGPIPE.

Examples:
  quotio -e '(2/3)^100'             the exact power
  quotio --form decimal -e 1/7      0.142857142857...
  quotio -b - - < sums.txt          a batch through a pipe
  quotio -b -t in.txt | paste in.txt -   each line beside its value
)");
}

int RunWithoutWindow(const Invocation& invocation) {
  using Mode = Invocation::Mode;
  // Expects a mode that opens no window. Window and PlainBatch have no case of their own and would
  // fall to the default, which prints whatever error holds, empty for them, and returns 2.
  switch (invocation.mode) {
    case Mode::Help: return WriteOut(STDOUT_FILENO, HelpText()) ? 0 : 1;
    case Mode::Version:
      // QUOTIO_VERSION must be a string literal, because it is joined with the literals on either
      // side of it when compiled. As with the help, a failed write gives status 1.
      return WriteOut(STDOUT_FILENO,
                      std::string(kProgram) + " " QUOTIO_VERSION "\n" +
                          i18n::Text("Copyright (C) the quotio developers. Free software under the MIT licence.") +
                          "\n")
                 ? 0
                 : 1;
    case Mode::Evaluate: return Evaluations(invocation);
    case Mode::Batch: return WindowlessBatch(invocation);
    case Mode::Interactive: return RunInteractive(invocation);
    case Mode::Error:
    default:
      Complain(invocation.error);
      WriteOut(STDERR_FILENO, i18n::Text("Try 'quotio --help' for more information.") + "\n");
      // The status is 2 whether or not the two messages could be written.
      return 2;
  }
}

std::unique_ptr<BatchText> PlainBatchText(const Invocation& invocation) {
  const std::string input = invocation.files.empty() ? std::string() : invocation.files[0];
  // CP932 and CR LF whatever the locale; --encoding changes the encoding but not the line end. The
  // input's name serves only the warning about invalid text.
  return TextOfFiles(invocation.encoding.value_or(FileEncoding::Cp932), "\r\n", input);
}
