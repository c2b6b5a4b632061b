// What the tests that flood the real program's service share: its names, a
// call of Evaluate, and the raw client's transactions on the topic "DDE".
#pragma once

#include <QDBusMessage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CalculatorService.h"
#include "DdeNames.h"
#include "dde_test_client.h"
#include "raw_bus_client.h"

namespace dde_flood {

// The service "quotio": its bus name, for QtDBus and for the raw client, and
// the object path of its topic "DDE".
inline const QString kBusName = dde_test::BusName();
inline const std::string kRawBusName = dde::BusNameForService("quotio");
inline const std::string kTopicPath = dde::ObjectPathForTopic("DDE");

// A call of Evaluate(form, expression), to be sent.
inline QDBusMessage EvaluateCall(const QString& form, const QString& expression) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kBusName, QString::fromLatin1(calculator::kCalculatorPath),
                                     QString::fromLatin1(calculator::kCalculatorInterface), u"Evaluate"_qs);
  call << form << expression;
  return call;
}

// A raw client's transaction, waited for: its reply's conversation number,
// or just that the call was answered without an error.
inline std::optional<std::uint32_t> RawCall(raw_bus::Client& client, std::string_view method,
                                            const std::vector<raw_bus::Arg>& arguments, bool numberReply = false) {
  return client.CallForU32(kRawBusName, kTopicPath, dde::kConversationInterface, method, arguments, !numberReply);
}
// A raw client's transaction sent, nothing read: its serial, 0 when the
// socket would not take it.
inline std::uint32_t RawSend(raw_bus::Client& client, std::string_view method,
                             const std::vector<raw_bus::Arg>& arguments) {
  return client.Send(kRawBusName, kTopicPath, dde::kConversationInterface, method, arguments);
}
// Text as the data of a transaction: its bytes and the terminating zero.
inline raw_bus::Arg RawText(const std::string& text) { return raw_bus::Bytes{text + '\0'}; }

}  // namespace dde_flood
