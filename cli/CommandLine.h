// The program's command line: what it asks for (the window, the plain batch
// form, evaluations, a windowless batch, help), and the parameters the batch
// mode and the first show of the window read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileEncoding.h"
#include "requests.h"

class BatchText;

// What a command line asks for.
struct Invocation {
  enum class Mode {
    Window,       // no parameters: the calculator
    PlainBatch,   // IN [OUT] [...]: the batch, then the calculator
    Evaluate,     // -e EXPR...: the results on standard output
    Batch,        // -b IN [OUT]: the batch alone
    Interactive,  // -i: expressions read from the terminal, line by line
    Help,         // --help
    Version,      // --version
    Error,        // a command line the program does not understand
  };
  Mode mode = Mode::Window;
  std::vector<std::string> expressions;    // of -e, in order
  ResultForm form = ResultForm::Fraction;  // of --form
  bool terse = false;                      // -t: the batch's values alone
  std::optional<FileEncoding> encoding;    // of --encoding
  std::vector<std::string> files;          // the operands: file names, "-"
  std::string error;                       // Mode::Error: what is wrong, one line
};

// Reads argv as main() received it. "-h" is "--help"; --form's word may be
// in any case. Options follow the GNU conventions:
// "--eval=X", "--eval X", "-eX", "-e X"; "--ev" for "--eval" (any
// unambiguous beginning); "--" ends the options; "-" alone is an operand. Qt's own options (-platform NAME, -style NAME, -reverse...)
// are known and left for QApplication where a window opens (no operands, or
// the plain form IN [OUT]); with -e, -b, --help or --version they are
// unknown options. --help and --version win over everything after a command
// line without errors.
Invocation ParseCommandLine(int argc, const char* const* argv);

// The parameters the program block recorded (the operands of the plain form,
// as native file-name bytes); empty until it records them.
const std::vector<std::string>& CommandLineParameters();
void SetCommandLineParameters(std::vector<std::string> parameters);

// How the window's batch converts its files' text; null (bytes as they are)
// until the program block sets it.
BatchText* CommandLineBatchText();
void SetCommandLineBatchText(std::unique_ptr<BatchText> text);
