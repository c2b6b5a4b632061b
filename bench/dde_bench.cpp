// Load on the evaluation service: one real quotio serving, many clients on
// bus connections of their own, each holding a hot advise loop on QTIO and
// taking turns at poke-execute-advise round trips. The item is shared by all
// conversations, so the turns keep every result checkable; every change is
// advised to every client, the server's heaviest fan-out.
//
// Reports the median and 99th-percentile round trip (poke sent to the
// result's advise received), the number of wrong results, and the server's
// resident memory after the first tenth of the trips and at the end.
//
// Beside it the same clients call org.quotio.Calculator.Evaluate, the call for
// scripts: in turns, as the round trips go (sequential), and all at once,
// each client keeping one call in flight (concurrent), with the median and
// 99th-percentile call (sent to answered) and the wrong answers.
// QUOTIO_DDE_BENCH_CLIENTS and QUOTIO_DDE_BENCH_TRIPS change the load
// (default 50 clients x 2000 round trips or calls each).
//
// BM_ServiceUnderAttack: a well-behaved client's Evaluate of 1/2+1/3 and
// conversation (poke, execute calc, request: 5/6) while clients misbehave,
// one attack per argument; the median and worst of each, and how many went
// over the client's bound of 1000 ms. The conversation is answered on the
// window's thread, so a lone request there (window_*) is the time the
// window takes to answer, which should stay under 100 ms.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BusNames.h"
#include "DdeNames.h"
#include "DdeWait.h"
#include "private_bus.h"
#include "quotio_copy.h"
#include "raw_bus_client.h"
#include "requests.h"

namespace {

// The program's service "quotio" and its topic "DDE".
const QString kBusName = QString::fromStdString(dde::BusNameForService("quotio"));
const QString kPath = QString::fromStdString(dde::ObjectPathForTopic("DDE"));
const QString kInterface = QString::fromLatin1(dde::kConversationInterface);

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
    bus_.connect(reply.service(), kPath, kInterface, u"Advise"_qs, this, SLOT(Advise(uint, QString, uint, QByteArray)));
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

// Starts a copy of the program in `dir` (its settings stay there) on the
// offscreen platform; true once it holds the service's name, else the
// benchmark is skipped.
bool StartServer(const QTemporaryDir& dir, QProcess& server, benchmark::State& state) {
  CopyQuotio(dir.filePath(u"quotio"_qs).toStdString());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
  env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
  server.setProcessEnvironment(env);
  server.start(dir.filePath(u"quotio"_qs), {});
  if (dde::WaitForName(QDBusConnection::sessionBus(), kBusName, 20000)) return true;
  state.SkipWithError("the server did not come onto the bus");
  return false;
}

// The counters of a run of timed calls: their number (as `countName`), the
// median and the 99th percentile.
void ReportLatencies(benchmark::State& state, std::vector<double>& microseconds, const char* countName) {
  std::sort(microseconds.begin(), microseconds.end());
  const auto at = [&](double q) { return microseconds[static_cast<std::size_t>(q * (microseconds.size() - 1))]; };
  state.counters[countName] = static_cast<double>(microseconds.size());
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
}

void BM_ServiceRoundTrips(benchmark::State& state) {
  const int clientCount = EnvInt("QUOTIO_DDE_BENCH_CLIENTS", 50);
  const int trips = EnvInt("QUOTIO_DDE_BENCH_TRIPS", 2000);
  for (auto _ : state) {
    QTemporaryDir dir;
    QProcess server;
    if (!StartServer(dir, server, state)) return;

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
    ReportLatencies(state, microseconds, "round_trips");
    state.counters["wrong"] = static_cast<double>(wrong);
    state.counters["server_rss_kb_early"] = static_cast<double>(rssEarly);
    state.counters["server_rss_kb_end"] = static_cast<double>(rssEnd);

    clients.clear();
    server.terminate();
    server.waitForFinished(5000);
  }
}
BENCHMARK(BM_ServiceRoundTrips)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

QDBusMessage EvaluateCall(const QString& expression) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kBusName, QString::fromLatin1(calculator::kCalculatorPath),
                                     QString::fromLatin1(calculator::kCalculatorInterface), u"Evaluate"_qs);
  call << u"calc"_qs << expression;
  return call;
}

