#include "BunDisp.h"

#include <QPainter>

// Placeholder until the canvas lands: keeps the contract and draws nothing.
class QtCanvas {};

TBunDisp::TBunDisp(QWidget* owner) : QWidget(owner), Image_(2000, 105, QImage::Format_RGB32) {
  Image_.fill(Qt::white);
  resize(2000, 48);
}

TBunDisp::~TBunDisp() = default;

void TBunDisp::Display(std::string_view s) {
  Text_ = std::string(s);
  update();
}

const std::string& TBunDisp::Text() const { return Text_; }
TBunDispCalc& TBunDisp::Calc() { return Calc_; }
const QImage& TBunDisp::image() const { return Image_; }

void TBunDisp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Image_);
}
