#include "Quotiol.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "Announcer.h"
#include "Batch.h"
#include "BunDisp.h"
#include "Clipboard.h"
#include "CommandLine.h"
#include "Cp932.h"
#include "Cp932Text.h"
#include "DdeMacro.h"
#include "DdeServer.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "FormulaSpeech.h"
#include "Help.h"
#include "KeyboardMenu.h"
#include "LineAccessible.h"
#include "Messages.h"
#include "Settings.h"
#include "TerminationSignals.h"
#include "Translated.h"
#include "WindowBounds.h"
#include "requests.h"

namespace {

// The window's bounds as designed, before the settings file speaks: the frame
// at (268, 478), a client area 417 wide (an outer width of 425 with the 4-pixel
// sizeable frame the design was measured with). The height follows the layout.
constexpr int kDesignLeft = 268, kDesignTop = 478, kDesignClientWidth = 417, kDesignClientHeight = 196;
// The sizeable frame on each side, which the layout counts into the outer
// width. The window manager's own frame is not known before the window is
// mapped and differs between desktops, so the layout does not depend on it.
constexpr int kFrameWidth = 4;

// The longest paste, in CP932 bytes.
constexpr std::size_t kPasteLimit = 999;

// A designed face at a size in pixels, asked for by the family that stands
// in for it here.
QFont PixelFont(const QString& face, int pixels) {
  QFont font(InstalledFamily(face));
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

Tfquotio::Tfquotio(const QString& settingsFile) : SettingsFile_(settingsFile), Bounds_(*this, settingsFile) {
  CreateControls();
  RunHandler([this] { OnCreate(); });
}

Tfquotio::~Tfquotio() {
  RunHandler([this] { OnDestroy(); });
}

QString Tfquotio::DefaultSettingsFile() { return DefaultSettingsFileName(); }

void Tfquotio::CreateControls() {
  setWindowTitle(TrMessage(msg::kAppTitle));
  setFont(PixelFont(u"ＭＳ ゴシック"_qs, 14));
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
  setPalette(windowPalette);
  setAutoFillBackground(true);
  move(kDesignLeft, kDesignTop);
  resize(kDesignClientWidth, kDesignClientHeight);
  // Narrower, the settings would not be kept (BoundsCanBeShown).
  setMinimumWidth(kMinimumWindowWidth);

  hist = new QComboBox(this);
  hist->setEditable(true);
  // The history is the program's own (addHistory): the combo box neither adds
  // entered texts, nor drops repeats, nor completes what is typed.
  hist->setInsertPolicy(QComboBox::NoInsert);
  hist->setDuplicatesEnabled(true);
  hist->setCompleter(nullptr);
  // At least as tall as the design, taller if the font needs it; the layout
  // follows the height the line really has.
  hist->setGeometry(6, 6, 306, std::max(22, hist->sizeHint().height()));

  const auto button = [this](const QString& caption, int left, int top, int width) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(left, top, width, 20);
    // Enter presses the focused button, as Space does (in a window that is
    // not a dialog Qt leaves Enter to Space alone).
    b->setAutoDefault(true);
    return b;
  };
  ac = button(u"AC"_qs, 6, 93, 45);
  fraction = button(Tr(u"小数化"_qs), 56, 93, 57);
  HelpButton = button(u"Help"_qs, 6, 118, 45);
  taibun = button(Tr(u"帯分数"_qs), 56, 118, 57);

  const QFont labelFont = PixelFont(u"ＭＳ 明朝"_qs, 13);
  const auto label = [this, &labelFont](const QString& caption, int left, int top, int width) {
    auto* l = new QLabel(caption, this);
    l->setFont(labelFont);
    QPalette black = l->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(black);
    // Labels size themselves to their text: never smaller than designed, and
    // wide and tall enough for what the substitute font needs.
    l->setGeometry(left, top, std::max(width, l->sizeHint().width()), std::max(13, l->sizeHint().height()));
    return l;
  };
  Label1 = label(Tr(u"クオティオ Version 2.0"_qs), 118, 100, 123);
  Label2 = label(Tr(u"分数のままで正確に計算します"_qs), 118, 118, 196);

  // Names for assistive technology, in the window's language: the buttons'
  // captions alone do not say what they do.
  hist->setAccessibleName(Tr(u"式"_qs));
  hist->setAccessibleDescription(Tr(u"式を入力して Enter で計算します。一覧は入力の履歴です"_qs));
  // The combo box keeps its name whatever it holds, its text as its value
  // (Qt would name it by its text on Linux); the edit line inside, which a
  // screen reader is on once the caret moves, carries the name as well.
  InstallLineAccessible(hist);
  hist->lineEdit()->setAccessibleName(Tr(u"式"_qs));
  ac->setAccessibleName(Tr(u"全消去"_qs));
  fraction->setAccessibleName(Tr(u"小数に直す"_qs));
  HelpButton->setAccessibleName(Tr(u"ヘルプ"_qs));
  taibun->setAccessibleName(Tr(u"帯分数に直す"_qs));

  setTabOrder(hist, ac);
  setTabOrder(ac, fraction);
  setTabOrder(fraction, HelpButton);
  setTabOrder(HelpButton, taibun);

  PopupMenu = new QMenu(this);
  const auto item = [this](const QString& caption, QKeyCombination shortcut) {
    QAction* action = PopupMenu->addAction(caption);
    action->setShortcut(shortcut);
    // The shortcuts work while the edit line has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    hist->addAction(action);
    return action;
  };
  KT1 = item(Tr(u"切り取り(&T)"_qs), Qt::CTRL | Qt::Key_X);
  KC1 = item(Tr(u"コピー(&C)"_qs), Qt::CTRL | Qt::Key_C);
  KP1 = item(Tr(u"貼り付け(&P)"_qs), Qt::CTRL | Qt::Key_V);
  K1 = item(Tr(u"計算"_qs), Qt::CTRL | Qt::Key_E);

  // The right mouse button anywhere on hist opens PopupMenu; the edit line
  // hands the request to the combo box instead of showing its own menu.
  QLineEdit* line = hist->lineEdit();
  line->setContextMenuPolicy(Qt::NoContextMenu);
  hist->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(hist, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(hist->mapToGlobal(at)); });
  // Keys reach the combo box, which has the focus and hands them on to its
  // edit line by a direct call; so Enter and the shortcuts are caught here.
  hist->installEventFilter(this);