// A client of Evaluate: its own connection and expressions, one call in
// flight at a time, each answer checked against the evaluation request in
// this process. `done` runs when a call is answered and no next one is sent.
class Caller {
 public:
  Caller(int index, std::vector<double>& microseconds, long& wrong, std::function<void()> done)
      : index_(index),
        name_(QString::fromLatin1("caller-%1").arg(index)),
        bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)),
        microseconds_(microseconds),
        wrong_(wrong),
        done_(std::move(done)) {}
  ~Caller() { QDBusConnection::disconnectFromBus(name_); }

  // Sends the next call; with `more` calls after it, each answer sends the
  // next one.
  void Call(int more) {
    const std::string expression = std::to_string(made_) + "/7+1/" + std::to_string(index_ + 2);
    const QString expected = QString::fromLatin1(EvaluateToText(expression));
    ++made_;
    clock_.start();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(EvaluateCall(QString::fromLatin1(expression)), 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, watcher, expected, more] {
      microseconds_.push_back(static_cast<double>(clock_.nsecsElapsed()) / 1000.0);
      const QDBusMessage reply = watcher->reply();
      if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toString() != expected) ++wrong_;
      watcher->deleteLater();
      if (more > 0) {
        Call(more - 1);
      } else {
        done_();
      }
    });
  }

 private:
  int index_, made_ = 0;
  QString name_;
  QDBusConnection bus_;
  QElapsedTimer clock_;
  std::vector<double>& microseconds_;
  long& wrong_;
  std::function<void()> done_;
};

// Arg 0: the clients take turns, one call at a time in all, as the round
// trips go; arg 1: every client keeps a call in flight at once.
void BM_EvaluateCalls(benchmark::State& state) {
  const bool concurrent = state.range(0) != 0;
  const int clientCount = EnvInt("QUOTIO_DDE_BENCH_CLIENTS", 50);
  const int calls = EnvInt("QUOTIO_DDE_BENCH_TRIPS", 2000);
  for (auto _ : state) {
    QTemporaryDir dir;
    QProcess server;
    if (!StartServer(dir, server, state)) return;
    // The calculator object comes a moment after the name: wait for its answer.
    QElapsedTimer ready;
    ready.start();
    while (dde::CallAndWait(QDBusConnection::sessionBus(), EvaluateCall(u"1"_qs), 1000).type() !=
           QDBusMessage::ReplyMessage) {
      if (ready.hasExpired(20000)) {
        state.SkipWithError("Evaluate does not answer");
        return;
      }
    }

    std::vector<double> microseconds;
    microseconds.reserve(static_cast<std::size_t>(clientCount) * calls);
    long wrong = 0;
    int running = 0;
    QEventLoop loop;
    const auto done = [&] {
      if (--running == 0) loop.quit();
    };
    std::vector<std::unique_ptr<Caller>> callers;
    callers.reserve(static_cast<std::size_t>(clientCount));
    for (int i = 0; i < clientCount; ++i) callers.push_back(std::make_unique<Caller>(i, microseconds, wrong, done));
    if (concurrent) {
      running = clientCount;
      for (auto& caller : callers) caller->Call(calls - 1);
      loop.exec();
    } else {
      for (int call = 0; call < calls; ++call) {
        for (auto& caller : callers) {
          running = 1;
          caller->Call(0);
          loop.exec();
        }
      }
    }
    ReportLatencies(state, microseconds, "calls");
    state.counters["wrong"] = static_cast<double>(wrong);

    callers.clear();
    server.terminate();
    server.waitForFinished(5000);
  }
}
BENCHMARK(BM_EvaluateCalls)
    ->ArgName("concurrent")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The attacks of BM_ServiceUnderAttack.
