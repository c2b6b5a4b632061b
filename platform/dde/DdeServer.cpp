/*
 * Puts a program's DDE service, topics and items on the session bus and keeps the books on the
 * clients using them. The server's constructor either gets all the way onto the bus or stores a
 * reason for staying off. Each conversation object attaches itself to the current server in its
 * own constructor, so the server has to exist first. New item lines travel from the item through
 * its conversation to the bus object of the topic, which posts them to advise loops. Per-client
 * counts decide when a client is watched and whether it may open another loop.
 */
#include "DdeServer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <algorithm>

#include "Clipboard.h"
#include "Cp932.h"
#include "DdeAdviseSender.h"
#include "DdeData.h"
#include "DdeNames.h"
#include "DdeServerIo.h"
#include "DdeServerObjects.h"
#include "DdeServiceThread.h"

namespace {

TDdeServer* current = nullptr;

QString Latin1(std::string_view ascii) {
  return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

}  // namespace

// ---- TDdeServer

TDdeServer::TDdeServer(std::string service, QDBusConnection bus) : service_(std::move(service)), bus_(std::move(bus)) {
  // Set before the early returns below, so a server that stays off the bus is still the current
  // one; Attach then turns conversations away by on_.
  current = this;
  qDBusRegisterMetaType<dde::NamePair>();
  qDBusRegisterMetaType<dde::NamePairs>();
  if (!bus_.isConnected()) {
    const QString why = bus_.lastError().message();
    offReason_ = "no session bus" + (why.isEmpty() ? std::string() : " (" + why.toStdString() + ")");
    return;
  }
  busName_ = Latin1(dde::BusNameForService(service_));
  if (busName_.isEmpty()) {
    offReason_ = "the service name \"" + FromCp932(service_).toStdString() + "\" gives no bus name";
    return;
  }
  // Comes before the flow control is made: its send queue takes turns between clients only on a
  // watched connection, and otherwise hands each message over directly.
  dde::ServeBusConnectionIo(bus_);
  // A poke or macro far over the bound is refused as one just over it is;
  // the other calls have no bound of their own (the plain refusal).
  dde::AnswerOversizedCalls(std::string(dde::kServerPath), [](const dde::OversizedCall& call) {
    if (call.member == "Poke") return dde::Refusal{dde::kErrorNotProcessed, kPokeDataTooLong};
    if (call.member == "Execute") return dde::Refusal{dde::kErrorNotProcessed, kMacroTooLong};
    return dde::Refusal{};
  });
  thread_ = std::make_unique<dde::ServiceThread>();
  flows_ = std::make_unique<dde::FlowControl>(bus_, *thread_);
  serverObject_ = std::make_unique<dde::ServerObject>(*this, *flows_);
  // The object is registered before the name is requested, so a client that sees the name appear
  // already finds something to call.
  bus_.registerObject(Latin1(dde::kServerPath), serverObject_.get(), QDBusConnection::ExportAdaptors);
  // With QueueService a name owned by someone else still gives a valid reply, the request then
  // waiting in line at the bus; only a failed call takes the branch below.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
      busName_, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) {
    offReason_ = "the bus refused the name " + busName_.toStdString() + ": " + reply.error().message().toStdString();
    bus_.unregisterObject(Latin1(dde::kServerPath));
    serverObject_.reset();
    // As in the destructor: the thread's work (the flow control's sweep)
    // ends before what it uses.
    flows_->Close();
    thread_.reset();
    flows_.reset();
    return;
  }
  advises_ = std::make_unique<dde::AdviseSender>(*flows_, *thread_);
  clientWatcher_ = std::make_unique<QDBusServiceWatcher>();
  clientWatcher_->setConnection(bus_);
  clientWatcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(clientWatcher_.get(), &QDBusServiceWatcher::serviceUnregistered,
                   [this](const QString& client) { ClientVanished(client); });
  on_ = true;
}

TDdeServer::~TDdeServer() {
  // Walks a copy, because GoOffBus leads to Detach, which erases from convs_. It finds this server
  // through Current(), so current is cleared last.
  for (TDdeServerConv* conv : std::vector(convs_)) conv->GoOffBus();
  if (on_) {
    bus_.unregisterObject(Latin1(dde::kServerPath));
    bus_.interface()->unregisterService(busName_);
  }
  if (flows_) flows_->Close();  // its pings go out on the thread
  thread_.reset();              // before what its work uses
  if (current == this) current = nullptr;
}