  // Every change of the line's text runs histChange, as an edit control's
  // change event does, except the program's own (ProgramSetsLine): the user's
  // edits (typing, cut, paste, drop, undo, an input method), a choice from the
  // list, and text set from outside, by a screen reader or another assistive
  // tool through the accessibility interface, which sets the whole line.
  // textEdited comes just before textChanged for the line's own edits only.
  connect(line, &QLineEdit::textEdited, this, [this] { Edited_ = true; });
  connect(line, &QLineEdit::textChanged, this, [this] {
    const bool edited = std::exchange(Edited_, false);
    if (ProgramSetsLine_ > 0) return;
    RunHandler([this] {
      KeepToCp932();
      histChange();
    });
    // A choice from the list sets the line's text (not an edit) and then
    // reports itself as activated, in the same turn of the event loop.
    ChangeRanUnedited_ = !edited;
    if (ChangeRanUnedited_) QTimer::singleShot(0, this, [this] { ChangeRanUnedited_ = false; });
  });
  // Middle-click pastes and drops go through the same cut as the menu's paste.
  line->installEventFilter(this);
  // A choice from the list runs histChange also when the entry equals the
  // line's text (nothing changed), but not twice when the choice changed it.
  connect(hist, &QComboBox::activated, this, [this] {
    if (std::exchange(ChangeRanUnedited_, false)) return;
    RunHandler([this] { histChange(); });
  });