enum Attack {
  kUnreadLoops,     // 50 clients that never read, 70 hot loops each, and a 4000-byte poke before each probe
  kLongCalls,       // one client keeps 60 calls of a 1 MiB expression in flight
  kManyCallers,     // 20 clients keep 300 calls of (999/997)^333 in flight each
  kHugeExpression,  // Evaluate of 100 MiB, one after the other
};

// A client that keeps `inFlight` calls of `expression` going: each answer,
// whatever it is, sends the next.
class Flooder {
 public:
  Flooder(int index, QString expression, int inFlight)
      : name_(QString::fromLatin1("flooder-%1").arg(index)),
        bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)),
        expression_(std::move(expression)) {
    for (int i = 0; i < inFlight; ++i) Next();
  }
  ~Flooder() {
    stopped_ = true;
    QDBusConnection::disconnectFromBus(name_);
  }

 private:
  void Next() {
    if (stopped_) return;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(EvaluateCall(expression_), 120000), &watchers_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &watchers_, [this, watcher] {
      watcher->deleteLater();
      Next();
    });
  }
  QString name_;
  QDBusConnection bus_;
  QString expression_;
  bool stopped_ = false;
  QObject watchers_;  // the calls in flight, gone with the flooder
};

QString Repeated(const QString& term, qsizetype bytes) {
  QString text = term;
  while (text.size() + 1 + term.size() <= bytes) text += u'+' + term;
  return text;
}

