#include "Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace {

// One iconv descriptor per conversion, closed on every path.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

QString FromCp932(std::string_view bytes) {
  Converter conv("UTF-16LE", "WINDOWS-31J");
  std::u16string out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char16_t buffer[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL (a truncated double-byte character): replace one
      // byte and carry on with the next.
      out.push_back(u'\uFFFD');
      ++in;
      --inLeft;
    }
  }
  return QString::fromUtf16(out.data(), static_cast<qsizetype>(out.size()));
}

std::string ToCp932(const QString& text) {
  Converter conv("WINDOWS-31J", "UTF-16LE");
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) * 2);
  const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(data));
  std::size_t inLeft = static_cast<std::size_t>(text.size()) * sizeof(char16_t);
  char buffer[512];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Not representable: one "?" per character, a surrogate pair included.
      out.push_back('?');
      const char16_t unit = *reinterpret_cast<const char16_t*>(in);
      const std::size_t skip =
          (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) ? 4 : 2;
      in += skip;
      inLeft -= skip;
    }
  }
  return out;
}

std::string_view Cp932Prefix(std::string_view bytes, std::size_t limit) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t width =
        (IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return bytes.substr(0, i);
}
