// Tells a screen reader something away from the focus: a result that came
// while the focus stays on a button, the formula once typing has settled.
// A screen reader speaks a notification as it comes up, so the announcer is
// a control that assistive technology sees as a notification named by the
// text, shown anew for every announcement. It is one pixel, draws nothing
// and takes neither the mouse nor the focus.
#pragma once

#include <QString>
#include <QWidget>

class TAnnouncer : public QWidget {
 public:
  // A child of window (in its top-left corner), hidden until it announces.
  explicit TAnnouncer(QWidget* window);

  void Announce(const QString& text);
};
