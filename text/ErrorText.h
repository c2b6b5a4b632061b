// The text of a failure, as the error box shows it and as a program without a
// window writes it to standard error. Plain C++, no Qt.
#pragma once

#include <string>
#include <string_view>

// The text the error box shows for a message: the message, with "." appended
// when its last byte sorts above "." (bytes compared as unsigned), so a
// Japanese message gains a full stop and "end of stream" becomes
// "end of stream."; an empty message stays empty.
std::string ErrorBoxText(std::string_view message);

// The message of the exception being handled (CP932); call only inside a
// catch block. An Exception gives its message, another std::exception its
// what(), anything else msg::kUnknownError.
std::string CurrentExceptionMessage();

// Writes a CP932 text, in UTF-8 and with a line end, to standard error. A
// failure to write is dropped: there is nowhere left to tell of it.
void WriteToStandardError(std::string_view cp932);
