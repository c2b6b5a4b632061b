#include "IconvText.h"

#include <iconv.h>

#include <cassert>
#include <cerrno>
#include <stdexcept>

namespace {

// One iconv descriptor per conversion, closed on every path.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string ConvertWithIconv(std::string_view bytes, const char* from, const char* to, const IconvReplace& replace) {
  Converter conv(to, from);
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 4);
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads the input
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // EILSEQ (unreadable or unwritable) or EINVAL (cut off at the end).
      const std::size_t skip = replace({in, inLeft}, out);
      assert(skip >= 1 && skip <= inLeft);
      in += skip;
      inLeft -= skip;
    }
  }
  return out;
}
