// A canvas that measures with fixed metrics and records every drawing call as
// a line of text, so tests can compare exact coordinates.
//
// Metrics: cell height 14 at every size; at the starting size (11 points) a
// single-byte character is 7 pixels wide and a double-byte one 14; at any
// other size 4 and 8.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

class RecordingCanvas : public TCanvas {
 public:
  static constexpr std::int32_t kBaseSize = 11;

  std::vector<std::string> log;
  TPoint pen;
  std::int32_t size = kBaseSize;
  // TextOut throws std::runtime_error while the font is not at kBaseSize.
  bool failSmallText = false;

  std::int32_t TextHeight(std::string_view) override { return 14; }
  std::int32_t TextWidth(std::string_view s) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view s) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3,
           std::int32_t x4, std::int32_t y4) override;
  void FillRect(const TRect& r) override;
  TPoint PenPos() const override { return pen; }
  std::int32_t FontSize() const override { return size; }
  void SetFontSize(std::int32_t points) override { size = points; }
  void SetPenColor(TColor color) override;
  void SetPenWidth(std::int32_t pixels) override;
  void SetBrushStyle(TBrushStyle) override {}
  void SetBrushColor(TColor) override {}

  // The drawing calls only: TextOut, LineTo, Arc, FillRect.
  std::vector<std::string> Drawn() const;
};
