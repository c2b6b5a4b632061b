/*
 * Converts batch text between the file's encoding and the CP932 the calculator works in, line by
 * line on the way in and result by result on the way out.
 */
#include "EncodedBatchText.h"

#include <utility>

EncodedBatchText::EncodedBatchText(FileEncoding encoding, std::string lineEnd, InvalidInput onInvalidInput)
    : encoding_(encoding), lineEnd_(std::move(lineEnd)), onInvalidInput_(std::move(onInvalidInput)) {}

void EncodedBatchText::ReadLine(const std::string& line, std::string& evaluated, std::string& echo) {
  if (IsValidText(line, encoding_)) {
    echo = line;
  } else {
    // warned_ limits the callback to the first invalid line, however many follow.
    if (!warned_ && onInvalidInput_) onInvalidInput_(GuessFileEncoding(line));
    warned_ = true;
    echo = ConvertText(line, encoding_, encoding_);
  }
  evaluated = encoding_ == FileEncoding::Cp932 ? echo : ConvertText(echo, encoding_, FileEncoding::Cp932);
}

std::string EncodedBatchText::Output(const std::string& cp932) {
  return ConvertText(cp932, FileEncoding::Cp932, encoding_);
}
