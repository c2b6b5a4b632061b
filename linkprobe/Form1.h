// linkprobe's one window: a client of quotio's evaluation service with which
// the service is tried by hand. It connects to the service (starting quotio
// from its own directory when no server answers), writes Edit1's text into the
// service's item, executes the macros calc, tai and frac, and shows the item's
// value in Edit1 whenever it changes.
//
// The controls are placed at the pixel positions of a design made at 120 dots
// per inch, scaled to the screen's resolution (four fifths at 96). Names
// travel to the service as CP932 bytes; texts are converted at the controls.
// Every handler runs inside the default handler (ErrorBox.h), so no
// exception reaches Qt.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TAnnouncer;
class TDdeClientConv;
class TDdeClientItem;

class TForm1 : public QWidget {
 public:
  // programFile: linkprobe's program file, whose directory holds the quotio
  // to start. Builds the controls, scales them to the screen, then runs
  // OnCreate, which connects (and may wait about 2 s for a server that does
  // not answer, or for a started one).
  explicit TForm1(const QString& programFile = QCoreApplication::applicationFilePath());
  ~TForm1() override;

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The members, by the names the handlers use. The window owns them all.
  // The expression to write, and the item's value as received; of any length.
  // A character CP932 cannot hold shows as "?" as soon as it is typed, since
  // that is what the poke would write.
  QLineEdit* Edit1 = nullptr;
  TDdeClientConv* DdeClientConv1 = nullptr;  // connects only when told to
  TDdeClientItem* DdeClientItem1 = nullptr;  // bound to DdeClientConv1; its change calls change
  QPushButton* BtCalc = nullptr;             // 計算: execute calc
  QPushButton* Btpoke = nullptr;             // 書込み: write Edit1 into the item
  QPushButton* Bttai = nullptr;              // 帯分数風: execute tai
  QPushButton* Btfrac = nullptr;             // 小数: execute frac
  QLineEdit* Edit2 = nullptr;                // the command line that starts the server when none answers
  QLineEdit* EdService = nullptr;
  QLineEdit* EdTopic = nullptr;
  QLineEdit* EdItem = nullptr;
  QLabel* Label1 = nullptr;  // "connected" or "not connected"
  // The result of the last connection attempt; changed only by connectServer.
  // A conversation the server ends later leaves it true: the buttons then fail
  // as their transactions fail.
  bool connected = false;
  // The directory of linkprobe's program file, with its trailing "/".
  QString exeDir;

  // Handlers and methods, in the order the window runs them.
  void OnCreate();
  // (Re)connects with the names in the edit boxes and shows the outcome.
  void connectServer();
  void findExeDir();
  void BtCalcClick();
  // Writes Edit1 into the item; a text over the service's bound
  // (kMaxTransactionBytes with its zero) is not sent: Edit1 shows "TOO LONG".
  void BtpokeClick();
  void BttaiClick();
  void BtfracClick();
  void change();

 private:
  void CreateControls();
  // Shows the connection status in Label1, condensed if it is wider than the
  // label.
  void ShowStatus(const QString& text);
  // Executes a macro in the open conversation; "NOT CONNECTED" or "ERROR" in
  // Edit1 when that is not possible. The result arrives later through change.
  void Execute(const char* macro);

  const QString programFile_;
  // True from a macro sent until the item's next change, whose value is
  // then announced (ResultAnnouncement.h) by Announcer_.
  bool MacroRan_ = false;
  TAnnouncer* Announcer_ = nullptr;
};
