// The calculator's main window: one edit line with a drop-down history, the
// typeset formula beneath it, four buttons, two labels and a pop-up menu.
// Enter evaluates the line exactly and replaces it with the reduced fraction;
// two buttons turn the last result into its decimal expansion or a mixed
// number. The window places its own controls (no Qt layouts): see OnResize.
//
// Every text that meets a control is converted between the system's CP932
// bytes and Qt's Unicode here, at the edge; the rest of the program sees CP932
// only. Every handler runs through RunHandler (platform/ErrorBox.h), so no
// exception reaches Qt: a failure is shown in the error box and the window
// carries on.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "WindowBounds.h"
#include "lrat.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class TBunDisp;
class TDdeServerConv;
class TDdeServerItem;

class Tfquotio : public QWidget {
 public:
  // settingsFile: where the window keeps its bounds (section FORM); by
  // default the settings file beside the program. Builds the controls at
  // their designed places, then runs OnCreate.
  explicit Tfquotio(const QString& settingsFile = DefaultSettingsFile());
  // Runs OnDestroy (saves the settings).
  ~Tfquotio() override;

  Tfquotio(const Tfquotio&) = delete;
  Tfquotio& operator=(const Tfquotio&) = delete;

  static QString DefaultSettingsFile();

  // The controls, by the names the handlers use. The window owns them all.
  QComboBox* hist = nullptr;  // the edit line; its drop-down list is the history
  QPushButton* ac = nullptr;
  QPushButton* fraction = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* HelpButton = nullptr;
  QPushButton* taibun = nullptr;
  QMenu* PopupMenu = nullptr;  // opened with the right mouse button on hist
  QAction* KT1 = nullptr;      // 切り取り(&T), Ctrl+X
  QAction* KC1 = nullptr;      // コピー(&C), Ctrl+C
  QAction* KP1 = nullptr;      // 貼り付け(&P), Ctrl+V
  QAction* K1 = nullptr;       // 計算, Ctrl+E

  // True when the last Enter evaluation failed; set only by keisan.
  bool errorFlag = false;
  // The result of the last successful Enter evaluation; 0 at creation and
  // after AC. A failed evaluation leaves it as it was.
  TLoRational value{0, 1};
  // True from creation until the window is first shown.
  bool firstShow = true;
  // The formula beneath the edit line; a child of the window.
  TBunDisp* disp = nullptr;
  // The evaluation service (the DDE conversation "DDE" with its item "QTIO"),
  // served on the bus when the program's server instance is on. Pokes and
  // macros change only the item, never the window's own state.
  TDdeServerConv* DDE = nullptr;
  TDdeServerItem* QTIO = nullptr;

  // Handlers. Each is called through RunHandler by the event it names.
  void OnCreate();
  void OnShow();
  void OnResize();
  void OnDestroy();
  // A character typed in hist; a carriage return (Enter) evaluates the line.
  // The key is not consumed: it goes on to the edit line as usual.
  void OnKeyPress(char& key);
  void histChange();
  void acClick();
  void fractionClick();
  void taibunClick();
  void HelpButtonClick();
  void KT1Click();
  void KC1Click();
  void KP1Click();
  void eva();
  // The execute-macro handler of DDE: "calc", "frac" or "tai" as the whole
  // first line evaluates the item's text by the matching request and sets the
  // item to the result (which advises it); anything else does nothing.
  void maceval(TDdeServerConv* Sender, const std::vector<std::string>& Msg);
  // After the user's edit: a character CP932 cannot hold becomes "?" in the
  // line itself, as it does for the formula and the evaluation, so that the
  // three show the same text.
  void KeepToCp932();

  // Evaluates the edit line into value: the line's text enters the history
  // first (also when it fails to evaluate), then the line shows the reduced
  // fraction, or the failure's message with errorFlag set.
  void keisan();
  // Puts a text (CP932) at the top of the history: at most 10 entries, newest
  // first, no two equal byte for byte. A repeat moves to the top; the top
  // entry entered again changes nothing.
  void addHistory(std::string_view text);
  // The window's bounds from the settings file (WindowBounds::Restore), and
  // its layout for them.
  void loadSettings();
  // The bounds to the settings file (WindowBounds::Save). Throws Exception
  // "%s に書き込めません" when it cannot write.
  void saveSettings();
  // The batch mode over the program's command-line parameters.
  void runBatch();

  // The evaluation requests, as the pop-up menu uses them.
  std::string EvaluateToText(std::string_view expr) const;
  std::string EvaluateToFloatText(std::string_view expr) const;
  std::string EvaluateToMixedText(std::string_view expr) const;

  // The text of the edit line as CP932, and setting it from the program
  // (which, unlike every other change of the line, does not run histChange).
  std::string histText() const;
  void setHistText(std::string_view cp932);

  const QString& settingsFile() const { return SettingsFile_; }

 protected:
  // Runs OnShow before the window is shown. The first show's work is done
  // before the window system's window exists: a window manager frames and
  // places a new window by the position it is created with, and Qt takes
  // that position as the frame's corner only for a window not yet created.
  void setVisible(bool visible) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  // The edit line's own ways of taking text in (a middle-click paste, a
  // drop, an input method's commit), cut as the menu's paste is. True when
  // the event was handled.
  bool LineEntryEvent(QEvent* event);
  // The whole line with ";" appended goes to the formula.
  void RedrawFormula();
  // While one lives, the line's text is the program's to change: its changes
  // do not run histChange. Nests.
  class ProgramSetsLine {
   public:
    explicit ProgramSetsLine(Tfquotio& window);
    ~ProgramSetsLine();
    ProgramSetsLine(const ProgramSetsLine&) = delete;
    ProgramSetsLine& operator=(const ProgramSetsLine&) = delete;

   private:
    Tfquotio& window_;
  };

  const QString SettingsFile_;
  WindowBounds Bounds_;
  // How many ProgramSetsLine live.
  int ProgramSetsLine_ = 0;
  // True between the line's textEdited and the textChanged that follows it.
  bool Edited_ = false;
  // True from a change of the line that was not an edit of its own (a choice
  // from the list, text set from outside) and ran histChange, until the event
  // loop's next turn or the program's next change of the line.
  bool ChangeRanUnedited_ = false;
  // True while an event cut by LineEntryEvent goes on to the edit line.
  bool Forwarding_ = false;
};