TDdeServer* TDdeServer::Current() { return current; }

std::size_t TDdeServer::ConversationCount() const {
  std::size_t count = 0;
  for (const TDdeServerConv* conv : convs_) count += conv->ConversationCount();
  return count;
}

// A conversation enters convs_ only together with its wire_, which is why ClientVanished can use
// wire_ unchecked. Paths are made from the folded name, so of the topics "Calc" and "calc" only
// the first gets on the bus.
void TDdeServer::Attach(TDdeServerConv* conv) {
  if (!on_) return;
  const QString path = Latin1(dde::ObjectPathForTopic(conv->Name()));
  if (path.isEmpty()) return;
  auto wire = std::make_unique<dde::TopicObject>(*this, *flows_, *conv, path);
  if (!bus_.registerObject(path, wire.get(), QDBusConnection::ExportAdaptors)) {
    return;  // another component already serves a topic of this name
  }
  conv->wire_ = std::move(wire);
  convs_.push_back(conv);
}

void TDdeServer::Detach(TDdeServerConv* conv) {
  if (std::erase(convs_, conv) == 0) return;
  bus_.unregisterObject(Latin1(dde::ObjectPathForTopic(conv->Name())));
}

unsigned TDdeServer::NextConversation() {
  if (++lastConversation_ == 0) ++lastConversation_;  // 0 is never a conversation
  return lastConversation_;
}

// Counts the client's conversations; only the step from 0 to 1 starts the watch and the check
// below.
void TDdeServer::ClientOpened(const QString& client) {
  if (clientConversations_[client]++ > 0) return;
  clientWatcher_->addWatchedService(client);
  // A client may have left before it was watched: ask the bus once.
  auto* check =
      new QDBusPendingCallWatcher(bus_.interface()->asyncCall(u"NameHasOwner"_qs, client), clientWatcher_.get());
  QObject::connect(check, &QDBusPendingCallWatcher::finished, clientWatcher_.get(), [this, check, client] {
    const QDBusPendingReply<bool> reply = *check;
    // A failed query proves nothing, so the client is dropped only on a definite "no owner".
    if (reply.isValid() && !reply.value()) ClientVanished(client);
    check->deleteLater();
  });
}

void TDdeServer::ClientClosed(const QString& client) {
  const auto found = clientConversations_.find(client);
  // With two conversations open, the first close leaves 1 and returns; the second reaches 0 and
  // ends the watch. An unknown client is ignored.
  if (found == clientConversations_.end() || --found->second > 0) return;
  clientConversations_.erase(found);
  if (clientWatcher_) clientWatcher_->removeWatchedService(client);
}

// May run twice for one client, from the watcher and from the check in ClientOpened; the erasing
// and forgetting here do nothing the second time.
void TDdeServer::ClientVanished(const QString& client) {
  for (TDdeServerConv* conv : convs_) conv->wire_->DropClient(client);
  clientConversations_.erase(client);
  flows_->Forget(client);
  clientWatcher_->removeWatchedService(client);
  thread_->ReleaseFreedMemorySoon();
}

std::size_t TDdeServer::ClientConversations(const QString& client) const {
  const auto found = clientConversations_.find(client);
  return found == clientConversations_.end() ? 0 : static_cast<std::size_t>(found->second);
}

// Gives the reason for refusing one more loop, or an empty string when it is allowed. It counts
// nothing itself: LoopsOpened does, without checking the bounds.
QString TDdeServer::RefuseLoop(const QString& client) const {
  if (adviseLoops_ >= kMaxAdviseLoops) return u"the server holds at most %1 advise loops"_qs.arg(kMaxAdviseLoops);
  const auto found = clientLoops_.find(client);
  if (found != clientLoops_.end() && found->second >= kMaxAdviseLoopsPerClient) {
    return u"a client holds at most %1 advise loops"_qs.arg(kMaxAdviseLoopsPerClient);
  }
  return {};
}

