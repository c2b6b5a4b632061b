// Every name the evaluation service is known by on the bus, written down
// once for the code: the bus name's prefix, the objects' paths, the
// interfaces and the error replies. The interfaces themselves (methods,
// arguments, signals) are docs/dde-interface.xml, the build input of the
// server's adaptors and the client's proxy; a test holds these names to it.
// Plain C++, no Qt: the client, the server, their tests and the benchmarks
// share it.
#pragma once

#include <string_view>

namespace dde {

// The project's own prefix of every service's bus name (DdeNames.h makes the
// rest of the name from the service).
inline constexpr std::string_view kBusNamePrefix = "org.quotio.dde.";
// The server object of a service (wild connect) and the parent of its topics
// (one object each, ObjectPathForTopic in DdeNames.h).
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

}  // namespace dde

namespace calculator {

// The call for scripts, beside the conversation under the same bus name.
inline constexpr const char* kCalculatorPath = "/org/quotio/calculator";
inline constexpr const char* kCalculatorInterface = "org.quotio.Calculator";
// The error replies of Evaluate. Evaluation: the expression failed, the
// message is the calculator's (UTF-8). UnknownForm: the form is none of
// calc, frac, tai, decimal. TooLong: the expression is over
// kMaxExpressionBytes. Unmappable: the expression holds a character the
// calculator's code page (CP932) cannot hold, which would otherwise be read
// as "?". Busy: the client has kMaxCallsPerClient calls in flight, or
// kMaxQueuedCalls calls (kMaxQueuedBytes of expressions) wait over all
// clients; nothing was evaluated, the client may call again later (the
// bounds are in CalculatorService.h).
inline constexpr const char* kErrorEvaluation = "org.quotio.Calculator.Error.Evaluation";
inline constexpr const char* kErrorUnknownForm = "org.quotio.Calculator.Error.UnknownForm";
inline constexpr const char* kErrorTooLong = "org.quotio.Calculator.Error.TooLong";
inline constexpr const char* kErrorUnmappable = "org.quotio.Calculator.Error.Unmappable";
inline constexpr const char* kErrorBusy = "org.quotio.Calculator.Error.Busy";

}  // namespace calculator
