// Conversion between the system's CP932 byte strings and Qt's Unicode text,
// used wherever text meets Qt: widgets, the clipboard, painting.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "Cp932Text.h"

// Decodes CP932 (windows-31j) bytes. A byte sequence that is not CP932 becomes
// U+FFFD for each byte that could not be decoded; nothing is dropped.
QString FromCp932(std::string_view bytes);

// Encodes to CP932. A character that CP932 cannot represent becomes "?".
std::string ToCp932(const QString& text);