  const auto bind = [this](auto* sender, auto signal, void (Tfquotio::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  bind(ac, &QPushButton::clicked, &Tfquotio::acClick);
  bind(fraction, &QPushButton::clicked, &Tfquotio::fractionClick);
  bind(taibun, &QPushButton::clicked, &Tfquotio::taibunClick);
  bind(HelpButton, &QPushButton::clicked, &Tfquotio::HelpButtonClick);
  // F1 anywhere in the window opens the help as the Help button does.
  bind(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, &Tfquotio::HelpButtonClick);
  bind(KT1, &QAction::triggered, &Tfquotio::KT1Click);
  bind(KC1, &QAction::triggered, &Tfquotio::KC1Click);
  bind(KP1, &QAction::triggered, &Tfquotio::KP1Click);
  bind(K1, &QAction::triggered, &Tfquotio::eva);

  DDE = new TDdeServerConv("DDE", this);
  QTIO = new TDdeServerItem("QTIO", DDE, this);
  DDE->OnExecuteMacro = [this](TDdeServerConv* sender, const std::vector<std::string>& macro) {
    maceval(sender, macro);
  };
}

void Tfquotio::OnCreate() {
  errorFlag = false;
  value.Clear();
  firstShow = true;
  disp = new TBunDisp(this);
  disp->setGeometry(hist->x(), hist->y() + hist->height() + 10, hist->width(), disp->height());
  disp->Display("");
  // The formula's reading becomes the line's description as typing settles.
  new FormulaSpeech(hist, disp, new TAnnouncer(this), hist->accessibleDescription(), this);
}

void Tfquotio::OnShow() {
  if (!firstShow) return;
  firstShow = false;
  loadSettings();
  if (!CommandLineParameters().empty()) runBatch();
}

void Tfquotio::OnResize() {
  const int W = width() + 2 * kFrameWidth;  // the outer width
  const int L = hist->x();
  const int h = hist->height();
  const int a = h / 2;
  hist->resize(W - 3 * L, h);
  disp->resize(hist->width(), disp->height());
  disp->move(disp->x(), hist->y() + h + a);
  ac->move(ac->x(), disp->y() + disp->height() + a);
  fraction->move(fraction->x(), ac->y());
  Label1->move(Label1->x(), ac->y() + ac->height() - Label1->height());
  HelpButton->move(HelpButton->x(), ac->y() + ac->height() + a);
  taibun->move(taibun->x(), HelpButton->y());
  Label2->move(Label2->x(), taibun->y());
  // The height is the layout's alone: the window can be widened or narrowed,
  // but not made taller or shorter.
  setFixedHeight(taibun->y() + taibun->height() + a / 2);
  RedrawFormula();
}

void Tfquotio::OnDestroy() {
  // Keeps the window's place for the next start.
  saveSettings();
}

void Tfquotio::OnKeyPress(char& key) {
  if (key == '\r') keisan();
}

void Tfquotio::histChange() { RedrawFormula(); }

void Tfquotio::acClick() {
  if (histText() == "DDE") QTIO->CopyToClipboard();  // the link to the service's item
  setHistText("0");
  RedrawFormula();
  value.Clear();
  hist->setFocus();
}

void Tfquotio::fractionClick() {
  if (!errorFlag) {
    setHistText(value.ToDecimalText());
    RedrawFormula();
  }
  hist->setFocus();
}

void Tfquotio::taibunClick() {
  if (!errorFlag) {
    setHistText(value.ToMixedText());
    RedrawFormula();
  }
  hist->setFocus();
}

void Tfquotio::HelpButtonClick() { ShowHelpContents(); }

void Tfquotio::KT1Click() {
  QLineEdit* line = hist->lineEdit();
  PutClipboardText(ToCp932(line->selectedText()));
  line->insert(QString());
}

void Tfquotio::KC1Click() { PutClipboardText(ToCp932(hist->lineEdit()->selectedText())); }

void Tfquotio::KP1Click() {
  // Read before anything changes: the line is left alone when the clipboard fails.
  const std::string text = EnteredText(GetClipboardText(kPasteLimit), kPasteLimit);
  hist->lineEdit()->insert(FromCp932(text));
}

void Tfquotio::KeepToCp932() {
  QLineEdit* line = hist->lineEdit();
  const QString text = line->text();
  const QString held = FromCp932(ToCp932(text));
  if (held == text) return;
  const auto cursor = FromCp932(ToCp932(text.left(line->cursorPosition()))).size();
  const ProgramSetsLine setting(*this);
  line->setText(held);
  line->setCursorPosition(static_cast<int>(cursor));
}

void Tfquotio::eva() {
  QLineEdit* line = hist->lineEdit();
  if (!line->hasSelectedText()) return;
  // insert() replaces the selection as the user's edit would, so histChange
  // redraws the formula.
  line->insert(TrMessage(EvaluateToText(ToCp932(line->selectedText()))));
}

void Tfquotio::keisan() {
  const std::string text = histText();
  addHistory(text);
  std::string message;
  if (EvaluateToValue(text, value, message)) {
    errorFlag = false;
    setHistText(value.ToText());
    RedrawFormula();
  } else {
    // The formula keeps the picture of the expression as it was typed.
    errorFlag = true;
    setHistText(TrMessageCp932(message));
  }
}

void Tfquotio::addHistory(std::string_view text) {
  // The combo box may move its current entry, and with it the line's text.
  const ProgramSetsLine setting(*this);
  for (int i = hist->count() - 1; i >= 0; --i) {
    if (ToCp932(hist->itemText(i)) != text) continue;
    if (i == 0) return;
    hist->removeItem(i);
    break;
  }
  if (hist->count() >= 10) hist->removeItem(9);
  hist->insertItem(0, FromCp932(text));
}

void Tfquotio::loadSettings() {
  // The layout at once (resizing a hidden window runs it only at its show):
  // the window is then created with its final height.
  Bounds_.Restore([this] { OnResize(); });
  Bounds_.FitFrameOnce();
}

void Tfquotio::saveSettings() { Bounds_.Save(); }

// A termination signal ends the batch at once; the program block then ends
// the program.
void Tfquotio::runBatch() { RunBatch(CommandLineParameters(), CommandLineBatchText(), TerminationSignalFlag()); }

void Tfquotio::maceval(TDdeServerConv*, const std::vector<std::string>& Msg) {
  if (std::optional<std::string> text = MacroResult(Msg, QTIO->Text())) QTIO->SetText(*text);
}

std::string Tfquotio::EvaluateToText(std::string_view expr) const { return ::EvaluateToText(expr); }
std::string Tfquotio::EvaluateToFloatText(std::string_view expr) const { return ::EvaluateToFloatText(expr); }
std::string Tfquotio::EvaluateToMixedText(std::string_view expr) const { return ::EvaluateToMixedText(expr); }

std::string Tfquotio::histText() const { return ToCp932(hist->currentText()); }

void Tfquotio::setHistText(std::string_view cp932) {
  const ProgramSetsLine setting(*this);
  hist->setEditText(FromCp932(cp932));
}

Tfquotio::ProgramSetsLine::ProgramSetsLine(Tfquotio& window) : window_(window) {
  ++window_.ProgramSetsLine_;
  window_.ChangeRanUnedited_ = false;
}

Tfquotio::ProgramSetsLine::~ProgramSetsLine() { --window_.ProgramSetsLine_; }

void Tfquotio::RedrawFormula() { disp->Display(histText() + ";"); }

void Tfquotio::setVisible(bool visible) {
  if (visible && !isVisible()) RunHandler([this] { OnShow(); });
  QWidget::setVisible(visible);
}

void Tfquotio::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RunHandler([this] { OnResize(); });
  Bounds_.FitFrameOnce();
}

void Tfquotio::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Bounds_.FitFrameOnce();
}

