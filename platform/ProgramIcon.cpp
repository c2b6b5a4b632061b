#include "ProgramIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <system_error>
#include <thread>
#include <utility>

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

// The rendering started ahead, on a thread of its own; taken by the first
// ProgramIcon. Used from the window's thread only.
class AheadRendering {
 public:
  ~AheadRendering() { Take(); }
  void Start() {
    if (thread_.joinable()) return;
    try {
      thread_ = std::thread([this] {
        try {
          images_ = Rendered();
        } catch (...) {
          // Out of memory: ProgramIcon renders the pictures itself.
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: ProgramIcon renders them itself.
    }
  }
  // The images rendered ahead (empty ones when none were), once.
  Images Take() {
    if (thread_.joinable()) thread_.join();
    return std::exchange(images_, Images{});
  }

 private:
  std::thread thread_;
  Images images_;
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
