// The advises of the items' changes, sent on the service's thread in the
// order of the changes, so that a change never holds the thread that made it
// (the window's) while hundreds of loops are told of it.
//
// Advises that pile up (clients hold loops and items change faster than the
// advises go out) are bounded: once kMaxPendingChanges changes wait, those
// waiting are dropped and the loops are told of the latest change only.
#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <mutex>
#include <vector>

namespace dde {

class FlowControl;
class ServiceThread;

inline constexpr std::size_t kMaxPendingChanges = 64;

class AdviseSender {
 public:
  // A loop to tell of a change: its client and conversation, and whether it
  // gets the data (hot) or empty data (warm).
  struct Loop {
    QString client;
    uint conversation;
    bool hot;
  };

  AdviseSender(FlowControl& flows, const ServiceThread& thread);

  // Sends the signal Advise(conversation, item, 1, data) of the object at
  // `path` to each loop (empty data to warm ones), as far as the flow
  // control lets it. From any thread.
  void Post(const QString& path, const QString& item, const QByteArray& data, std::vector<Loop> loops);

 private:
  struct Change {
    QString path, item;
    QByteArray data;
    std::vector<Loop> loops;
  };
  void SendPending();  // on the thread

  FlowControl& flows_;
  const ServiceThread& thread_;
  std::mutex mutex_;
  std::deque<Change> pending_;
  bool posted_ = false;
};

}  // namespace dde
