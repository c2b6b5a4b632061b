// The formula display control: shows its retained 2000 x 105 image unscaled
// from the top-left corner, and typesets expression texts into it.
//
// Sizes and coordinates are logical pixels. The image itself holds device
// pixels at the screen's device pixel ratio (2000 x 105 logical pixels are
// 4000 x 210 of them at a ratio of 2), so the formula is as sharp as the text
// around it on a high-resolution screen; the typesetter never sees the ratio.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "BunDispCal.h"

class QtCanvas;

class TBunDisp : public QWidget {
 public:
  // owner: the form (a window) whose font the control copies; the control is
  // made a child of it and is destroyed with it. The caller places it (parent,
  // geometry). Height: 3 x TextHeight("0") + 6; width 2000 until the owner
  // sets it. Throws Exception (msg::kInvalidCast) when owner is not a window.
  explicit TBunDisp(QWidget* owner);
  ~TBunDisp() override;

  // Stores s (CP932; empty or ending in ";") and typesets it into the image
  // with Calc().Draw(canvas, 0, 0, width(), height(), Text()). A text without
  // its ";" may fail with TStreamException after the strip was cleared.
  // Its reading for assistive technology (the accessible description, under
  // the name "数式") becomes s as linear text without the ";", whether or not
  // it typesets.
  void Display(std::string_view s);
  const std::string& Text() const;
  TBunDispCalc& Calc();
  // The retained image, for tests and screenshots.
  const QImage& image() const;
  // The canvas on the image, with the owner's font.
  QtCanvas& canvas();

  // Remakes the image at another device pixel ratio and typesets Text() into
  // it again (a text that fails leaves the strip blank, as Display does).
  // The control follows its screen by itself; tests call this directly.
  void SetDevicePixelRatio(qreal ratio);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string Text_;
  QImage Image_;
  std::unique_ptr<QtCanvas> Canvas_;
  TBunDispCalc Calc_;
};
