#include "BunDisp.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

#include "Cp932.h"
#include "Exception.h"
#include "Messages.h"
#include "QtCanvas.h"
#include "Translated.h"

namespace {

constexpr int kImageWidth = 2000;
constexpr int kImageHeight = 105;

// The owner must be a form: the control copies a window's font.
QWidget* RequireForm(QWidget* owner) {
  if (owner == nullptr || !owner->isWindow()) throw Exception(msg::kInvalidCast);
  return owner;
}

// The blank image at a device pixel ratio.
QImage MakeImage(qreal ratio) {
  QImage image(qCeil(kImageWidth * ratio), qCeil(kImageHeight * ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  SetCanvasResolution(image);
  return image;
}

}  // namespace

TBunDisp::TBunDisp(QWidget* owner) : QWidget(RequireForm(owner)), Image_(MakeImage(owner->devicePixelRatioF())) {
  Canvas_ = std::make_unique<QtCanvas>(Image_);
  setFont(owner->font());
  Canvas_->AssignFont(owner->font(), owner->palette().color(QPalette::WindowText));
  Canvas_->SetBrushStyle(TBrushStyle::bsSolid);
  Canvas_->SetBrushColor(clWhite);
  resize(kImageWidth, 3 * Canvas_->TextHeight("0") + 6);
  setAccessibleName(Tr(u"数式"_qs));
}

TBunDisp::~TBunDisp() = default;

void TBunDisp::Display(std::string_view s) {
  Text_ = std::string(s);
  // What a screen reader reads of the picture: the formula as linear text,
  // the expression as it is typed, without its ";".
  std::string_view reading = s;
  if (reading.ends_with(';')) reading.remove_suffix(1);
  setAccessibleDescription(FromCp932(reading));
  {
    // Repaint even when typesetting fails: the strip has been cleared.
    struct Repaint {
      QWidget* w;
      ~Repaint() { w->update(); }
    } repaint{this};
    QtCanvas::Session session(*Canvas_);
    Calc_.Draw(*Canvas_, 0, 0, width(), height(), Text_);
  }
}

const std::string& TBunDisp::Text() const { return Text_; }
TBunDispCalc& TBunDisp::Calc() { return Calc_; }
const QImage& TBunDisp::image() const { return Image_; }
QtCanvas& TBunDisp::canvas() { return *Canvas_; }

void TBunDisp::SetDevicePixelRatio(qreal ratio) {
  if (ratio <= 0 || ratio == Image_.devicePixelRatio()) return;
  Image_ = MakeImage(ratio);  // the canvas draws on this same object
  try {
    Display(std::string(Text_));
  } catch (...) {
    // The text failed when it was given; its strip stays blank now too.
  }
}

bool TBunDisp::event(QEvent* event) {
  // A move to a screen of another ratio repaints, and the paint remakes the image.
  if (event->type() == QEvent::ScreenChangeInternal) update();
  return QWidget::event(event);
}

void TBunDisp::paintEvent(QPaintEvent*) {
  SetDevicePixelRatio(devicePixelRatioF());
  QPainter painter(this);
  painter.drawImage(0, 0, Image_);
}
