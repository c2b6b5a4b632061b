// The batch mode: a file of expressions evaluated line by line into a second
// file, before the calculator window first comes up.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "requests.h"

class EInOutError;

// How the text of a batch's files meets the CP932 the calculator works in.
// Without one, RunBatch reads and writes the bytes as they are, with CR LF.
class BatchText {
 public:
  virtual ~BatchText() = default;
  // Turns an input line (the file's bytes, starting above byte 32) into the
  // bytes to echo to the output, in place: a valid line stays as it is, so a
  // long one is not copied.
  virtual void ReadLine(std::string& line) = 0;
  // Turns an echoed line into the CP932 text to evaluate, in its own
  // storage (a long line is not held twice).
  virtual void ToEvaluated(std::string& echo) = 0;
  // The output's bytes for a CP932 result text.
  virtual std::string Output(const std::string& cp932) = 0;
  // What ends each output line.
  virtual std::string_view LineEnd() const = 0;
};

// Evaluates the file named by parameters[0] line by line into the file named by parameters[1]
// (missing or empty: standard output). Further parameters are ignored. Throws EInOutError.
//
// parameters are the command-line parameters after the program name, as native
// file-name bytes. Input lines are skipped past bytes 0 to 32 (except 26); a
// line ends at CR LF, a lone CR or a lone LF; a Ctrl-Z byte ends the input.
// A line starting with "#" is copied, any other becomes "<line> = <result>"
// with EvaluateToText's result; every output line ends with CR LF. Without
// `text` bytes are not transcoded; with it, `text` converts each line and
// result and chooses the line end. Nothing is held whole in memory. A
// missing input creates no output; an output naming the input file itself
// is refused (code 32) before anything is truncated; after an error inside
// the loop the lines written so far stay in the output. An EInOutError
// names the file it concerns (EInOutError::file(), as given, so empty for a
// standard stream).
//
// A line over BatchReader::kMaxLineBytes (256 MiB) is not held: it is copied
// to the output as it is read, and an expression line gets "1 行が長すぎます
// (上限 256 MiB)" in its result's place; the batch goes on with the next line.
// When the input file shrank while it was read (another program cut it), the
// batch ends at the file's new end, closes the output and then throws
// EInOutError io::kInputShrank.
//
// When `stop` is given, the batch ends as soon as *stop is non-zero (a
// termination signal's handler sets it): between lines, or while it waits
// for input. The output, as far as it was written, ends at a whole line; a
// line being read is dropped, one being copied is ended.
void RunBatch(const std::vector<std::string>& parameters, BatchText* text = nullptr,
              const volatile std::sig_atomic_t* stop = nullptr);

// How the command line's batch (-b) differs from the plain form's, which
// keeps the reading every other caller of RunBatch gets.
struct BatchOptions {
  // Set by a termination signal's handler: see RunBatch above.
  const volatile std::sig_atomic_t* stop = nullptr;
  // An expression must end where its line ends (else the line's result is
  // UnreadTextMessage), and a zero denominator fails; each failing line is
  // counted in BatchOutcome::failures. The values are written in `form`.
  bool whole = false;
  ResultForm form = ResultForm::Fraction;
  // The values alone, one output line for every input line: a blank line or
  // a comment gives an empty line, so the input and output pair line by line.
  bool terse = false;
  // The decimal form's "…" written "..." (for a locale without it).
  bool plainEllipsis = false;
  // A UTF-8 byte-order mark at the input's start is skipped; a UTF-16 one is
  // refused (EInOutError io::kUtf16Input) before the output is opened.
  bool byteOrderMark = false;
};

struct BatchOutcome {
  std::uint64_t failures = 0;   // expression lines that failed (with `whole`; lines too long always)
  int cutBySignal = 0;          // the signal that ended the batch early, 0 when it ran to the end
  std::uint64_t linesDone = 0;  // the number of the last input line whose output is complete
};

// RunBatch with options; returns how it went (also kept for LastBatchOutcome).
BatchOutcome RunBatch(const std::vector<std::string>& parameters, BatchText* text, const BatchOptions& options);

// How the last RunBatch of the process went (as far as it went, also when
// it threw), for whoever reports it after the window has closed (a batch cut
// by a signal).
const BatchOutcome& LastBatchOutcome();

// The result of an expression that ends before its text: the 1-based column
// where reading stopped and the start of the rest (CP932 in, CP932 out).
std::string UnreadTextMessage(std::size_t column, std::string_view rest);

// The suggestion to use -e after `e`, the error of opening `name` as the
// batch's input: when there is no such file but the name reads as an
// expression in full (the user meant `quotio -e`). The text is the
// catalog's English: the window's box and the terminal put it into the
// user's language as they do every message they show.
std::optional<std::string> ForgottenEvalHint(const EInOutError& e, const std::string& name);

// Each "…" of a CP932 value (digits, signs and the decimal form's "…"
// alone, never a message) becomes "...".
void PlainEllipsis(std::string& value);

// The CP932 message of a failed EvaluateWhole: its own, the unread text, or
// the unknown error's.
struct WholeEvaluation;
std::string FailureText(const WholeEvaluation& failed);

// Occupies a closed standard input or output with /dev/null opened the wrong
// way round (input write-only, output read-only). A descriptor left closed
// would be taken by the next file the process opens — a font, a socket of
// the window system — and the batch would write its results into that; held
// this way it stays unusable, and RunBatch reports the standard output as not
// open for output (code 105). A closed standard error gets /dev/null for
// writing, so that diagnostics are dropped rather than written into another
// file. The program calls it first thing in main();
// calling it again is harmless.
void ReserveClosedStandardStreams();
