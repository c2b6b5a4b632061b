// The bare Qt window that startup_bench compares the calculator with: a
// program on Qt Widgets alone that shows an editable combo box and a label,
// the kind of widgets the calculator's window holds, and runs until it is
// ended.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(417, 145);
  auto* line = new QComboBox(&window);
  line->setEditable(true);
  line->setGeometry(6, 6, 405, 24);
  auto* label = new QLabel(QStringLiteral("A bare window"), &window);
  label->setGeometry(6, 100, 200, 16);
  window.show();
  return QApplication::exec();
}
