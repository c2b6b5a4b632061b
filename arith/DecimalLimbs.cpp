#include "DecimalLimbs.h"

#include <gmp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace decimal_limbs {

static_assert(std::is_same_v<mp_limb_t, Limb> && GMP_NUMB_BITS == 64, "GMP's 64-bit limbs without nail bits");
static_assert(std::endian::native == std::endian::little, "eight digits are read as one little-endian word");

namespace {

using Wide = unsigned __int128;

constexpr int kChunkDigits = 19;
constexpr Limb kChunkBase = 10'000'000'000'000'000'000ULL;
// 10^19 has its top bit set, so a two-limb value with the high limb below it
// is divided by one multiplication with this inverse and two corrections
// (Möller and Granlund, "Improved division by invariant integers").
static_assert(kChunkBase >> 63 == 1);
constexpr Limb kChunkInverse = static_cast<Limb>(~Wide{0} / kChunkBase - (Wide{1} << 64));

// Chunks written at the bottom of the division into halves, by repeated
// division by 10^19 of the whole piece. Each of those divisions waits for
// the one before, so fewer, larger pieces run slower than GMP's division by
// the powers (measured: 4 best, 16 a fifth slower than GMP's own writing).
constexpr int kBasecaseChunks = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t LoadEight(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The value of the eight decimal digits at p: pairs, then fours, then all
// eight, each step a multiplication that combines every group at once.
[[gnu::always_inline]] inline Limb EightDigits(const char* p) {
  std::uint64_t w = LoadEight(p) - 0x3030303030303030;
  w = w * 10 + (w >> 8);
  constexpr std::uint64_t kMask = 0x000000FF000000FF;
  constexpr std::uint64_t kHundreds = 100 + (1000000ULL << 32);
  constexpr std::uint64_t kUnits = 1 + (10000ULL << 32);
  return (((w & kMask) * kHundreds) + (((w >> 16) & kMask) * kUnits)) >> 32;
}

// The value of the n (at most 19) decimal digits at p.
[[gnu::always_inline]] inline Limb ChunkValue(const char* p, int n) {
  Limb v = 0;
  for (; n >= 8; n -= 8, p += 8) v = v * 100'000'000 + EightDigits(p);
  for (; n > 0; --n, ++p) v = v * 10 + static_cast<Limb>(*p - '0');
  return v;
}

// (high:low) div 10^19, the remainder in rem; high < 10^19.
Limb DivideByChunkBase(Limb high, Limb low, Limb& rem) {
  const Wide p = Wide{high} * kChunkInverse + ((Wide{high + 1} << 64) | low);
  Limb q = static_cast<Limb>(p >> 64);
  Limb r = low - q * kChunkBase;
  if (r > static_cast<Limb>(p)) {
    --q;
    r += kChunkBase;
  }
  if (r >= kChunkBase) {
    ++q;
    r -= kChunkBase;
  }
  rem = r;
  return q;
}

constexpr auto kPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

[[gnu::always_inline]] inline void WritePair(char* p, unsigned v) { std::memcpy(p, kPairs.data() + 2 * v, 2); }

[[gnu::always_inline]] inline void WriteEight(char* p, std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  WritePair(p, high / 100);
  WritePair(p + 2, high % 100);
  WritePair(p + 4, low / 100);
  WritePair(p + 6, low % 100);
}

// The 19 digits of v < 10^19, leading zeros included.
void WriteChunk(char* p, Limb v) {
  const auto top = static_cast<unsigned>(v / 10'000'000'000'000'000ULL);
  const Limb rest = v % 10'000'000'000'000'000ULL;
  p[0] = static_cast<char>('0' + top / 100);
  WritePair(p + 1, top % 100);
  WriteEight(p + 3, static_cast<std::uint32_t>(rest / 100'000'000));
  WriteEight(p + 11, static_cast<std::uint32_t>(rest % 100'000'000));
}

constexpr int kMaxChunks = DecimalRoom(kMaxLimbs) / kChunkDigits;
// The powers 10^(19 * 2^k) that split a piece of more than 2^k chunks.
constexpr int kPowers = std::bit_width(static_cast<unsigned>(kMaxChunks - 1));

struct Power {
  std::array<Limb, kMaxLimbs> limbs;
  int size;
};

const std::array<Power, kPowers>& Powers() {
  static const auto table = [] {
    std::array<Power, kPowers> t;
    t[0].limbs[0] = kChunkBase;
    t[0].size = 1;
    for (int k = 1; k < kPowers; ++k) {
      const Power& half = t[k - 1];
      mpn_sqr(t[k].limbs.data(), half.limbs.data(), half.size);
      t[k].size = 2 * half.size - (t[k].limbs[2 * half.size - 1] == 0 ? 1 : 0);
    }
    return t;
  }();
  return table;
}

// Writes exactly 19 * chunks digits of x[0..size) < 10^(19 * chunks),
// leading zeros included, to out, dividing by 10^19 again and again; x is
// used up.
void WriteChunksByDivision(Limb* x, int size, int chunks, char* out) {
  char* end = out + kChunkDigits * chunks;
  while (size > 0) {
    Limb rem = 0;
    for (int i = size - 1; i >= 0; --i) x[i] = DivideByChunkBase(rem, x[i], rem);
    if (x[size - 1] == 0) --size;
    end -= kChunkDigits;
    WriteChunk(end, rem);
  }
  std::fill(out, end, '0');
}

// The same for any number of chunks: the high part and the low 2^k chunks
// (2^k < chunks <= 2^(k+1)) separately, split by 10^(19 * 2^k).
void WriteChunks(Limb* x, int size, int chunks, char* out) {
  if (chunks <= kBasecaseChunks) {
    WriteChunksByDivision(x, size, chunks, out);
    return;
  }
  const int k = std::bit_width(static_cast<unsigned>(chunks - 1)) - 1;
  const int low = 1 << k;
  const Power& power = Powers()[static_cast<std::size_t>(k)];
  char* const lowOut = out + kChunkDigits * (chunks - low);
  if (size < power.size) {
    std::fill(out, lowOut, '0');
    WriteChunks(x, size, low, lowOut);
    return;
  }
  std::array<Limb, kMaxLimbs> q;
  std::array<Limb, kMaxLimbs> r;
  mpn_tdiv_qr(q.data(), r.data(), 0, x, size, power.limbs.data(), power.size);
  int qn = size - power.size + 1;
  while (qn > 0 && q[static_cast<std::size_t>(qn - 1)] == 0) --qn;
  int rn = power.size;
  while (rn > 0 && r[static_cast<std::size_t>(rn - 1)] == 0) --rn;
  WriteChunks(q.data(), qn, chunks - low, out);
  WriteChunks(r.data(), rn, low, lowOut);
}

}  // namespace

std::size_t DigitRunEnd(const char* text, std::size_t i, std::size_t end) {
  // A byte is flagged when it is below '0' (the subtraction wraps) or above
  // '9' (the addition reaches the top bit, or the subtraction does from
  // 0xB0 on). Carries and borrows run upwards only, from the first flagged
  // byte on, so the lowest flag is exact.
  for (; end - i >= 8; i += 8) {
    const std::uint64_t w = LoadEight(text + i);
    const std::uint64_t flags = ((w - 0x3030303030303030) | (w + 0x4646464646464646)) & 0x8080808080808080;
    if (flags != 0) return i + static_cast<std::size_t>(std::countr_zero(flags) / 8);
  }
  while (i < end && IsDigit(text[i])) ++i;
  return i;
}

int FromDecimal(Limb* limbs, const char* digits, int count) {
  assert(count >= 1 && "FromDecimal: at least one digit");
  const int first = count % kChunkDigits == 0 ? kChunkDigits : count % kChunkDigits;
  limbs[0] = ChunkValue(digits, first);
  int size = limbs[0] != 0 ? 1 : 0;
  for (int i = first; i < count; i += kChunkDigits) {
    const Limb chunk = ChunkValue(digits + i, kChunkDigits);
    if (size <= 1) {
      const Wide v = Wide{size == 1 ? limbs[0] : 0} * kChunkBase + chunk;
      limbs[0] = static_cast<Limb>(v);
      limbs[1] = static_cast<Limb>(v >> 64);
      size = limbs[1] != 0 ? 2 : limbs[0] != 0 ? 1 : 0;
      continue;
    }
    Limb carry = mpn_mul_1(limbs, limbs, size, kChunkBase);
    limbs[0] += chunk;
    if (limbs[0] < chunk) {
      int j = 1;
      while (j < size && ++limbs[j] == 0) ++j;
      if (j == size) ++carry;
    }
    if (carry != 0) limbs[size++] = carry;
  }
  return size;
}

int ToDecimal(const Limb* x, int size, char* room) {
  assert(size >= 1 && size <= kMaxLimbs && x[size - 1] != 0 && "ToDecimal: 1 to kMaxLimbs limbs, the top one non-zero");
  std::array<Limb, kMaxLimbs> scratch;  // used up by the divisions
  std::copy_n(x, size, scratch.data());
  const int length = DecimalRoom(size);
  WriteChunks(scratch.data(), size, length / kChunkDigits, room);
  int first = 0;
  while (room[first] == '0') ++first;
  return first;
}

}  // namespace decimal_limbs
