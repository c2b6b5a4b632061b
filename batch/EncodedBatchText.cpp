/*
 * ReadLine repairs a line in the files' own encoding, so that ToEvaluated, run after it, converts
 * only valid text to CP932; Output converts results back.
 */
#include "EncodedBatchText.h"

#include <utility>

#include "ConvertInPlace.h"

EncodedBatchText::EncodedBatchText(FileEncoding encoding, std::string lineEnd, InvalidInput onInvalidInput)
    : encoding_(encoding), lineEnd_(std::move(lineEnd)), onInvalidInput_(std::move(onInvalidInput)) {}

void EncodedBatchText::ReadLine(std::string& line) {
  if (IsValidText(line, encoding_)) return;
  if (!warned_ && onInvalidInput_) onInvalidInput_(GuessFileEncoding(line));
  warned_ = true;
  // Converting from an encoding to itself changes only the invalid bytes.
  line = ConvertText(line, encoding_, encoding_);
}

void EncodedBatchText::ToEvaluated(std::string& echo) {
  if (encoding_ == FileEncoding::Utf8) Utf8ToCp932InPlace(echo);
}

std::string EncodedBatchText::Output(const std::string& cp932) {
  return ConvertText(cp932, FileEncoding::Cp932, encoding_);
}
