#include "ProgramIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <utility>

#include "AheadWork.h"

namespace {

// The pictures (built into the program: program_icon in CMake) and the
// size each is drawn at.
struct Picture {
  const char* file;
  int size;
};
constexpr std::array<Picture, 6> kPictures = {{{":/icons/quotio-16.svg", 16},
                                               {":/icons/quotio-24.svg", 24},
                                               {":/icons/quotio-32.svg", 32},
                                               {":/icons/quotio-48.svg", 48},
                                               {":/icons/quotio.svg", 64},
                                               {":/icons/quotio.svg", 128}}};
using Images = std::array<QImage, kPictures.size()>;

// Images and painters work on any thread; pixmaps only on the window's.
Images Rendered() {
  Images images;
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    QSvgRenderer renderer(QString::fromLatin1(kPictures[i].file));
    QImage image(kPictures[i].size, kPictures[i].size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    images[i] = std::move(image);
  }
  return images;
}

// The rendering started ahead; taken by the first ProgramIcon. Used from the
// window's thread only.
class AheadRendering {
 public:
  void Start() {
    work_.Start([this] {
      try {
        images_ = Rendered();
      } catch (...) {
        // Out of memory: ProgramIcon renders the pictures itself.
      }
    });
  }
  // The images rendered ahead (empty ones when none were, or when they were
  // taken before), once.
  Images Take() {
    work_.Wait();
    return std::exchange(images_, Images{});
  }

 private:
  Images images_;
  AheadWork work_;  // after the images: it ends before they go
};

AheadRendering& Ahead() {
  static AheadRendering ahead;
  return ahead;
}

}  // namespace

void StartRenderingProgramIcon() {
  Q_INIT_RESOURCE(program_icon);
  Ahead().Start();
}

QIcon ProgramIcon() {
  Q_INIT_RESOURCE(program_icon);
  Images images = Ahead().Take();
  if (images.back().isNull()) images = Rendered();
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

void InstallProgramIcon() { QApplication::setWindowIcon(ProgramIcon()); }
