// Reads tests/data/acceptance/cases.jsonl: one flat JSON object per line,
// string fields (nested objects are skipped), Unicode text converted to the
// CP932 bytes the calculator works in. Header-only test helper.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "test_encoding.h"

namespace acceptance {

using test_encoding::Utf8ToCp932;

// A minimal JSON reader for one line: an object whose values are strings or
// objects (numbers, literals and arrays do not occur in the case files).
class LineParser {
 public:
  // The parser keeps a view, not a copy, so the line's text must outlive it.
  explicit LineParser(std::string_view line) : s_(line) {}

  // The top-level string fields, UTF-8.
  std::map<std::string, std::string> Object() {
    std::map<std::string, std::string> fields;
    Expect('{');
    if (Peek() == '}') {
      // An empty object leaves here because the loop below demands a key first.
      ++i_;
      return fields;
    }
    for (;;) {
      std::string key = String();
      Expect(':');
      if (Peek() == '{') {
        SkipObject();
      } else {
        // A repeated key keeps its last value; a key whose value is an object gets no entry at
        // all.
        fields[key] = String();
      }
      const char c = Take();
      if (c == '}') return fields;
      if (c != ',') throw std::runtime_error("bad JSON: expected , or }");
    }
  }

 private:
  // No '\n' is needed, since getline has removed it; a '\r' can remain because the file is opened
  // in binary.
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // Moves i_ past blanks but not past the character returned. Throws at the end of the line, so
  // Take, Expect and the object loops need no bounds check of their own.
  char Peek() {
    SkipBlanks();
    if (i_ >= s_.size()) throw std::runtime_error("bad JSON: unexpected end");
    return s_[i_];
  }
  char Take() {
    const char c = Peek();
    ++i_;
    return c;
  }
  void Expect(char c) {
    if (Take() != c) throw std::runtime_error(std::string("bad JSON: expected ") + c);
  }
  // Recurses once per nesting level. Keys and values go through String(), so a brace inside quoted
  // text is not taken for structure.
  void SkipObject() {
    Expect('{');
    if (Peek() == '}') {
      ++i_;
      return;
    }
    for (;;) {
      String();
      Expect(':');
      if (Peek() == '{') {
        SkipObject();
      } else {
        String();
      }
      if (Take() == '}') return;
    }
  }
  // Reads exactly four digits at i_, skipping no blanks. For "3042", v becomes 0x3, 0x30, 0x304,
  // 0x3042.
  unsigned Hex4() {
    if (i_ + 4 > s_.size()) throw std::runtime_error("bad JSON: short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        throw std::runtime_error("bad JSON: bad hex digit");
      }
    }
    return v;
  }
  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // For cp 0x3042 the three bytes are E3 81 82: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Only the opening quote is sought past blanks; after it s_ is read directly, because Peek and
  // Take would drop spaces that belong to the text.
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) throw std::runtime_error("bad JSON: unterminated string");
      const char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so none can be mistaken for
        // a quote or backslash.
        out += c;
        continue;
      }
      if (i_ >= s_.size()) throw std::runtime_error("bad JSON: lone backslash");
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            i_ += 2;
            const std::uint32_t low = Hex4();
            // Each half of a surrogate pair carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default: throw std::runtime_error("bad JSON: unknown escape");
      }
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// One case, every text in CP932.
struct Case {
  // Counted from 1; the test prints it to locate a failing case.
  int line = 0;
  // Kept in UTF-8, unlike the texts below.
  std::string tags;
  // expr is the input; the test compares the others with EvaluateToText, EvaluateToFloatText,
  // EvaluateToMixedText and DecimalOf, in this order.
  std::string expr, calc, frac, tai, decimal;
};

inline std::vector<Case> LoadCases(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<Case> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before the empty-line test, so numbers match the file's lines.
    ++number;
    if (line.empty()) continue;
    auto fields = LineParser(line).Object();
    Case c;
    c.line = number;
    // operator[] yields an empty string for an absent field, so a missing key raises no error
    // here.
    c.tags = fields["tags"];
    c.expr = Utf8ToCp932(fields["expr"]);
    c.calc = Utf8ToCp932(fields["calc"]);
    c.frac = Utf8ToCp932(fields["frac"]);
    c.tai = Utf8ToCp932(fields["tai"]);
    c.decimal = Utf8ToCp932(fields["decimal"]);
    cases.push_back(std::move(c));
  }
  return cases;
}

inline std::string CasesPath() { return std::string(QUOTIO_TEST_DATA) + "/acceptance/cases.jsonl"; }

}  // namespace acceptance
