// Where DDE names meet the session bus. A service is a well-known bus name,
// a topic an object path, both derived from the CP932 name in lower case so
// that they match without regard to case ("QUOTIO" and "quotio" reach the same
// server). Items travel as strings inside the calls and match exactly.
// Plain functions, no Qt.
#pragma once

#include <string>
#include <string_view>

namespace dde {

// The project's own prefix of every service's bus name.
inline constexpr std::string_view kBusNamePrefix = "org.quotio.dde.";
// The server object of a service (wild connect) and the parent of its topics.
inline constexpr std::string_view kServerPath = "/org/quotio/dde";
// Interfaces of the server object and of each topic object.
inline constexpr const char* kServerInterface = "org.quotio.Dde.Server";
inline constexpr const char* kConversationInterface = "org.quotio.Dde.Conversation";
// Errors a server answers with. Refused: a connect or advise start was not
// accepted. NotProcessed: a request, poke or execute was not processed
// (wrong item, wrong format, data over kMaxTransactionBytes).
// NoConversation: the conversation number is not one of the caller's own.
inline constexpr const char* kErrorRefused = "org.quotio.Dde.Error.Refused";
inline constexpr const char* kErrorNotProcessed = "org.quotio.Dde.Error.NotProcessed";
inline constexpr const char* kErrorNoConversation = "org.quotio.Dde.Error.NoConversation";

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
