// Python's fractions module as a third column of the evaluation benchmark.
// Each expression is translated into a Python expression over Fraction
// values (the translation follows the calculator's grammar: a sign before a
// power applies after it, powers group to the right), compiled once, and
// evaluated by a python3 child that reports expressions per second of CPU
// time. Python then does the same work as EvaluateToText: its literals stay
// decimal strings that int() converts at run time, and the result is written
// with str(); only the grammar is parsed before the timing, which flatters
// Python a little. Lines whose Python result text differs from ours are left
// out and counted.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace python_fractions {

class Translator {
 public:
  // The Python expression, or nothing for a text outside the plain grammar
  // (the calculator's leniencies that Python has no form for).
  static std::optional<std::string> Translate(std::string_view expr) {
    Translator t(expr);
    std::string out = t.Expression();
    t.Blanks();
    if (!t.ok_ || (t.i_ < expr.size() && expr[t.i_] != ';')) return std::nullopt;
    return out;
  }

 private:
  explicit Translator(std::string_view s) : s_(s) {}

  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool Digit() const { return Peek() >= '0' && Peek() <= '9'; }
  void Blanks() {
    while (Peek() == ' ') ++i_;
  }

  std::string Expression() {
    std::string out = Term();
    for (Blanks(); ok_ && (Peek() == '+' || Peek() == '-'); Blanks()) {
      out += s_[i_++];
      out += Term();
    }
    return out;
  }
  std::string Term() {
    std::string out = Factor();
    for (Blanks(); ok_ && (Peek() == '*' || Peek() == '/'); Blanks()) {
      out += s_[i_++];
      out += Factor();
    }
    return out;
  }
  std::string Factor() {
    Blanks();
    std::string sign;
    if (Peek() == '-' || Peek() == '+') sign = s_[i_++];
    std::string out = "(" + Primary() + ")";
    Blanks();
    if (Peek() == '^') {
      ++i_;
      out += "**(" + Factor() + ")";
    }
    return sign.empty() ? out : "(" + sign + out + ")";
  }
  std::string Primary() {
    Blanks();
    if (Peek() != '(') return Literal();
    ++i_;
    std::string out = Expression();
    Blanks();
    if (Peek() != ')') ok_ = false;
    ++i_;
    return "(" + out + ")";
  }
  std::string Run() {
    const std::size_t start = i_;
    while (Digit()) ++i_;
    const std::size_t first = s_.find_first_not_of('0', start);
    return first < i_ ? std::string(s_.substr(first, i_ - first)) : "0";
  }
  std::string Literal() {
    std::string sign;
    if (Peek() == '-' || Peek() == '+') sign = s_[i_++];
    if (!Digit()) {
      ok_ = false;
      return "";
    }
    const std::string whole = Run();
    std::string num = whole;
    std::string den = "1";
    if (Peek() == '/' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
      ++i_;
      den = Run();
    } else if (Peek() == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
      ++i_;
      const std::size_t start = i_;
      while (Digit()) ++i_;
      const std::string fraction(s_.substr(start, i_ - start));
      num = whole + fraction;
      num.erase(0, std::min(num.find_first_not_of('0'), num.size() - 1));
      den = "1" + std::string(fraction.size(), '0');
    }
    return sign + "F(int('" + num + "'),int('" + den + "'))";
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

// The python3 on the PATH (a version manager's shim is fine) or the
// system's; empty when there is none.
inline std::string FindPython() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(candidate) + " -c 'import fractions' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return {};
}

struct Rate {
  double perSecond = 0;
  int timed = 0;     // expressions in the timed corpus
  int left_out = 0;  // no Python form, or a different result
};

constexpr std::string_view kScript = R"PY(
import sys, time
from fractions import Fraction as F
lines = [l.rstrip('\n').split('\t') for l in open(sys.argv[1])]
codes, expected, left_out = [], [], 0
for py, want in lines:
    try:
        code = compile(py, '<expr>', 'eval')
        ok = str(eval(code, {'F': F})) == want
    except Exception:
        ok = False
    if ok:
        codes.append(code); expected.append(want)
    else:
        left_out += 1
env = {'F': F}
done, start = 0, time.process_time()
while time.process_time() - start < 1.0:
    for code in codes:
        str(eval(code, env))
    done += len(codes)
print(done / (time.process_time() - start), len(codes), left_out)
)PY";

// Times Python on the expressions whose results (our texts) are given.
inline std::optional<Rate> Measure(const std::string& python, const std::vector<std::string>& exprs,
                                   const std::vector<std::string>& results) {
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string corpusPath = dir + "/quotio_bench_fractions.txt";
  const std::string scriptPath = dir + "/quotio_bench_fractions.py";
  Rate rate;
  {
    std::ofstream corpus(corpusPath);
    std::ofstream(scriptPath) << kScript;
    for (std::size_t i = 0; i < exprs.size(); ++i) {
      if (const auto py = Translator::Translate(exprs[i])) {
        corpus << *py << '\t' << results[i] << '\n';
      } else {
        ++rate.left_out;
      }
    }
  }
  const std::string command = python + " " + scriptPath + " " + corpusPath;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  int leftOut = 0;
  const bool read = std::fscanf(pipe, "%lf %d %d", &rate.perSecond, &rate.timed, &leftOut) == 3;
  pclose(pipe);
  std::remove(corpusPath.c_str());
  std::remove(scriptPath.c_str());
  if (!read) return std::nullopt;
  rate.left_out += leftOut;
  return rate;
}

}  // namespace python_fractions
