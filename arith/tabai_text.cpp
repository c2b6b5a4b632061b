// TSeisu's decimal text: reading a number from a stream, writing its digits,
// and its value as a double formed from those digits. The conversions
// between digit text and limbs themselves are in DecimalLimbs.cpp.
#include "tabai.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <typeinfo>

#include "DecimalLimbs.h"
#include "Messages.h"

static_assert(TSeisu::MaxLimbs <= decimal_limbs::kMaxLimbs, "every value can be written in decimal");

namespace {

using Limb = TSeisu::Limb;
// Significant decimal digits that fit: 501 base-100 digits.
constexpr int kMaxReadDigits = 2 * TSeisu::MaxDigits;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Room for the decimal digits of any value the limbs can hold.
using DecimalText = std::array<char, decimal_limbs::DecimalRoom(TSeisu::MaxLimbs)>;

// The decimal digits of a non-zero value, written into room.
std::string_view Decimal(const Limb* x, int size, DecimalText& room) {
  if (size == 1) return {room.data(), std::to_chars(room.data(), room.data() + room.size(), x[0]).ptr};
  const int first = decimal_limbs::ToDecimal(x, size, room.data());
  return {room.data() + first, static_cast<std::size_t>(decimal_limbs::DecimalRoom(size) - first)};
}

}  // namespace

void TSeisu::SetDecimal(const char* digits, int count) {
  if (count <= std::numeric_limits<Limb>::digits10) {
    Limb v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + static_cast<Limb>(digits[i] - '0');
    SetLimb(v);
    return;
  }
  Normalise(decimal_limbs::FromDecimal(Limbs.data(), digits, count));
}

void TSeisu::ReadFrom(TInputStream& stream) {
  // StringStream is final, so comparing the dynamic type is exact, and
  // cheaper than a dynamic_cast.
  if (typeid(stream) == typeid(StringStream)) {
    ReadFrom(static_cast<StringStream&>(stream));
    return;
  }
  char c = stream.Next();
  while (!IsDecimalDigit(c)) c = stream.Next();
  SetZero();
  // The significant digits; leading zeros are dropped and use no capacity.
  std::array<char, kMaxReadDigits> digits;
  int count = 0;
  try {
    do {
      if (count > 0 || c != '0') {
        // Digit by digit, self * 10 of a 1002-digit self (501 base-100
        // digits, the top one 10 or more) is where this fails.
        if (count == kMaxReadDigits) throw TSeisuException(msg::kShortMulOverflow);
        digits[count++] = c;
      }
      c = stream.Next();
    } while (IsDecimalDigit(c));
  } catch (const TStreamException&) {
    SetDecimal(digits.data(), count);  // the number read so far
    throw;
  }
  SetDecimal(digits.data(), count);
  stream.Back();
}

void TSeisu::ReadFrom(StringStream& stream) {
  // The same steps over the text itself: the stream ends where its Next
  // would fail, on the character after the digits otherwise, or after the
  // digit that does not fit.
  const std::string& text = stream.text();
  const std::size_t end = text.size();
  const std::size_t start = static_cast<std::size_t>(stream.position() - 1);
  std::size_t i = start;
  while (i < end && !IsDecimalDigit(text[i])) ++i;
  if (i == end) {
    stream.Skip(end - start);
    throw TStreamException(msg::kEndOfStream);
  }
  SetZero();
  while (i < end && text[i] == '0') ++i;
  const std::size_t first = i;
  i = decimal_limbs::DigitRunEnd(text.data(), i, end);
  if (i - first > kMaxReadDigits) {
    stream.Skip(first + kMaxReadDigits + 1 - start);  // the digit that does not fit is consumed
    throw TSeisuException(msg::kShortMulOverflow);
  }
  SetDecimal(text.data() + first, static_cast<int>(i - first));
  stream.Skip(i - start);
  if (i == end) throw TStreamException(msg::kEndOfStream);
}

void TSeisu::AppendText(std::string& text) const {
  if (Size == 0) {
    text += '0';
    return;
  }
  DecimalText room;
  text += Decimal(Limbs.data(), Size, room);
}

double TSeisu::ToFloat() const {
  static_assert(std::numeric_limits<long double>::digits == 64, "each step is formed in the 80-bit extended format");
  // The smallest extended value that rounds to infinity as a double: the
  // largest double plus half its unit in the last place (a tie rounds to
  // the even neighbour, 2^1024).
  static const long double kFirstOverflow =
      static_cast<long double>(std::numeric_limits<double>::max()) +
      std::ldexp(1.0L, std::numeric_limits<double>::max_exponent - std::numeric_limits<double>::digits - 1);
  if (Size == 0) return 0.0;
  // The steps run over the base-100 digits from the top, so the rounding
  // of each step is the one the result is defined by.
  DecimalText room;
  const std::string_view digits = Decimal(Limbs.data(), Size, room);
  const int count = static_cast<int>(digits.size());
  const auto digit = [digits](int i) { return digits[static_cast<std::size_t>(i)] - '0'; };
  int i = count % 2 == 1 ? 1 : 2;
  double r = count % 2 == 1 ? digit(0) : digit(0) * 10 + digit(1);
  for (; i < count; i += 2) {
    const long double step = static_cast<long double>(r) * 100 + (digit(i) * 10 + digit(i + 1));
    if (step >= kFirstOverflow) throw EOverflow(msg::kFloatOverflow);
    r = static_cast<double>(step);
  }
  return r;
}