void TDdeServer::LoopsOpened(const QString& client, std::size_t count) {
  adviseLoops_ += count;
  clientLoops_[client] += count;
}

// The client must have at least `count` loops counted by LoopsOpened, since its entry is used
// without a check; a count of 0 may come without an entry.
void TDdeServer::LoopsClosed(const QString& client, std::size_t count) {
  if (count == 0) return;
  adviseLoops_ -= count;
  const auto found = clientLoops_.find(client);
  if ((found->second -= count) == 0) clientLoops_.erase(found);
}

// ---- TDdeServerConv

TDdeServerConv::TDdeServerConv(std::string name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  if (TDdeServer* server = TDdeServer::Current()) server->Attach(this);
}

TDdeServerConv::~TDdeServerConv() {
  GoOffBus();
  // Items can outlive the conversation, if only as its QObject children, deleted after items_ is
  // gone; the null keeps their destructors and SetLines away from it.
  for (TDdeServerItem* item : items_) item->conv_ = nullptr;
}

// Reached from both destructors, the server's and the conversation's; whichever comes second finds
// wire_ empty and returns. The path is unregistered before the object behind it is destroyed.
void TDdeServerConv::GoOffBus() {
  if (!wire_) return;
  if (TDdeServer* server = TDdeServer::Current()) server->Detach(this);
  wire_.reset();  // tells the clients their conversations end
}

std::size_t TDdeServerConv::ConversationCount() const { return wire_ ? wire_->ConversationCount() : 0; }

// Without a loop on the item it returns before any text is built, so frequent updates nobody
// follows cost little.
void TDdeServerConv::PostAdvise(const TDdeServerItem& item) {
  const QString name = FromCp932(item.Name());
  if (!wire_ || !wire_->HasLoopOn(name)) return;
  // Hot loops get no data over kMaxHotAdviseBytes: the size alone decides.
  if (CfTextSize(item.Lines()) > kMaxHotAdviseBytes) {
    wire_->PostAdvise(name, {});
    return;
  }
  const std::string data = CfTextFromLines(item.Lines());
  wire_->PostAdvise(name, QByteArray(data.data(), static_cast<qsizetype>(data.size())));
}

// Compares bytes exactly, so "Rate" does not find "rate"; of two items with the same name the
// earlier one wins.
TDdeServerItem* TDdeServerConv::FindItem(std::string_view name) const {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const TDdeServerItem* item) { return item->Name() == name; });
  return found == items_.end() ? nullptr : *found;
}

// ---- TDdeServerItem

TDdeServerItem::TDdeServerItem(std::string name, TDdeServerConv* conv, QObject* parent)
    : QObject(parent), name_(std::move(name)), conv_(conv) {
  if (conv_) conv_->items_.push_back(this);
}

TDdeServerItem::~TDdeServerItem() {
  if (conv_) std::erase(conv_->items_, this);
}

// The lines are stored first because PostAdvise reads them back from the item. Setting equal lines
// posts again.
void TDdeServerItem::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  if (conv_) conv_->PostAdvise(*this);
}

std::string TDdeServerItem::Text() const { return lines_.empty() ? std::string() : lines_.front(); }

void TDdeServerItem::SetText(std::string_view text) { SetLines({std::string(text)}); }

// The link is service, topic and item, each ended by a zero byte: "quotio", "calc" and "rate" give
// 17 bytes. The zeros are appended as characters, as a "\0" literal would add nothing. An item
// without a conversation leaves the topic empty but keeps its zero.
void TDdeServerItem::CopyToClipboard() const {
  const TDdeServer* server = TDdeServer::Current();
  std::string link = server ? server->Service() : ServiceNameFromProgramFile(QCoreApplication::applicationFilePath());
  link += '\0';
  link += conv_ ? conv_->Name() : std::string();
  link += '\0';
  link += name_;
  link += '\0';
  PutClipboardTextAndData(Text(), "Link", link);
}

// Cuts at the first dot, not the last: "quotio.v2.exe" gives "quotio", a name without a dot stays
// whole, and one starting with a dot gives an empty name.
std::string ServiceNameFromProgramFile(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  return ToCp932(file.left(file.indexOf(u'.') < 0 ? file.size() : file.indexOf(u'.')));
}
