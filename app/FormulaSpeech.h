// Lets a screen reader user hear the typeset formula. Once the edit line has
// been still for a moment after a change (typing has settled, a result has
// come), the line's accessible description (the combo box's and its edit
// line's) becomes the formula's spoken reading (FormulaReading), and the
// announcer says it. The description stays, so the reading is there on demand
// too: with the focus, and with a screen reader's "where am I". Before
// anything is typed the description is the line's help text.
//
// The reading is the formula's, not the line's: after a failed evaluation the
// line shows the message while the formula keeps the expression, and so does
// the reading.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QComboBox;
class TAnnouncer;
class TBunDisp;

class FormulaSpeech : public QObject {
 public:
  // Both widgets outlive this object (it is made their window's child).
  // The announcer speaks a new reading.
  FormulaSpeech(QComboBox* line, const TBunDisp* formula, TAnnouncer* announcer, const QString& help, QObject* parent);

  // How long the line stays unchanged before the reading is spoken.
  static constexpr int kSettleMilliseconds = 700;

  // The description for a formula text (CP932, as the display holds it).
  static QString Description(const std::string& formulaText, const QString& help);

 private:
  void Settle();

  QComboBox* line_;
  const TBunDisp* formula_;
  TAnnouncer* announcer_;
  const QString help_;
  QTimer settle_;
};
