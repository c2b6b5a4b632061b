#include "ProgramIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QPixmap Rendered(const QString& file, int size) {
  QSvgRenderer renderer(file);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon ProgramIcon() {
  // The pictures are built into the program (program_icon in CMake).
  Q_INIT_RESOURCE(program_icon);
  QIcon icon;
  for (const int size : {16, 24, 32, 48})
    icon.addPixmap(Rendered(QStringLiteral(":/icons/quotio-%1.svg").arg(size), size));
  for (const int size : {64, 128}) icon.addPixmap(Rendered(QStringLiteral(":/icons/quotio.svg"), size));
  return icon;
}

void InstallProgramIcon() { QApplication::setWindowIcon(ProgramIcon()); }
