// The typesetter's canvas on a QImage, painted with QPainter. Lines and arcs
// are drawn without antialiasing, so that they land on whole pixels as on the
// designed screen.
//
// Font sizes: the image is set to 96 dots per inch, the screen the display
// was designed for, so a point is 4/3 pixel: a 14-pixel font is 10.5 points.
// FontSize() reports whole points rounded half up (14 px -> 11 pt), and
// SetFontSize(n) sets n points, except that setting the size that the assigned
// font reports gives that font back exactly: a size read and written back
// never turns a 14-pixel font into an 11-point (14.67-pixel) one.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>

#include "Canvas.h"

// Sets image to 96 dots per inch in logical pixels. An image with a device
// pixel ratio above 1 keeps that: the painter scales every logical pixel to
// ratio device pixels, so text and arcs come out at the finer resolution.
void SetCanvasResolution(QImage& image);

class QtCanvas final : public TCanvas {
 public:
  // Draws on image, which must outlive the canvas; sets the image to 96 DPI
  // (SetCanvasResolution). All coordinates are logical pixels of the image.
  // The font starts as the application font in black, the pen black and
  // 1 pixel wide at (0, 0), the brush solid white.
  explicit QtCanvas(QImage& image);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  // Keeps one QPainter open on the image for its lifetime, so that a whole
  // drawing does not open and close one per operation. Outside a session each
  // operation paints through a painter of its own. Nothing else may paint on
  // the image while a session is open.
  class Session {
   public:
    explicit Session(QtCanvas& canvas);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

   private:
    QtCanvas& canvas_;
    bool owner_;  // false inside another session, which keeps the painter
  };

  // Font.Assign: face, size, style and colour of another font.
  void AssignFont(const QFont& font, const QColor& color = Qt::black);
  const QFont& font() const { return font_; }

  std::int32_t TextHeight(std::string_view cp932) override;
  std::int32_t TextWidth(std::string_view cp932) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view cp932) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3,
           std::int32_t x4, std::int32_t y4) override;
  void FillRect(const TRect& r) override;
  TPoint PenPos() const override { return pen_; }
  std::int32_t FontSize() const override;
  void SetFontSize(std::int32_t points) override;
  void SetPenColor(TColor color) override { penColor_ = color; }
  void SetPenWidth(std::int32_t pixels) override { penWidth_ = pixels; }
  void SetBrushStyle(TBrushStyle style) override { brushStyle_ = style; }
  void SetBrushColor(TColor color) override { brushColor_ = color; }

 private:
  // The session's painter, or a fresh one for one operation.
  template <typename Paint>
  void WithPainter(Paint&& paint);
  const QFontMetrics& Metrics();
  void SetFont(const QFont& font);

  QImage& image_;
  std::unique_ptr<QPainter> session_;
  QFont assigned_;  // the font as last assigned, before any size change
  QFont font_;
  QColor fontColor_ = Qt::black;
  std::optional<QFontMetrics> metrics_;
  TPoint pen_;
  TColor penColor_ = clBlack;
  std::int32_t penWidth_ = 1;
  TBrushStyle brushStyle_ = TBrushStyle::bsSolid;
  TColor brushColor_ = clWhite;
};
