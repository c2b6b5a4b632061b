#include "FormulaSpeech.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

#include "Announcer.h"
#include "BunDisp.h"
#include "Cp932.h"
#include "ErrorBox.h"
#include "FormulaReading.h"
#include "Translate.h"
#include "Translated.h"

FormulaSpeech::FormulaSpeech(QComboBox* line, const TBunDisp* formula, TAnnouncer* announcer, const QString& help,
                             QObject* parent)
    : QObject(parent), line_(line), formula_(formula), announcer_(announcer), help_(help) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, [this] { RunHandler([this] { Settle(); }); });
  // Every change of the line: typing, a result, a choice from the list.
  connect(line_->lineEdit(), &QLineEdit::textChanged, &settle_, qOverload<>(&QTimer::start));
  line_->lineEdit()->setAccessibleDescription(line_->accessibleDescription());
  Settle();
}

QString FormulaSpeech::Description(const std::string& formulaText, const QString& help) {
  const std::string reading = FormulaReading(formulaText, ReadingLanguageNamed(i18n::Language()));
  if (reading.empty()) return help;
  return Tr(u"数式"_qs) + u' ' + FromCp932(reading);
}

void FormulaSpeech::Settle() {
  const QString description = Description(formula_->Text(), help_);
  if (description == line_->accessibleDescription()) return;
  // Both carry it: a screen reader is on the combo box when the focus comes
  // to the line, and on the edit line inside once the caret moves.
  for (QWidget* widget : {static_cast<QWidget*>(line_), static_cast<QWidget*>(line_->lineEdit())}) {
    widget->setAccessibleDescription(description);
  }
  if (description != help_) announcer_->Announce(description);
}
