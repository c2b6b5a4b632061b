/*
 * Serves the DDE transactions as D-Bus objects: a server object that answers which topics match a
 * name, and a topic object that keeps the conversations of one topic and their advise loops. A
 * topic transaction first passes Admit, then has its conversation, item and format checked, and
 * ends in one Answer or Fail. Replies and the Disconnected signal go out through the flow control,
 * and changed items go to the advise sender. Conversations and loops are also counted in
 * TDdeServer, so each change to conversations_ here has to be matched by the server's counts.
 */
#include "DdeServerObjects.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <string>

#include "Cp932.h"
#include "DdeAdviseSender.h"
#include "DdeConversationAdaptor.h"
#include "DdeData.h"
#include "DdeFlowControl.h"
#include "DdeNames.h"
#include "DdeServer.h"
#include "DdeServerAdaptor.h"
#include "ErrorBox.h"

namespace dde {

// Written as one structure, service before topic; the reading operator below takes the fields in
// the same order and has to change together with this one.
QDBusArgument& operator<<(QDBusArgument& out, const NamePair& pair) {
  out.beginStructure();
  out << pair.service << pair.topic;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, NamePair& pair) {
  in.beginStructure();
  in >> pair.service >> pair.topic;
  in.endStructure();
  return in;
}

ServerObject::ServerObject(TDdeServer& server, FlowControl& flows) : server_(server), flows_(flows) {
  new DdeServerAdaptor(this);  // a child: it goes with the object
}

// An empty service matches this server, while an empty topic matches nothing and gives an empty
// list. The names in the answer are the server's own spelling, not the caller's.
NamePairs ServerObject::WildConnect(const QString& service, const QString& topic) {
  NamePairs pairs;
  qsizetype bytes = 0;
  if (!topic.isEmpty() && (service.isEmpty() || SameName(ToCp932(service), server_.Service()))) {
    for (const TDdeServerConv* conv : server_.convs_) {
      if (!SameName(ToCp932(topic), conv->Name())) continue;
      pairs.append({FromCp932(server_.Service()), FromCp932(conv->Name())});
      bytes += pairs.back().service.size() + pairs.back().topic.size();
    }
  }
  // Answered here, not by the adaptor, so that the answer goes through the
  // flow control in the client's turn, as the topics' answers do (a client
  // that reads nothing gets none).
  setDelayedReply(true);
  flows_.Send(message().service(), message().createReply(QVariant::fromValue(pairs)), kMessageOverheadBytes + bytes);
  return pairs;
}

TopicObject::TopicObject(TDdeServer& server, FlowControl& flows, TDdeServerConv& conv, QString path)
    : server_(server), flows_(flows), conv_(conv), path_(std::move(path)) {
  new DdeConversationAdaptor(this);  // a child: it goes with the object
}

// Each conversation is closed singly, since the server counts them singly: a client with three
// conversations here gets three signals and three ClientClosed calls. The flow control must still
// exist at this point.
TopicObject::~TopicObject() {
  for (const auto& [number, conversation] : conversations_) {
    SendTo(conversation.client, "Disconnected", {number});
    server_.LoopsClosed(conversation.client, conversation.loops.size());
    server_.ClientClosed(conversation.client);
  }
}

// Sends no signal and leaves the server's conversation count for this client alone; only the loop
// count is given back here. The loops are counted before the entry is erased with them.
void TopicObject::DropClient(const QString& client) {
  std::erase_if(conversations_, [&](const auto& entry) {
    if (entry.second.client != client) return false;
    server_.LoopsClosed(client, entry.second.loops.size());
    return true;
  });
}

void TopicObject::SendTo(const QString& client, const char* signal, const QList<QVariant>& arguments,
                         qsizetype dataBytes) {
  QDBusMessage message =
      QDBusMessage::createTargetedSignal(client, path_, kConversationInterface, QString::fromLatin1(signal));
  message.setArguments(arguments);
  flows_.Send(client, message, kMessageOverheadBytes + dataBytes);
}

// Has to come first in every transaction. The delayed reply is set before the check, so a caller
// that gets false just returns and QtDBus sends no reply of its own.
bool TopicObject::Admit() {
  // Answered here, not by the adaptor, so that the answer goes through the
  // flow control, which may keep it until the client has read.
  setDelayedReply(true);
  return flows_.MayTake(message().service(), kMessageOverheadBytes);  // else it reads nothing: no reply
}

// Reads message(), so it belongs inside the handling of the call it answers. Without arguments it
// is a bare acknowledgement.
void TopicObject::Answer(const QList<QVariant>& arguments, qsizetype dataBytes) {
  flows_.Send(message().service(), message().createReply(arguments), kMessageOverheadBytes + dataBytes);
}

void TopicObject::Fail(const char* error, const QString& why) {
  flows_.Send(message().service(), message().createErrorReply(QString::fromLatin1(error), why), kMessageOverheadBytes);
}

// Conversation 0 gets the caller's empty scratch, so Request, Poke and Execute work without a
// Connect. Null means the error has already been sent.
TopicObject::Conversation* TopicObject::Own(uint conversation, Conversation& scratch) {
  return conversation == 0 ? &scratch : OwnOpen(conversation, {});
}

// A number held by another client gets the same error as one that does not exist. On null the
// error has been sent and the caller must not answer again.
TopicObject::Conversation* TopicObject::OwnOpen(uint conversation, const QString& whyNotZero) {
  if (conversation == 0) {
    Fail(kErrorNoConversation, whyNotZero);
    return nullptr;
  }
  const auto found = conversations_.find(conversation);
  if (found == conversations_.end() || found->second.client != message().service()) {
    Fail(kErrorNoConversation, u"no such conversation of this client"_qs);
    return nullptr;
  }
  return &found->second;
}

// The caller picks the error name: AdviseStart refuses, Request and Poke report not processed. The
// item is checked before the format, so an unknown item in a wrong format is reported as no such
// item.
TDdeServerItem* TopicObject::Item(const QString& item, uint format, const char* error) {
  TDdeServerItem* found = conv_.FindItem(ToCp932(item));
  // The name went through CP932 and back: only an exact match counts.
  if (found && FromCp932(found->Name()) != item) found = nullptr;
  if (!found) {
    Fail(error, u"no such item"_qs);
    return nullptr;
  }
  if (format != kCfText) {
    Fail(error, u"only CF_TEXT (1) is served"_qs);
    return nullptr;
  }
  return found;
}

uint TopicObject::Connect() {
  if (!Admit()) return 0;
  const QString client = message().service();
  // Counted over all topics: with 63 held the call succeeds, with 64 it is refused.
  if (server_.ClientConversations(client) >= kMaxConversationsPerClient) {
    Fail(kErrorRefused, u"a client holds at most %1 conversations"_qs.arg(kMaxConversationsPerClient));
    return 0;
  }
  const uint number = server_.NextConversation();
  conversations_[number] = Conversation{client, {}};
  server_.ClientOpened(client);
  Answer({number});
  return number;
}

void TopicObject::Disconnect(uint conversation) {
  if (!Admit()) return;
  const Conversation* own = OwnOpen(conversation, u"conversation 0 is never open"_qs);
  if (!own) return;
  // The loops are read before the erase, which leaves own dangling; after it the client's name
  // comes from the message.
  server_.LoopsClosed(own->client, own->loops.size());
  conversations_.erase(conversation);
  server_.ClientClosed(message().service());
  Answer();
}

QByteArray TopicObject::Request(uint conversation, const QString& item, uint format) {
  if (!Admit()) return {};
  Conversation scratch;
  if (!Own(conversation, scratch)) return {};
  const TDdeServerItem* found = Item(item, format, kErrorNotProcessed);
  if (!found) return {};
  const std::string text = CfTextFromLines(found->Lines());
  QByteArray data(text.data(), static_cast<qsizetype>(text.size()));
  Answer({data}, data.size());
  return data;
}

void TopicObject::AdviseStart(uint conversation, const QString& item, uint format, bool hot) {
  if (!Admit()) return;
  Conversation* own = OwnOpen(conversation, u"an advise loop needs an open conversation"_qs);
  if (!own || !Item(item, format, kErrorRefused)) return;
  // Starting a loop that exists only switches it between hot and warm: it is neither counted again
  // nor held to the limits, so a client at its limit can still switch.
  if (!own->loops.contains(item)) {
    if (const QString why = server_.RefuseLoop(own->client); !why.isEmpty()) {
      Fail(kErrorRefused, why);
      return;
    }
    server_.LoopsOpened(own->client, 1);
  }
  own->loops[item] = hot;
  Answer();
}

void TopicObject::AdviseStop(uint conversation, const QString& item, uint format) {
  if (!Admit()) return;
  Conversation* own = OwnOpen(conversation, u"an advise loop needs an open conversation"_qs);
  if (!own) return;
  // The format is tested first, so a wrong one erases nothing. The item itself is not looked up,
  // so a loop can be stopped after its item is gone.
  if (format != kCfText || own->loops.erase(item) == 0) {
    Fail(kErrorNotProcessed, u"no such advise loop"_qs);
    return;
  }
  server_.LoopsClosed(own->client, 1);
  Answer();
}

void TopicObject::Poke(uint conversation, const QString& item, uint format, const QByteArray& data) {
  if (!Admit()) return;
  Conversation scratch;
  if (!Own(conversation, scratch)) return;
  // Data of exactly kMaxTransactionBytes passes. With that at 1 MiB (1048576), a call may hold up
  // to 1114112 bytes before it is refused ahead of QtDBus, so data slightly too long is refused
  // here.
  if (static_cast<std::size_t>(data.size()) > kMaxTransactionBytes) {
    Fail(kErrorNotProcessed, QString::fromLatin1(kPokeDataTooLong));
    return;
  }
  TDdeServerItem* found = Item(item, format, kErrorNotProcessed);
  if (!found) return;
  Answer();  // before the change is advised
  found->SetLines(LinesFromCfText(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))));
}

