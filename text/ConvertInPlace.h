// Text converted to CP932 in its own storage, for lines too long to hold
// twice (a batch line may be hundreds of megabytes).
#pragma once

#include <string>

// `text`, UTF-8, becomes the CP932 ConvertText would give, in the same
// string: the conversion goes piece by piece, each piece written over the
// bytes it came from (CP932 never takes more bytes than UTF-8 for a
// character, and a byte that cannot be read becomes one "?"), so the line
// costs its own size and one piece.
void Utf8ToCp932InPlace(std::string& text);
