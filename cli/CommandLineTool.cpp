#include "CommandLineTool.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "EncodedBatchText.h"
#include "ErrorText.h"
#include "InOutError.h"
#include "Messages.h"
#include "PosixFile.h"
#include "TerminationSignals.h"

#ifndef QUOTIO_VERSION
#error "QUOTIO_VERSION must name the project's version"
#endif

namespace {

constexpr std::string_view kProgram = "quotio";

// Writes all of `bytes` to `fd`; false when that fails.
bool WriteOut(int fd, std::string_view bytes) {
  try {
    WriteAll(fd, bytes);
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

// "quotio: " and the text, as a line on standard error.
void Complain(const std::string& text) {
  WriteOut(STDERR_FILENO, std::string(kProgram) + ": " + text + "\n");
}

// A CP932 message in the encoding of the terminal (the locale's).
std::string ForTerminal(std::string_view cp932) {
  return ConvertText(cp932, FileEncoding::Cp932, LocaleFileEncoding());
}

// The user's name for a file of the batch: "-" for a standard stream.
std::string Shown(const std::string& name) { return name.empty() ? "-" : name; }

// The warning for an input file that is not valid in the encoding read.
void WarnInvalidInput(const std::string& file, FileEncoding read, std::optional<FileEncoding> seemsToBe) {
  std::string text = Shown(file) + ": warning: not valid " + std::string(FileEncodingName(read)) + " text; ";
  if (seemsToBe) {
    std::string option(FileEncodingName(*seemsToBe));
    for (char& c : option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    text += "the file seems to be " + std::string(FileEncodingName(*seemsToBe)) + " (read it with --encoding " +
            option + ")";
  } else {
    text += "the file seems to be neither UTF-8 nor CP932";
  }
  Complain(text + "; what cannot be read shows as a replacement character");
}

std::unique_ptr<BatchText> TextOfFiles(FileEncoding encoding, std::string lineEnd, const std::string& input) {
  return std::make_unique<EncodedBatchText>(
      encoding, std::move(lineEnd),
      [input, encoding](std::optional<FileEncoding> seemsToBe) { WarnInvalidInput(input, encoding, seemsToBe); });
}

int Evaluations(const Invocation& invocation) {
  const FileEncoding encoding = invocation.encoding.value_or(LocaleFileEncoding());
  int status = 0;
  for (const std::string& expression : invocation.expressions) {
    std::string text;
    if (EvaluateInForm(ConvertText(expression, encoding, FileEncoding::Cp932), invocation.form, text)) {
      if (!WriteOut(STDOUT_FILENO, ConvertText(text, FileEncoding::Cp932, encoding) + "\n")) {
        Complain(std::string("standard output: ") + std::strerror(errno));
        return 1;
      }
    } else {
      if (text.empty()) text = msg::kUnknownError;
      // The expression as the terminal shows it, whatever --encoding read it as.
      Complain(ConvertText(expression, encoding, LocaleFileEncoding()) + ": " + ForTerminal(text));
      status = 1;
    }
  }
  return status;
}

int WindowlessBatch(const Invocation& invocation) {
  // "-" names a standard stream, which RunBatch calls by the empty name.
  std::vector<std::string> files;
  for (const std::string& file : invocation.files) files.push_back(file == "-" ? std::string() : file);
  if (files.size() < 2) files.emplace_back();
  const std::unique_ptr<BatchText> text =
      TextOfFiles(invocation.encoding.value_or(LocaleFileEncoding()), "\n", files[0]);
  // A termination signal ends the batch at a whole line, then the process by
  // that signal.
  RecordTerminationSignals();
  try {
    RunBatch(files, text.get(), TerminationSignalFlag());
    EndBySignalReceived();
    return 0;
  } catch (const EInOutError& e) {
    // The reader of a pipe went away (`quotio -b in - | head`): end as every
    // filter does, by the signal and without a word, as -e does too.
    if (e.code() == io::kBrokenPipe) {
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
    }
    Complain(Shown(e.file()) + ": " + ForTerminal(ErrorBoxText(e.message())));
  } catch (const Exception& e) {
    Complain(ForTerminal(ErrorBoxText(e.message())));
  } catch (const std::exception& e) {
    Complain(e.what());
  }
  EndBySignalReceived();
  return 1;
}

}  // namespace

std::string HelpText() {
  return R"(Usage: quotio [OPTION]... [IN [OUT]]
  or:  quotio -e EXPR [-e EXPR]... [--form FORM]
  or:  quotio -b IN [OUT]
Calculate exactly with fractions: integers, fractions and decimals, with
+ - * / ^ and parentheses, to a thousand digits.

Without operands, quotio opens the calculator window. With IN [OUT] it first
evaluates the file IN line by line into the file OUT (standard output when
OUT is missing) and then opens the window; the files are CP932 text and
every output line ends with CR LF.

  -e, --eval=EXPR       print the value of the expression EXPR on its own
                          line; may be given more than once; no window
      --form=FORM       the form of the values of -e: calc (the reduced
                          fraction, the default), frac (a decimal of 15
                          significant digits), tai (a mixed number) or
                          decimal (the exact decimal expansion, cut after
                          100 characters)
  -b, --batch IN [OUT]  evaluate the file IN line by line into the file OUT,
                          without a window; '-' (or a missing OUT) is
                          standard input or output; lines end with LF
      --encoding=ENC    the encoding of files and text: cp932 or utf-8;
                          -e and -b follow the locale, IN OUT is cp932
      --help            display this help and exit
      --version         output version information and exit

Each line of a batch input is either a comment, starting with '#', which is
copied to the output, or an expression, written as "EXPR = VALUE" with the
reduced fraction or the message of what failed. Blank lines are skipped.
An input that is not valid text in its encoding gets a warning that names
the encoding it seems to be in.

Exit status:
 0  if everything was evaluated,
 1  if an expression of -e failed (its message goes to standard error, the
    others still print), the batch stopped at an error reading or writing a
    file, or no display was found for the window,
 2  if the command line was wrong.

Examples:
  quotio -e '(2/3)^100'             the exact power
  quotio --form decimal -e 1/7      0.142857142857...
  quotio -b - - < sums.txt          a batch through a pipe
)";
}

int RunWithoutWindow(const Invocation& invocation) {
  using Mode = Invocation::Mode;
  switch (invocation.mode) {
    case Mode::Help:
      return WriteOut(STDOUT_FILENO, HelpText()) ? 0 : 1;
    case Mode::Version:
      return WriteOut(STDOUT_FILENO, std::string(kProgram) + " " QUOTIO_VERSION "\n"
                                     "Copyright (C) the quotio developers. Free software under the MIT licence.\n")
                 ? 0
                 : 1;
    case Mode::Evaluate:
      return Evaluations(invocation);
    case Mode::Batch:
      return WindowlessBatch(invocation);
    case Mode::Error:
    default:
      Complain(invocation.error);
      WriteOut(STDERR_FILENO, "Try 'quotio --help' for more information.\n");
      return 2;
  }
}

std::unique_ptr<BatchText> PlainBatchText(const Invocation& invocation) {
  const std::string input = invocation.files.empty() ? std::string() : invocation.files[0];
  return TextOfFiles(invocation.encoding.value_or(FileEncoding::Cp932), "\r\n", input);
}
