// Load on the evaluation service: one real quotio serving, many clients on
// bus connections of their own, each holding a hot advise loop on QTIO and
// taking turns at poke-execute-advise round trips. The item is shared by all
// conversations, so the turns keep every result checkable; every change is
// advised to every client, the server's heaviest fan-out.
//
// Reports the median and 99th-percentile round trip (poke sent to the
// result's advise received), the number of wrong results, and the server's
// resident memory after the first tenth of the trips and at the end.
// QUOTIO_DDE_BENCH_CLIENTS and QUOTIO_DDE_BENCH_TRIPS change the load
// (default 50 clients x 2000 round trips each).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DdeWait.h"
#include "private_bus.h"
#include "requests.h"

namespace {

const QString kBusName = u"org.quotio.dde.quotio"_qs;
const QString kPath = u"/org/quotio/dde/dde"_qs;
const QString kInterface = u"org.quotio.Dde.Conversation"_qs;

int EnvInt(const char* name, int fallback) {
  const int value = qEnvironmentVariableIntValue(name);
  return value > 0 ? value : fallback;
}

long ResidentKb(qint64 pid) {
  QFile status(QString::fromLatin1("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

QDBusMessage Method(const char* name, const QList<QVariant>& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, kInterface, QString::fromLatin1(name));
  call.setArguments(arguments);
  return call;
}

// One client: its connection, its conversation, and what its loop received.
class Client : public QObject {
  Q_OBJECT
 public:
  explicit Client(int index)
      : name_(QString::fromLatin1("bench-%1").arg(index)),
        bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {}
  ~Client() override { QDBusConnection::disconnectFromBus(name_); }

  bool Open() {
    const QDBusMessage reply = dde::CallAndWait(bus_, Method("Connect", {}), 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) return false;
    conversation_ = reply.arguments().value(0).toUInt();
    bus_.connect(reply.service(), kPath, kInterface, u"Advise"_qs, this,
                 SLOT(Advise(uint, QString, uint, QByteArray)));
    return dde::CallAndWait(bus_, Method("AdviseStart", {conversation_, u"QTIO"_qs, 1u, true}), 5000).type() ==
           QDBusMessage::ReplyMessage;
  }

  // Pokes `expression` and executes calc. Advises of earlier changes may
  // still be on their way to this connection: the round trip's own begin
  // with the poked text's, whose data is unique to it, and the next one is
  // the result.
  void Start(const std::string& expression) {
    QByteArray data(expression.data(), static_cast<qsizetype>(expression.size()));
    echo_ = data + "\r\n";
    echo_.append('\0');
    echoed_ = false;
    result_.clear();
    done_ = false;
    data.append('\0');
    bus_.send(Method("Poke", {conversation_, u"QTIO"_qs, 1u, data}));
    bus_.send(Method("Execute", {conversation_, QByteArray("calc", 5)}));
  }
  bool done() const { return done_; }
  const QByteArray& result() const { return result_; }

 Q_SIGNALS:
  void received();

 public Q_SLOTS:
  void Advise(uint conversation, const QString&, uint, const QByteArray& data) {
    if (conversation != conversation_ || echo_.isEmpty() || done()) return;
    if (!echoed_) {
      echoed_ = data == echo_;
      return;
    }
    result_ = data;
    done_ = true;
    emit received();
  }

 private:
  QString name_;
  QDBusConnection bus_;
  uint conversation_ = 0;
  QByteArray echo_;
  bool echoed_ = false;
  QByteArray result_;
  bool done_ = false;
};

void BM_ServiceRoundTrips(benchmark::State& state) {
  const int clientCount = EnvInt("QUOTIO_DDE_BENCH_CLIENTS", 50);
  const int trips = EnvInt("QUOTIO_DDE_BENCH_TRIPS", 2000);
  for (auto _ : state) {
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(QUOTIO_EXE), dir.filePath(u"quotio"_qs));
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
    server.setProcessEnvironment(env);
    server.start(dir.filePath(u"quotio"_qs), {});
    if (!dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000)) {
      state.SkipWithError("the server did not come onto the bus");
      return;
    }

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
      clients.push_back(std::make_unique<Client>(i));
      if (!clients.back()->Open()) {
        state.SkipWithError("a client could not connect");
        return;
      }
    }

    std::vector<double> microseconds;
    microseconds.reserve(static_cast<std::size_t>(clientCount) * trips);
    long wrong = 0, rssEarly = 0;
    QElapsedTimer clock;
    for (int trip = 0; trip < trips; ++trip) {
      if (trip == trips / 10) rssEarly = ResidentKb(server.processId());
      for (int c = 0; c < clientCount; ++c) {
        const std::string expression = std::to_string(trip) + "/7+1/" + std::to_string(c + 2);
        std::string expected = EvaluateToText(expression) + "\r\n";
        expected += '\0';
        Client& client = *clients[c];
        QEventLoop loop;
        QObject::connect(&client, &Client::received, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        clock.start();
        client.Start(expression);
        loop.exec();
        microseconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        if (client.result() != QByteArray(expected.data(), static_cast<qsizetype>(expected.size()))) {
          ++wrong;
        }
      }
    }
    const long rssEnd = ResidentKb(server.processId());
    std::sort(microseconds.begin(), microseconds.end());
    const auto at = [&](double q) { return microseconds[static_cast<std::size_t>(q * (microseconds.size() - 1))]; };
    state.counters["round_trips"] = static_cast<double>(microseconds.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["wrong"] = static_cast<double>(wrong);
    state.counters["server_rss_kb_early"] = static_cast<double>(rssEarly);
    state.counters["server_rss_kb_end"] = static_cast<double>(rssEnd);

    clients.clear();
    server.terminate();
    server.waitForFinished(5000);
  }
}
BENCHMARK(BM_ServiceRoundTrips)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  PrivateSessionBus bus;  // never the developer's own session bus
  if (bus.address().empty()) {
    std::fprintf(stderr, "cannot start a private dbus-daemon --session\n");
    return 1;
  }
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "dde_bench.moc"
