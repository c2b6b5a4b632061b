// The CF_TEXT data of the DDE layer: what goes on the wire for an item's
// lines, and what a received value or executed text becomes. Plain functions
// on byte strings, with no bus and no Qt, so any caller (a fuzz target, say)
// can feed them arbitrary bytes. All texts are CP932 byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The one clipboard format the layer speaks: CF_TEXT.
inline constexpr unsigned kCfText = 1;

// Data and macro texts longer than this (in bytes, terminating zero included)
// are not processed.
inline constexpr std::size_t kMaxTransactionBytes = std::size_t{1} << 20;
// The reasons a poke's data and a macro over it are refused with.
inline constexpr const char* kPokeDataTooLong = "data over 1 MiB";
inline constexpr const char* kMacroTooLong = "macro over 1 MiB";

// A hot advise loop gets an item's data with the change only up to this many
// bytes (terminating zero included), which every result and any line a user
// types fits in; a larger item is advised as to a warm loop, by a notice
// after which the client requests the data. So a change costs the bus a
// small message per loop whatever the item holds: a client holding many hot
// loops and reading none cannot have one poke of 1 MiB park a copy per loop
// at the bus, which holds the server's further messages back (every client
// then waits) once a gigabyte of them sits unread.
inline constexpr std::size_t kMaxHotAdviseBytes = 4096;

// The lines of a zero-terminated text: the bytes before the first zero (all
// of them when there is none), split at CR LF, at a lone CR and at a lone LF.
// A final line end adds no empty line, so "" and "\0..." give no lines at all,
// "a\r\n" gives {"a"} and "a\r\n\r\n" gives {"a", ""}.
std::vector<std::string> LinesFromCfText(std::string_view bytes);

// The data sent for an item: every line followed by CR LF, then one zero
// byte. {"5/6"} gives "5/6\r\n\0"; no lines give "\0".
std::string CfTextFromLines(const std::vector<std::string>& lines);
// Its size, without building it.
std::size_t CfTextSize(const std::vector<std::string>& lines);

// What a client keeps of a received value: the bytes are split into lines as
// by LinesFromCfText, each line is followed by CR LF again, and then every
// byte of code 1 to 31 becomes a blank, which leaves one line. "5/6\r\n\0"
// gives "5/6  ", "a\nb" gives "a  b  ", data without lines gives "".
std::string ValueLineFromCfText(std::string_view bytes);