void Tfquotio::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Bounds_.FitFrameOnce();
}

bool Tfquotio::eventFilter(QObject* watched, QEvent* event) {
  // Input method events come to the combo box, which has the focus, and go
  // on to its edit line by a direct call.
  if (watched == hist->lineEdit() || (watched == hist && event->type() == QEvent::InputMethod)) {
    bool handled = false;
    RunHandler([&] { handled = LineEntryEvent(event); });
    if (handled) return true;
  }
  if (watched == hist && AsksForMenuFromKeyboard(*event)) {
    QLineEdit* line = hist->lineEdit();
    PopUpFromKeyboard(PopupMenu, line, line->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
    return true;
  }
  if (watched == hist) {
    if (event->type() == QEvent::ShortcutOverride) {
      // The edit line would take Ctrl+X, C and V for itself; leaving the
      // override unaccepted lets the pop-up menu's shortcuts have them.
      const auto* key = static_cast<QKeyEvent*>(event);
      const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
      for (const QAction* action : {KT1, KC1, KP1, K1}) {
        if (action->shortcut() == pressed) {
          event->ignore();
          return true;
        }
      }
    } else if (event->type() == QEvent::KeyPress) {
      const auto* pressed = static_cast<QKeyEvent*>(event);
      const int code = pressed->key();
      if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        char key = '\r';
        RunHandler([this, &key] { OnKeyPress(key); });
      }
      // Up or Down while the line shows something other than the entry the
      // list stands at (a result after Enter, a typed text): the newest entry
      // comes first, as in a shell's history.
      const bool plain = (pressed->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
      if ((code == Qt::Key_Up || code == Qt::Key_Down) && plain && hist->count() > 0 &&
          (hist->currentIndex() < 0 || hist->currentText() != hist->itemText(hist->currentIndex()))) {
        {
          const ProgramSetsLine setting(*this);
          hist->setCurrentIndex(0);
          hist->setEditText(hist->itemText(0));
        }
        RunHandler([this] { histChange(); });
        return true;
      }
      // The platform's other clipboard keys (Shift+Insert, Ctrl+Insert,
      // Shift+Delete) do what the menu's items do, so that every paste from
      // the keyboard is cut at the same limit.
      const std::pair<QKeySequence::StandardKey, QAction*> clipboardKeys[] = {
          {QKeySequence::Cut, KT1}, {QKeySequence::Copy, KC1}, {QKeySequence::Paste, KP1}};
      for (const auto& [standard, action] : clipboardKeys) {
        if (pressed->matches(standard)) {
          action->trigger();
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool Tfquotio::LineEntryEvent(QEvent* event) {
  QLineEdit* line = hist->lineEdit();
  if (line->isReadOnly()) return false;
  if (event->type() == QEvent::MouseButtonRelease) {
    // The X11 primary selection, pasted where the middle button was pressed
    // (the press has already put the cursor there).
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
        !line->rect().contains(mouse->position().toPoint()))
      return false;
    line->deselect();
    line->insert(FromCp932(EnteredText(GetClipboardText(kPasteLimit, ClipboardMode::Selection), kPasteLimit)));
    return true;
  }
  if (Forwarding_) return false;
  if (event->type() == QEvent::InputMethod) {
    // An input method's committed text (a long conversion, a pasting input
    // tool) takes the same cut; the text being composed is left alone.
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString cut = FromCp932(EnteredText(ToCp932(input->commitString()), kPasteLimit));
    if (cut == input->commitString()) return false;
    QInputMethodEvent forwarded(input->preeditString(), input->attributes());
    forwarded.setCommitString(cut, input->replacementStart(), input->replacementLength());
    Forwarding_ = true;
    QCoreApplication::sendEvent(line, &forwarded);
    Forwarding_ = false;
    return true;
  }
  if (event->type() == QEvent::Drop) {
    // The line edit's own drop (the position, a move within the line) with
    // the text cut as a paste is.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasText()) return false;
    QMimeData cut;
    cut.setText(FromCp932(EnteredText(ToCp932(drop->mimeData()->text()), kPasteLimit)));
    QDropEvent forwarded(drop->position(), drop->possibleActions(), &cut, drop->buttons(), drop->modifiers());
    forwarded.setDropAction(drop->dropAction());
    Forwarding_ = true;
    QCoreApplication::sendEvent(line, &forwarded);
    Forwarding_ = false;
    drop->setDropAction(forwarded.dropAction());
    drop->setAccepted(forwarded.isAccepted());
    return true;
  }
  return false;
}