void TopicObject::Execute(uint conversation, const QByteArray& command) {
  if (!Admit()) return;
  Conversation scratch;
  if (!Own(conversation, scratch)) return;
  if (static_cast<std::size_t>(command.size()) > kMaxTransactionBytes) {
    Fail(kErrorNotProcessed, QString::fromLatin1(kMacroTooLong));
    return;
  }
  const std::vector<std::string> lines =
      LinesFromCfText(std::string_view(command.constData(), static_cast<std::size_t>(command.size())));
  Answer();  // before the macro's changes are advised
  // The acknowledgement is already out, so a failing macro cannot change it.
  if (conv_.OnExecuteMacro) RunHandler([&] { conv_.OnExecuteMacro(&conv_, lines); });
}

bool TopicObject::HasLoopOn(const QString& item) const {
  return std::any_of(conversations_.begin(), conversations_.end(),
                     [&](const auto& entry) { return entry.second.loops.contains(item); });
}

// Copies client, number and hot flag of each loop into a list of its own, so the sender does not
// need conversations_, which may change later. A client with two conversations on the item appears
// twice.
void TopicObject::PostAdvise(const QString& item, const QByteArray& data) {
  std::vector<AdviseSender::Loop> loops;
  for (const auto& [number, conversation] : conversations_) {
    const auto loop = conversation.loops.find(item);
    if (loop != conversation.loops.end()) loops.push_back({conversation.client, number, loop->second});
  }
  server_.advises_->Post(path_, item, data, std::move(loops));
}

}  // namespace dde
