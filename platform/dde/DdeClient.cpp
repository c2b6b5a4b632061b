#include "DdeClient.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>

#include "Cp932.h"
#include "DdeConversationProxy.h"
#include "DdeData.h"
#include "DdeNames.h"
#include "DdeWait.h"
#include "FirstWindow.h"

namespace {

QString Latin1(std::string_view ascii) {
  return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

QByteArray ZeroTerminated(std::string_view text) {
  QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  bytes.append('\0');
  return bytes;
}

// How long a connection may take in all: a server that holds the name but
// does not answer (stopped, hung) costs the window no more than this, and a
// started server has this long to come onto the bus and serve.
constexpr int kConnectMs = 2000;
// The pause between connection attempts while a server gets ready.
constexpr int kServerRetryMs = 50;

void PauseProcessingEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool NameHasOwner(const QDBusConnection& bus, const QString& name) {
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
  return owned.isValid() && owned.value();
}

// The right to start a service's server, held by one client at a time: a bus
// name of its own (the service's name with ".start" added), taken without
// queueing and given back when the claim ends. Two clients that find no
// server at the same moment so start one program between them, not two.
class StartClaim {
 public:
  StartClaim(const QDBusConnection& bus, const QString& serviceName) : bus_(bus), name_(serviceName + u".start"_qs) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    held_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    // A name the bus will not take (too long) cannot be claimed by anyone.
    claimable_ = reply.isValid() || reply.error().type() != QDBusError::InvalidArgs;
  }
  ~StartClaim() {
    if (held_) bus_.interface()->unregisterService(name_);
  }
  StartClaim(const StartClaim&) = delete;
  StartClaim& operator=(const StartClaim&) = delete;

  // False while another client holds the claim: it is starting the server.
  bool mayStart() const { return held_ || !claimable_; }

 private:
  QDBusConnection bus_;
  QString name_;
  bool held_ = false;
  bool claimable_ = true;
};

}  // namespace

// ---- TDdeClientConv

TDdeClientConv::TDdeClientConv(QObject* parent, QDBusConnection bus) : QObject(parent), bus_(std::move(bus)) {}

TDdeClientConv::~TDdeClientConv() {
  closeConversation();
  for (const auto& item : items_) {
    if (item) item->conv_ = nullptr;
  }
}

bool TDdeClientConv::setNames(std::string_view service, std::string_view topic) {
  closeConversation();
  service_ = service;
  topic_ = topic;
  return true;
}

bool TDdeClientConv::TryConnect(qint64 timeoutMs) {
  const QString name = Latin1(dde::BusNameForService(service_));
  const QString path = Latin1(dde::ObjectPathForTopic(topic_));
  if (name.isEmpty() || path.isEmpty()) return false;
  const QDBusMessage call =
      QDBusMessage::createMethodCall(name, path, QString::fromLatin1(dde::kConversationInterface), u"Connect"_qs);
  const QDBusMessage reply = dde::CallAndWait(bus_, call, static_cast<int>(std::max<qint64>(1, timeoutMs)));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return false;
  const uint conversation = reply.arguments().front().toUInt();
  if (conversation == 0) return false;
  // Later calls go to the server that accepted, by its unique name: another
  // server of the same service may take the well-known name over meanwhile.
  // A reply delivered within this connection names no sender.
  server_ = reply.service().isEmpty() ? bus_.baseService() : reply.service();
  path_ = path;
  conversation_ = conversation;
  return true;
}

bool TDdeClientConv::StartServer() {
  const QString line =
      serviceApplication_.isEmpty() ? FromCp932(service_) + u' ' + FromCp932(topic_) : serviceApplication_;
  QStringList words = QProcess::splitCommand(line);
  if (words.isEmpty()) return false;
  QProcess process;
  process.setProgram(words.takeFirst());
  process.setArguments(words);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kStartMinimizedVariable), u"1"_qs);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}

bool TDdeClientConv::openConversation() {
  if (isOpen()) return true;
  if (!bus_.isConnected()) return false;
  const QString name = Latin1(dde::BusNameForService(service_));
  if (name.isEmpty() || dde::ObjectPathForTopic(topic_).empty()) return false;
  const QDeadlineTimer deadline(kConnectMs);
  // A server that holds the name is the one to talk to, answering or not: a
  // program started now would only queue for the name behind it, an extra
  // calculator on the desktop.
  if (!NameHasOwner(bus_, name)) {
    const StartClaim claim(bus_, name);
    // With the claim, a server may have come meanwhile from the client that
    // held it before; without it, another client is starting one now.
    if (claim.mayStart() && !NameHasOwner(bus_, name) && !StartServer()) return false;
    if (!ConnectBefore(deadline)) return false;
  } else if (!ConnectBefore(deadline)) {
    return false;
  }
  Opened();
  return isOpen();
}

bool TDdeClientConv::ConnectBefore(const QDeadlineTimer& deadline) {
  const QString name = Latin1(dde::BusNameForService(service_));
  // A server takes its name as it starts and serves its topics a moment
  // later, once its window exists: while it holds the name, try again until
  // it answers or the time is up.
  for (;;) {
    const int left = static_cast<int>(deadline.remainingTime());
    if (left <= 0 || !dde::WaitForName(bus_, name, left)) return false;
    if (TryConnect(std::min<qint64>(dde::kTransactionTimeoutMs, deadline.remainingTime()))) return true;
    if (deadline.remainingTime() <= kServerRetryMs) return false;
    PauseProcessingEvents(kServerRetryMs);
  }
}

