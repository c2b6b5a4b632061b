// A batch whose files are text in a chosen encoding (CP932 or UTF-8): lines
// converted to CP932 for the calculator and its results back, so the output
// is all in the one encoding whatever the input held.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Batch.h"
#include "FileEncoding.h"

class EncodedBatchText : public BatchText {
 public:
  // Called once, at the first input line that is not valid text in the
  // encoding, with the encoding that line seems to be in (nothing when it
  // seems to be neither).
  using InvalidInput = std::function<void(std::optional<FileEncoding> seemsToBe)>;

  // Files in `encoding`, every output line ended by `lineEnd`.
  EncodedBatchText(FileEncoding encoding, std::string lineEnd, InvalidInput onInvalidInput);

  // A valid line is echoed as it is (and, in CP932, evaluated as it is); an
  // invalid one has its unreadable bytes replaced ("?" in CP932, U+FFFD in
  // UTF-8) in both.
  void ReadLine(std::string& line) override;
  void ToEvaluated(std::string& echo) override;
  std::string Output(const std::string& cp932) override;
  std::string_view LineEnd() const override { return lineEnd_; }

 private:
  FileEncoding encoding_;
  std::string lineEnd_;
  InvalidInput onInvalidInput_;
  bool warned_ = false;
};
