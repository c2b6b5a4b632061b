// The formula typesetter: cuts an expression text into display tokens and
// draws them from left to right on a canvas, fractions stacked over a bar,
// exponents raised in a smaller font, parentheses as arcs as tall as a
// fraction, the signs * / - + as the full-width signs × ÷ － ＋.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Canvas.h"
#include "Shiki.h"

class TInputStream;

std::int32_t Max(std::int32_t a, std::int32_t b);
std::int32_t Min(std::int32_t a, std::int32_t b);

// True for the single-byte characters at which a word stops: blank ( ) * + - / ; ^
bool WordDelimiters(char c);
// True for a CP932 lead byte as the tokenizer sees it: 0x81-0x9F and
// 0xE0-0xEF. Bytes 0xF0-0xFC count as single characters here, unlike
// CP932's own rule (IsCp932LeadByte): the tokenizer keeps Shift_JIS's first
// lead-byte ranges, without the rows CP932 added for user-defined and vendor
// characters, so that a formula splits into the same words as it always has.
bool IsDisplayLeadByte(char c);

class TBunDispCalc {
 public:
  TBunDispCalc() = default;
  TBunDispCalc(const TBunDispCalc&) = delete;
  TBunDispCalc& operator=(const TBunDispCalc&) = delete;

  // Clears the rectangle (left, top, right, bottom) of canvas and typesets
  // text into it; text is empty or ends with ";". right is also the limit of
  // the pen's x beyond which nothing more is drawn. A text without its final
  // ";" may run a reader off its end: the TStreamException "end of stream"
  // then leaves Draw after the area was cleared. The canvas is not owned; it
  // is used only during the call.
  void Draw(TCanvas& canvas, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
            std::string_view text);

  // Appends the display tokens of text (read up to its first ";") to Tokens,
  // without clearing them first. Never rejects a text; see Draw for a text
  // without ";".
  void Tokenize(std::string_view text);
  // The run of digits at the stream's position; the character after it is
  // left unread.
  static std::string ReadDigits(TInputStream& s);
  // The run of characters up to a WordDelimiters character, which is left
  // unread; a lead byte takes the byte after it along, whatever it is.
  static std::string ReadWord(TInputStream& s);
  // An exponent group after "^(": words and characters up to the first ")"
  // or ";", which is consumed and not returned.
  static std::string ReadGroup(TInputStream& s);

  const TShiki& Tokens() const { return Tokens_; }
  const std::string& Text() const { return Text_; }
  std::int32_t Left() const { return Left_; }
  std::int32_t Top() const { return Top_; }
  std::int32_t Right() const { return Right_; }
  std::int32_t Bottom() const { return Bottom_; }
  std::int32_t BarLine() const { return BarLine_; }
  std::int32_t TextLine() const { return TextLine_; }
  std::int32_t NumeratorLine() const { return NumeratorLine_; }
  std::int32_t DenominatorLine() const { return DenominatorLine_; }
  std::int32_t ExponentLine() const { return ExponentLine_; }
  std::int32_t RaisedExponentLine() const { return RaisedExponentLine_; }
  std::int32_t FontSize() const { return FontSize_; }
  std::int32_t LineHeight() const { return LineHeight_; }

 private:
  void Redraw(std::string_view text);
  void ClearArea();
  void ComputeMetrics();
  void DrawText(std::string_view s);
  void DrawExponent(std::string_view s, std::int32_t y);
  void DrawParen(std::string_view s);
  void DrawFraction(std::string_view denominator, std::string_view numerator);
  void DrawChars(std::int32_t x, std::int32_t y, std::int32_t limit, std::string_view s);

  TCanvas* Canvas_ = nullptr;
  std::string Text_;
  std::int32_t Left_ = 0, Top_ = 0, Right_ = 0, Bottom_ = 0;
  std::int32_t BarLine_ = 0;
  std::int32_t TextLine_ = 0;
  std::int32_t NumeratorLine_ = 0;
  std::int32_t DenominatorLine_ = 0;
  std::int32_t ExponentLine_ = 0;
  std::int32_t RaisedExponentLine_ = 0;
  std::int32_t FontSize_ = 0;
  std::int32_t LineHeight_ = 0;
  TShiki Tokens_;
};
