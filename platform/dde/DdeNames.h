// Where DDE names meet the session bus. A service is a well-known bus name,
// a topic an object path, both derived from the CP932 name in lower case so
// that they match without regard to case ("QUOTIO" and "quotio" reach the same
// server). Items travel as strings inside the calls and match exactly.
// Plain functions, no Qt.
#pragma once

#include <string>
#include <string_view>

#include "BusNames.h"

namespace dde {

// A DDE name (CP932) with its ASCII letters in lower case. The second byte of
// a double-byte character is left alone, although it may look like a letter.
std::string FoldCase(std::string_view cp932);

// Whether two DDE names are the same without regard to case: SameCp932Name,
// the rule the settings file's names follow too.
bool SameName(std::string_view a, std::string_view b);

// One element of a bus name or object path for a DDE name: the name folded to
// lower case, its ASCII letters and digits kept, every other byte written as
// "_" and two lower-case hex digits ("my calc" -> "my_20calc", "a_b" ->
// "a_5fb"), and a leading digit escaped too ("2go" -> "_32go"), so different
// names give different elements. Empty for the empty name.
std::string NameElement(std::string_view cp932);

// The well-known bus name of a service: kBusNamePrefix and the service's
// element, e.g. "org.quotio.dde.quotio". Empty when the service is empty or
// the name would exceed the bus's 255 characters.
std::string BusNameForService(std::string_view service);

// The object path of a topic: kServerPath, "/" and the topic's element, e.g.
// "/org/quotio/dde/dde". Empty when the topic is empty.
std::string ObjectPathForTopic(std::string_view topic);

}  // namespace dde
