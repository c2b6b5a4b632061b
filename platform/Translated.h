// The program's texts in the user's language where they meet Qt: the
// windows' captions and names, the boxes, the calculator's line. Under a
// Japanese locale every text comes back as written, byte for byte.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// A text of a window, written in its source language, in the user's.
QString Tr(const QString& text);

// One of the calculator's CP932 messages (also one with its file name or code
// filled in, or with the box's "."), in the user's language; any other CP932
// text (a result) decoded as it is.
QString TrMessage(std::string_view cp932);

// The same as CP932, for the calculator's line, which holds CP932 only: the
// bytes themselves when the message stays as written.
std::string TrMessageCp932(std::string_view cp932);
