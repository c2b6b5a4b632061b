#include "QtCanvas.h"

#include <QGuiApplication>
#include <QPen>
#include <QRegion>
#include <cmath>
#include <numbers>

#include "Cp932.h"

namespace {

// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;
constexpr double kPixelsPerPoint = 96.0 / 72.0;

QColor ToQColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// CP932 agrees with ASCII below 0x80, so the common case of digits and signs
// needs no code-page conversion.
QString Decode(std::string_view cp932) {
  for (const char c : cp932)
    if (static_cast<unsigned char>(c) >= 0x80) return FromCp932(cp932);
  return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
}

// A font's size in points on the 96-DPI image, whether it was given in
// pixels or in points.
double PointsOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize() / kPixelsPerPoint;
  return font.pointSizeF();
}

std::int32_t WholePoints(const QFont& font) { return static_cast<std::int32_t>(std::floor(PointsOf(font) + 0.5)); }

// The parametric angle, in degrees counterclockwise on the screen, at which
// the ray from the ellipse's centre (cx, cy) through (x, y) crosses the
// ellipse with half-axes (a, b). y grows downwards, so it is negated.
double RayAngle(double cx, double cy, double a, double b, double x, double y) {
  return std::atan2(-(y - cy) / b, (x - cx) / a) * 180.0 / std::numbers::pi;
}

// Lines and arcs cover the logical pixels they name. Without antialiasing Qt
// draws a thin line at a whole coordinate on the pixel below and right of it,
// which at a ratio of 1 is that pixel; at a higher ratio the line of one
// logical pixel's width would straddle the pixel's upper or left edge, so it
// goes through the pixel's middle instead.
void CentreOnPixels(QPainter& p, const QImage& image) {
  if (image.devicePixelRatio() != 1) p.translate(0.5, 0.5);
}

}  // namespace

void SetCanvasResolution(QImage& image) {
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
}

QtCanvas::QtCanvas(QImage& image) : image_(image) {
  SetCanvasResolution(image_);
  SetFont(QGuiApplication::font());
  assigned_ = font_;
}

QtCanvas::~QtCanvas() = default;

QtCanvas::Session::Session(QtCanvas& canvas) : canvas_(canvas), owner_(!canvas.session_) {
  if (owner_) canvas_.session_ = std::make_unique<QPainter>(&canvas_.image_);
}

QtCanvas::Session::~Session() {
  if (owner_) canvas_.session_.reset();
}

template <typename Paint>
void QtCanvas::WithPainter(Paint&& paint) {
  if (session_) {
    paint(*session_);
    return;
  }
  QPainter painter(&image_);
  paint(painter);
}

void QtCanvas::SetFont(const QFont& font) {
  font_ = font;
  metrics_.reset();
}

const QFontMetrics& QtCanvas::Metrics() {
  if (!metrics_) metrics_.emplace(font_, &image_);
  return *metrics_;
}

void QtCanvas::AssignFont(const QFont& font, const QColor& color) {
  SetFont(font);
  assigned_ = font;
  fontColor_ = color;
}

std::int32_t QtCanvas::FontSize() const { return WholePoints(font_); }

void QtCanvas::SetFontSize(std::int32_t points) {
  if (points == WholePoints(assigned_)) {
    SetFont(assigned_);
    return;
  }
  if (points <= 0) return;  // Qt refuses such sizes; keep the font as it is
  QFont font = font_;
  font.setPointSize(points);
  SetFont(font);
}

std::int32_t QtCanvas::TextHeight(std::string_view) { return Metrics().height(); }

std::int32_t QtCanvas::TextWidth(std::string_view cp932) { return Metrics().horizontalAdvance(Decode(cp932)); }

void QtCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view cp932) {
  const QString text = Decode(cp932);
  const QFontMetrics& fm = Metrics();
  const int width = fm.horizontalAdvance(text);
  WithPainter([&](QPainter& p) {
    if (brushStyle_ == TBrushStyle::bsSolid) p.fillRect(QRect(x, y, width, fm.height()), ToQColor(brushColor_));
    p.setFont(font_);
    p.setPen(fontColor_);
    p.drawText(QPoint(x, y + fm.ascent()), text);
  });
  pen_ = {x + width, y};
}

void QtCanvas::MoveTo(std::int32_t x, std::int32_t y) { pen_ = {x, y}; }

void QtCanvas::LineTo(std::int32_t x, std::int32_t y) {
  const TPoint from = pen_;
  if (from != TPoint{x, y}) {
    WithPainter([&](QPainter& p) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing, false);
      if (penWidth_ <= 1) {
        // Qt draws a thin line the same way in both directions and leaves
        // out the end that lies further right or down along its longer axis,
        // so a line running left or up would lose its start point and keep
        // its end point. A square cap
        // draws both ends, and the clip then takes the end point away.
        p.setClipRegion(QRegion(image_.rect()) - QRegion(x, y, 1, 1));
        p.setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      } else {
        p.setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      }
      CentreOnPixels(p, image_);
      p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
      p.restore();
    });
  }
  pen_ = {x, y};
}

void QtCanvas::Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3,
                   std::int32_t x4, std::int32_t y4) {
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double top = std::min(y1, y2), bottom = std::max(y1, y2);
  const double a = (right - left) / 2, b = (bottom - top) / 2;
  if (a <= 0 || b <= 0) return;
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double start = RayAngle(cx, cy, a, b, x3, y3);
  double span = RayAngle(cx, cy, a, b, x4, y4) - start;
  while (span <= 0) span += 360;  // the same ray twice is the whole ellipse
  WithPainter([&](QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    CentreOnPixels(p, image_);
    // The right and bottom edges lie outside the figure.
    p.drawArc(QRectF(left, top, right - left - 1, bottom - top - 1), static_cast<int>(std::lround(start * 16)),
              static_cast<int>(std::lround(span * 16)));
    p.restore();
  });
}

void QtCanvas::FillRect(const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top || brushStyle_ != TBrushStyle::bsSolid) return;
  WithPainter([&](QPainter& p) {
    p.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQColor(brushColor_));
  });
}
