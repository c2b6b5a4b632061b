#include "Form1.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <string>
#include <utility>

#include "Announcer.h"
#include "Cp932.h"
#include "DdeClient.h"
#include "DdeData.h"
#include "ErrorBox.h"
#include "ResultAnnouncement.h"
#include "Translated.h"

namespace {

// The design's resolution; every number below is in its pixels.
constexpr int kDesignDpi = 120;

struct Bounds {
  int left, top, width, height;
};

// The frame's place, and the client area inside the design's outer bounds of
// 231 x 242: the controls with the design's 16-pixel margin around them. The
// window manager adds its own frame and caption around the client area.
constexpr Bounds kWindow{273, 124, 225, 215};
// The form's font: "ＭＳ Ｐゴシック" (IPAPGothic stands in), 15 pixels high.
constexpr int kFontPixels = 15;

constexpr Bounds kEdit1{16, 16, 193, 23};
constexpr Bounds kLabel1{16, 56, 81, 17};
constexpr Bounds kBtCalc{104, 48, 105, 25};
constexpr Bounds kBtpoke{104, 80, 105, 25};
constexpr Bounds kBttai{104, 112, 105, 25};
constexpr Bounds kBtfrac{104, 144, 105, 25};
constexpr Bounds kEdit2{16, 176, 193, 23};
constexpr Bounds kEdService{16, 80, 73, 23};
constexpr Bounds kEdTopic{16, 112, 73, 23};
constexpr Bounds kEdItem{16, 144, 73, 23};

// A design length at the screen's resolution, rounded to the nearest pixel
// (halves away from zero).
int Scaled(int design, int dpi) {
  const long long product = static_cast<long long>(design) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : (product - half) / kDesignDpi);
}

QRect ScaledRect(const Bounds& b, int dpi) {
  return QRect(Scaled(b.left, dpi), Scaled(b.top, dpi), Scaled(b.width, dpi), Scaled(b.height, dpi));
}

// A program path as a command line that starts exactly that file: the layer
// splits command lines at blanks, so a path with a blank or a quote is put in
// double quotes (a quote inside written as three).
QString CommandLineForProgram(const QString& path) {
  if (!path.contains(u' ') && !path.contains(u'"') && !path.contains(u'\t')) return path;
  QString quoted = path;
  quoted.replace(u"\""_qs, u"\"\"\""_qs);
  return u'"' + quoted + u'"';
}

// After the user's edit of `edit`: a character CP932 cannot hold becomes "?"
// in the box itself, as it would in the poke, so that what is written is what
// the box shows.
void KeepToCp932(QLineEdit* edit) {
  const QString text = edit->text();
  const QString held = FromCp932(ToCp932(text));
  if (held == text) return;
  const auto cursor = FromCp932(ToCp932(text.left(edit->cursorPosition()))).size();
  edit->setText(held);
  edit->setCursorPosition(static_cast<int>(cursor));
}

// Sets an edit box's text from the program. The box shows the text from its
// start, as a long result would be read, with the cursor there.
void SetText(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

}  // namespace

TForm1::TForm1(const QString& programFile) : programFile_(programFile) {
  CreateControls();
  RunHandler([this] { OnCreate(); });
}

TForm1::~TForm1() {
  // The item first: it ends its advise loop in the still open conversation.
  delete DdeClientItem1;
  delete DdeClientConv1;
}