void BM_ServiceUnderAttack(benchmark::State& state) {
  const auto attack = static_cast<Attack>(state.range(0));
  const int probes = EnvInt("QUOTIO_DDE_BENCH_PROBES", 30);
  for (auto _ : state) {
    QTemporaryDir dir;
    QProcess server;
    if (!StartServer(dir, server, state)) return;
    const QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"probe"_qs);
    QElapsedTimer ready;
    ready.start();
    while (dde::CallAndWait(probe, EvaluateCall(u"1"_qs), 1000).type() != QDBusMessage::ReplyMessage) {
      if (ready.hasExpired(20000)) {
        state.SkipWithError("Evaluate does not answer");
        return;
      }
    }
    const long rssBefore = ResidentKb(server.processId());

    std::vector<std::unique_ptr<raw_bus::Client>> deaf;
    // The flooders' answers are handled on a thread of their own, so that
    // the probe's are not queued behind them in this process.
    QThread floodThread;
    floodThread.start();
    QObject floodContext;
    floodContext.moveToThread(&floodThread);
    std::vector<std::unique_ptr<Flooder>> flooders;
    const auto flood = [&](int index, const QString& expression, int inFlight) {
      QMetaObject::invokeMethod(
          &floodContext, [&] { flooders.push_back(std::make_unique<Flooder>(index, expression, inFlight)); },
          Qt::BlockingQueuedConnection);
    };
    const QDBusConnection poker = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"poker"_qs);
    const std::string busName = kBusName.toStdString(), path = kPath.toStdString(),
                      interface = kInterface.toStdString();
    switch (attack) {
      case kUnreadLoops:
        for (int c = 0; c < 50; ++c) {
          deaf.push_back(std::make_unique<raw_bus::Client>());
          for (int i = 0; i < 70; ++i) {
            const std::optional<std::uint32_t> conversation =
                deaf.back()->CallForU32(busName, path, interface, "Connect", {});
            if (!conversation) break;
            deaf.back()->CallForU32(busName, path, interface, "AdviseStart",
                                    {*conversation, std::string("QTIO"), 1u, true}, true);
          }
        }
        break;
      case kLongCalls: flood(0, Repeated(u"(999/997)^333*(997/999)^333"_qs, (qsizetype{1} << 20) - 64), 60); break;
      case kManyCallers:
        for (int c = 0; c < 20; ++c) flood(c, u"(999/997)^333"_qs, 300);
        break;
      case kHugeExpression: flood(0, QString(100 << 20, u'1'), 1); break;
    }

    std::vector<double> evaluateMs, conversationMs, windowMs;
    long wrong = 0;
    const auto timed = [](auto call) {
      QElapsedTimer clock;
      clock.start();
      const bool right = call();
      return std::pair{static_cast<double>(clock.nsecsElapsed()) / 1e6, right};
    };
    for (int i = 0; i < probes; ++i) {
      if (attack == kUnreadLoops) {
        QByteArray data(3990, '0');
        data.prepend(QByteArray::number(i) + '+');
        data.append('\0');
        poker.send(Method("Poke", {0u, u"QTIO"_qs, 1u, data}));
      }
      const auto [evaluate, evaluated] = timed([&] {
        const QDBusMessage reply = dde::CallAndWait(probe, EvaluateCall(u"1/2+1/3"_qs), 10000);
        return reply.arguments().value(0).toString() == u"5/6"_qs;
      });
      const auto [conversation, conversed] = timed([&] {
        dde::CallAndWait(probe, Method("Poke", {0u, u"QTIO"_qs, 1u, QByteArray("1/2+1/3", 8)}), 10000);
        dde::CallAndWait(probe, Method("Execute", {0u, QByteArray("calc", 5)}), 10000);
        const QDBusMessage reply = dde::CallAndWait(probe, Method("Request", {0u, u"QTIO"_qs, 1u}), 10000);
        return reply.arguments().value(0).toByteArray() == QByteArray("5/6\r\n", 6);
      });
      const auto [window, answered] = timed([&] {
        return dde::CallAndWait(probe, Method("Request", {0u, u"QTIO"_qs, 1u}), 10000).type() ==
               QDBusMessage::ReplyMessage;
      });
      evaluateMs.push_back(evaluate);
      conversationMs.push_back(conversation);
      windowMs.push_back(window);
      wrong += !evaluated + !conversed + !answered;
    }
    const long rssDuring = ResidentKb(server.processId());
    const auto report = [&](const char* name, std::vector<double>& ms, double bound) {
      std::sort(ms.begin(), ms.end());
      state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
      state.counters[std::string(name) + "_max_ms"] = ms.back();
      state.counters[std::string(name) + "_late"] =
          static_cast<double>(std::count_if(ms.begin(), ms.end(), [&](double t) { return t > bound; }));
    };
    report("evaluate", evaluateMs, 1000);
    report("conversation", conversationMs, 1000);
    report("window", windowMs, 100);
    state.counters["wrong"] = static_cast<double>(wrong);
    state.counters["server_rss_kb_before"] = static_cast<double>(rssBefore);
    state.counters["server_rss_kb_during"] = static_cast<double>(rssDuring);

    deaf.clear();
    QMetaObject::invokeMethod(
        &floodContext, [&] { flooders.clear(); }, Qt::BlockingQueuedConnection);
    floodThread.quit();
    floodThread.wait();
    QDBusConnection::disconnectFromBus(u"poker"_qs);
    // The server gives back what the attack made it hold.
    QElapsedTimer settle;
    settle.start();
    long rssAfter = ResidentKb(server.processId());
    while (rssAfter > rssBefore * 6 / 5 && !settle.hasExpired(10000)) {
      QEventLoop wait;
      QTimer::singleShot(100, &wait, &QEventLoop::quit);
      wait.exec();
      rssAfter = ResidentKb(server.processId());
    }
    state.counters["server_rss_kb_after"] = static_cast<double>(rssAfter);
    QDBusConnection::disconnectFromBus(u"probe"_qs);
    server.terminate();
    server.waitForFinished(5000);
  }
}
BENCHMARK(BM_ServiceUnderAttack)
    ->ArgName("attack")
    ->DenseRange(kUnreadLoops, kHugeExpression)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
