// The service's call for scripts: the object kCalculatorPath with the
// interface org.quotio.Calculator, beside the DDE conversation on the same
// bus connection (and so under the same bus name). Its one method evaluates
// an expression in a form and answers the result: it touches no conversation,
// item, edit line, history or value and keeps nothing between calls, so any
// number of clients may call at once and each gets its own answer. The rules
// on the wire are written down in docs/dde-interface.xml.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace calculator {

inline constexpr const char* kCalculatorPath = "/org/quotio/calculator";
inline constexpr const char* kCalculatorInterface = "org.quotio.Calculator";
// The error replies of Evaluate. Evaluation: the expression failed, the
// message is the calculator's (UTF-8). UnknownForm: the form is none of
// calc, frac, tai, decimal. TooLong: the expression is over
// kMaxExpressionBytes. Unmappable: the expression holds a character the
// calculator's code page (CP932) cannot hold, which would otherwise be read
// as "?".
inline constexpr const char* kErrorEvaluation = "org.quotio.Calculator.Error.Evaluation";
inline constexpr const char* kErrorUnknownForm = "org.quotio.Calculator.Error.UnknownForm";
inline constexpr const char* kErrorTooLong = "org.quotio.Calculator.Error.TooLong";
inline constexpr const char* kErrorUnmappable = "org.quotio.Calculator.Error.Unmappable";

// The longest expression served, in UTF-8 bytes: the bound of the
// conversation's poke and execute (1 MiB).
inline constexpr qsizetype kMaxExpressionBytes = qsizetype{1} << 20;

}  // namespace calculator

class TCalculatorService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quotio.Calculator")
 public:
  // Serves the object on `bus` from now until destruction. Without a bus, or
  // when the path is taken, it serves nothing (IsOn() false); nothing throws.
  explicit TCalculatorService(QDBusConnection bus);
  ~TCalculatorService() override;
  TCalculatorService(const TCalculatorService&) = delete;
  TCalculatorService& operator=(const TCalculatorService&) = delete;

  bool IsOn() const { return on_; }

 public Q_SLOTS:
  // The result of `expression` in `form` (see ResultFormNamed in DdeMacro.h), or one of
  // the error replies above; a failed evaluation changes nothing either.
  QString Evaluate(const QString& form, const QString& expression);

 private:
  QDBusConnection bus_;
  bool on_ = false;
};