void TForm1::CreateControls() {
  setObjectName(u"Form1"_qs);
  setWindowTitle(u"Form1"_qs);
  const int dpi = logicalDpiY();

  QFont font(u"ＭＳ Ｐゴシック"_qs);
  font.setPixelSize(Scaled(kFontPixels, dpi));
  setFont(font);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
  setPalette(windowPalette);
  setAutoFillBackground(true);
  const QRect window = ScaledRect(kWindow, dpi);
  move(window.topLeft());
  resize(window.size());

  const auto edit = [this, dpi](const char* name, const Bounds& bounds) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(ScaledRect(bounds, dpi));
    return e;
  };
  const auto button = [this, dpi](const char* name, const QString& caption, const Bounds& bounds) {
    auto* b = new QPushButton(caption, this);
    // Enter presses the focused button, as Space does (in a window that is
    // not a dialog Qt leaves Enter to Space alone).
    b->setAutoDefault(true);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ScaledRect(bounds, dpi));
    return b;
  };
  // Created in the tab order.
  Edit1 = edit("Edit1", kEdit1);
  BtCalc = button("BtCalc", Tr(u"計算"_qs), kBtCalc);
  Btpoke = button("Btpoke", Tr(u"書込み"_qs), kBtpoke);
  Bttai = button("Bttai", Tr(u"帯分数風"_qs), kBttai);
  Btfrac = button("Btfrac", Tr(u"小数"_qs), kBtfrac);
  Edit2 = edit("Edit2", kEdit2);
  EdService = edit("EdService", kEdService);
  EdTopic = edit("EdTopic", kEdTopic);
  EdItem = edit("EdItem", kEdItem);
  // The line takes any length (an edit box stops at 32 767 characters by
  // default, silently): a text over the service's bound is refused when it
  // is written, never cut.
  Edit1->setMaxLength(std::numeric_limits<int>::max());
  Label1 = new QLabel(this);
  Label1->setObjectName(u"Label1"_qs);
  Label1->setGeometry(ScaledRect(kLabel1, dpi));
  // Names for assistive technology, in the window's language (the edit
  // boxes have no captions; the status label reads as its text).
  Edit1->setAccessibleName(Tr(u"式と結果"_qs));
  BtCalc->setAccessibleName(Tr(u"計算 (calc を実行)"_qs));
  Btpoke->setAccessibleName(Tr(u"書込み (式を項目へ)"_qs));
  Bttai->setAccessibleName(Tr(u"帯分数風 (tai を実行)"_qs));
  Btfrac->setAccessibleName(Tr(u"小数 (frac を実行)"_qs));
  Edit2->setAccessibleName(Tr(u"サーバーを起動するコマンド"_qs));
  EdService->setAccessibleName(Tr(u"サービス名"_qs));
  EdTopic->setAccessibleName(Tr(u"トピック名"_qs));
  EdItem->setAccessibleName(Tr(u"項目名"_qs));
  Label1->setAccessibleDescription(Tr(u"接続の状態"_qs));
  setTabOrder(Edit1, BtCalc);
  setTabOrder(BtCalc, Btpoke);
  setTabOrder(Btpoke, Bttai);
  setTabOrder(Bttai, Btfrac);
  setTabOrder(Btfrac, Edit2);
  setTabOrder(Edit2, EdService);
  setTabOrder(EdService, EdTopic);
  setTabOrder(EdTopic, EdItem);

  Announcer_ = new TAnnouncer(this);

  DdeClientConv1 = new TDdeClientConv(this);
  DdeClientItem1 = new TDdeClientItem(DdeClientConv1, this);

  connect(BtCalc, &QPushButton::clicked, this, [this] { RunHandler([this] { BtCalcClick(); }); });
  connect(Btpoke, &QPushButton::clicked, this, [this] { RunHandler([this] { BtpokeClick(); }); });
  connect(Bttai, &QPushButton::clicked, this, [this] { RunHandler([this] { BttaiClick(); }); });
  connect(Btfrac, &QPushButton::clicked, this, [this] { RunHandler([this] { BtfracClick(); }); });
  // Every change: typing, pasting, and text a screen reader or another
  // assistive tool sets through the accessibility interface (the program's
  // own texts are CP932 already).
  connect(Edit1, &QLineEdit::textChanged, this, [this] { RunHandler([this] { KeepToCp932(Edit1); }); });
  // Enter in the expression's box writes it, as 書込み does: the window's
  // default action from the keyboard.
  connect(Edit1, &QLineEdit::returnPressed, Btpoke, &QPushButton::click);
  connect(DdeClientItem1, &TDdeClientItem::changed, this, [this] { RunHandler([this] { change(); }); });
}

void TForm1::OnCreate() {
  connected = false;
  SetText(EdService, u"QUOTIO"_qs);
  SetText(EdTopic, u"DDE"_qs);
  SetText(EdItem, u"QTIO"_qs);
  findExeDir();
  DdeClientConv1->setServiceApplication(CommandLineForProgram(exeDir + u"quotio"_qs));
  SetText(Edit2, DdeClientConv1->ServiceApplication());
  connectServer();
}

void TForm1::connectServer() {
  if (Edit2->text() != DdeClientConv1->ServiceApplication()) DdeClientConv1->setServiceApplication(Edit2->text());
  connected = DdeClientConv1->setNames(ToCp932(EdService->text()), ToCp932(EdTopic->text()));
  if (connected) {
    SetText(EdService, FromCp932(DdeClientConv1->DdeService()));
    SetText(EdTopic, FromCp932(DdeClientConv1->DdeTopic()));
    connected = DdeClientConv1->openConversation();
  }
  if (connected) {
    DdeClientItem1->setDdeItem(ToCp932(EdItem->text()));
    SetText(EdItem, FromCp932(DdeClientItem1->DdeItem()));
    ShowStatus(u"connected"_qs);
  } else {
    ShowStatus(u"not connected"_qs);
  }
}

void TForm1::findExeDir() { exeDir = programFile_.left(programFile_.lastIndexOf(u'/') + 1); }

void TForm1::BtCalcClick() { Execute("calc"); }

void TForm1::BtpokeClick() {
  // What the user typed is what gets written: connecting shows the item's
  // current value in Edit1 before the poke.
  const std::string typed = ToCp932(Edit1->text());
  if (typed.size() + 1 > kMaxTransactionBytes) {  // with its terminating zero
    SetText(Edit1, u"TOO LONG"_qs);
    return;
  }
  if (!connected) connectServer();
  if (connected) {
    DdeClientConv1->pokeText(DdeClientItem1->DdeItem(), typed);
  } else {
    SetText(Edit1, u"CONNECT ERROR"_qs);
  }
}

void TForm1::BttaiClick() { Execute("tai"); }

void TForm1::BtfracClick() { Execute("frac"); }

void TForm1::change() {
  SetText(Edit1, FromCp932(DdeClientItem1->Text()));
  if (std::exchange(MacroRan_, false)) Announcer_->Announce(ResultAnnouncement(Edit1->text()));
}

void TForm1::ShowStatus(const QString& text) {
  // The designed label is about as wide as "not connected" in the design's
  // font; the stand-in font draws it wider. Rather than cut it or run under the
  // buttons, the text is condensed (down to 70 % of its width) to fit.
  constexpr int kNarrowest = 70;
  QFont condensed = font();
  int stretch = 100;
  condensed.setStretch(stretch);
  while (stretch > kNarrowest && QFontMetrics(condensed).horizontalAdvance(text) > Label1->width()) {
    condensed.setStretch(--stretch);
  }
  Label1->setFont(condensed);
  Label1->setText(text);
}

void TForm1::Execute(const char* macro) {
  if (!connected) {
    SetText(Edit1, u"NOT CONNECTED"_qs);
    return;
  }
  if (DdeClientConv1->runMacro(macro, false)) {
    MacroRan_ = true;
  } else {
    SetText(Edit1, u"ERROR"_qs);
  }
}
