// The drawing surface of the formula typesetter: the few operations of a
// pixel canvas it needs, with the coordinate rules it relies on. Texts are
// CP932 byte strings; an implementation converts them for measuring and
// drawing. x runs to the right and y downwards from the top-left corner.
#pragma once

#include <cstdint>
#include <string_view>

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top edges belong to the rectangle, right and bottom do not.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

enum class TBrushStyle { bsSolid, bsClear };

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // Height of the character cell of s in the current font.
  virtual std::int32_t TextHeight(std::string_view cp932) = 0;
  // Advance width of s in the current font.
  virtual std::int32_t TextWidth(std::string_view cp932) = 0;
  // Draws s with its cell's top-left corner at (x, y), in the font's colour;
  // with a solid brush the cell is first filled with the brush colour.
  // Afterwards the pen is at (x + TextWidth(s), y).
  virtual void TextOut(std::int32_t x, std::int32_t y, std::string_view cp932) = 0;
  // Sets the pen position; draws nothing.
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  // Draws a line from the pen position to (x, y), that end point itself
  // excluded; afterwards the pen is at (x, y).
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
  // Draws the part of the ellipse inscribed in the rectangle with corners
  // (x1, y1) and (x2, y2) that runs counterclockwise, as seen on the screen,
  // from its crossing with the ray from the centre through (x3, y3) to its
  // crossing with the ray through (x4, y4). The pen position does not change.
  virtual void Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3,
                   std::int32_t x4, std::int32_t y4) = 0;
  // Fills r with the brush, left and top edges included, right and bottom
  // edges excluded.
  virtual void FillRect(const TRect& r) = 0;
  virtual TPoint PenPos() const = 0;

  // The font's size in whole points. Setting the size that the font had when
  // it was assigned gives that font back exactly.
  virtual std::int32_t FontSize() const = 0;
  virtual void SetFontSize(std::int32_t points) = 0;

  virtual void SetPenColor(TColor color) = 0;
  virtual void SetPenWidth(std::int32_t pixels) = 0;
  virtual void SetBrushStyle(TBrushStyle style) = 0;
  virtual void SetBrushColor(TColor color) = 0;
};