void TDdeClientConv::Opened() {
  // The proxy is generated from docs/dde-interface.xml: the transactions'
  // names and arguments are the documented ones.
  proxy_ = std::make_unique<OrgQuotioDdeConversationInterface>(server_, path_, bus_);
  proxy_->setTimeout(dde::kTransactionTimeoutMs);
  connect(proxy_.get(), &OrgQuotioDdeConversationInterface::Advise, this, &TDdeClientConv::OnAdvise);
  connect(proxy_.get(), &OrgQuotioDdeConversationInterface::Disconnected, this, &TDdeClientConv::OnDisconnected);
  serverWatcher_ = std::make_unique<QDBusServiceWatcher>(server_, bus_, QDBusServiceWatcher::WatchForUnregistration);
  connect(serverWatcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { Closed(); });
  // StartLink waits; an item may go or come meanwhile.
  const std::vector<QPointer<TDdeClientItem>> items = items_;
  for (const auto& item : items) {
    if (item && !item->name_.empty() && isOpen()) item->StartLink();
  }
}

void TDdeClientConv::closeConversation() {
  if (!isOpen()) return;
  proxy_->Disconnect(conversation_);
  Closed();
}

void TDdeClientConv::Closed() {
  if (!isOpen()) return;
  if (proxy_) {
    proxy_->disconnect(this);
    proxy_.release()->deleteLater();  // it may be the sender now
  }
  if (serverWatcher_) serverWatcher_.release()->deleteLater();  // it may be the sender now
  conversation_ = 0;
  server_.clear();
  emit disconnected();
}

void TDdeClientConv::OnAdvise(uint conversation, const QString& item, uint format, const QByteArray& data) {
  if (conversation != conversation_ || format != kCfText) return;
  const std::vector<QPointer<TDdeClientItem>> items = items_;
  for (const auto& bound : items) {
    if (!bound || FromCp932(bound->name_) != item) continue;
    if (data.isEmpty()) {
      bound->RequestLater();  // a warm loop's notice
    } else {
      bound->Receive(data);
    }
  }
}

void TDdeClientConv::OnDisconnected(uint conversation) {
  if (conversation == conversation_) Closed();
}

bool TDdeClientConv::runMacro(std::string_view command, bool wait) {
  if (!isOpen() || waitPending_) return false;
  const QDBusPendingCall call = proxy_->Execute(conversation_, ZeroTerminated(command));
  if (!wait) return !call.isError();  // an error at once: the call was not sent
  waitPending_ = true;
  const QPointer<TDdeClientConv> self(this);
  const QDBusMessage reply = dde::WaitForReply(call);
  if (!self) return false;
  waitPending_ = false;
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool TDdeClientConv::pokeText(std::string_view item, std::string_view text) {
  if (!isOpen()) return false;
  return !proxy_->Poke(conversation_, FromCp932(item), kCfText, ZeroTerminated(text)).isError();
}

// ---- TDdeClientItem

TDdeClientItem::TDdeClientItem(TDdeClientConv* conv, QObject* parent) : QObject(parent), conv_(conv) {
  if (conv_) conv_->items_.emplace_back(this);
}

TDdeClientItem::~TDdeClientItem() {
  if (!conv_) return;
  if (conv_->isOpen() && !name_.empty()) {
    conv_->proxy_->AdviseStop(conv_->conversation_, FromCp932(name_), kCfText);
  }
  std::erase_if(conv_->items_, [this](const QPointer<TDdeClientItem>& item) { return !item || item == this; });
}

void TDdeClientItem::setDdeItem(std::string_view name) {
  const QPointer<TDdeClientItem> self(this);
  if (conv_ && conv_->isOpen() && !name_.empty()) {
    dde::WaitForReply(conv_->proxy_->AdviseStop(conv_->conversation_, FromCp932(name_), kCfText));
    if (!self) return;
  }
  text_.clear();
  name_ = name;
  if (conv_ && conv_->isOpen() && !name_.empty()) StartLink();
}

void TDdeClientItem::StartLink() {
  const QPointer<TDdeClientItem> self(this);
  const QString item = FromCp932(name_);
  const QDBusMessage started =
      dde::WaitForReply(conv_->proxy_->AdviseStart(conv_->conversation_, item, kCfText, false));
  if (!self || FromCp932(name_) != item) return;  // renamed while waiting
  if (started.type() != QDBusMessage::ReplyMessage) {
    name_.clear();
    text_.clear();
    emit changed();
    return;
  }
  if (!conv_ || !conv_->isOpen()) return;
  const QDBusMessage value = dde::WaitForReply(conv_->proxy_->Request(conv_->conversation_, item, kCfText));
  if (!self || FromCp932(name_) != item) return;
  if (value.type() == QDBusMessage::ReplyMessage && !value.arguments().isEmpty()) {
    Receive(value.arguments().front().toByteArray());
  }
}

void TDdeClientItem::RequestLater() {
  if (!conv_ || !conv_->isOpen()) return;
  const QString item = FromCp932(name_);
  auto* watcher = new QDBusPendingCallWatcher(conv_->proxy_->Request(conv_->conversation_, item, kCfText), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, item] {
    const QDBusPendingReply<QByteArray> reply = *watcher;
    if (reply.isValid() && FromCp932(name_) == item) Receive(reply.value());
    watcher->deleteLater();
  });
}

void TDdeClientItem::Receive(const QByteArray& data) {
  text_ = ValueLineFromCfText(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
  emit changed();
}
