// The icon's small sizes, rendered at the size each is drawn for, as a panel
// or a menu shows them: the one, the bar and the three are solid white on
// whole pixels, in three bands of rows apart from each other.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <string>
#include <vector>

namespace {

const QString kIcons = QStringLiteral(QUOTIO_SOURCE_DIR "/platform/icons/");

QImage Render(const QString& file, int size) {
  QSvgRenderer renderer(file);
  EXPECT_TRUE(renderer.isValid()) << file.toStdString();
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// The key's blue is dark (red at most 0x4a); the glyphs are pure white.
// Anything between is white smeared over the key.
bool IsWhite(QRgb p) { return p == qRgba(255, 255, 255, 255); }
bool IsKey(QRgb p) { return qAlpha(p) == 255 && qRed(p) <= 0x4a; }

struct Bands {
  int blended = 0;                        // glyph pixels that are neither white nor key
  std::vector<std::pair<int, int>> rows;  // runs of rows holding white: first, last
  std::vector<int> widths;                // white pixels in the widest row of each run
};

// Looks inside the key's border, away from its rounded corners (smooth on
// purpose): the columns of the middle three fifths, where the glyphs are.
Bands Analyse(const QImage& image) {
  Bands bands;
  const int n = image.width();
  bool inRun = false;
  for (int y = 1; y < n - 1; ++y) {
    int white = 0;
    for (int x = n / 5; x < n - n / 5; ++x) {
      const QRgb p = image.pixel(x, y);
      if (IsWhite(p)) {
        ++white;
      } else if (!IsKey(p)) {
        ++bands.blended;
      }
    }
    if (white > 0 && !inRun) {
      bands.rows.push_back({y, y});
      bands.widths.push_back(0);
    }
    if (white > 0) {
      bands.rows.back().second = y;
      bands.widths.back() = std::max(bands.widths.back(), white);
    }
    inRun = white > 0;
  }
  return bands;
}

std::string Picture(const QImage& image) {
  std::string out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      out += IsWhite(p) ? '#' : IsKey(p) ? '.' : qAlpha(p) == 0 ? ' ' : '+';
    }
    out += '\n';
  }
  return out;
}

}  // namespace

TEST(SmallIcons, DigitsAndBarAreSolidAndApartAtEachSize) {
  for (const int size : {16, 24, 32, 48}) {
    const QString file = kIcons + QStringLiteral("quotio-%1.svg").arg(size);
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(QSvgRenderer(file).defaultSize(), QSize(size, size));  // its hicolor folder's size
    const QImage image = Render(file, size);
    const Bands bands = Analyse(image);
    EXPECT_EQ(bands.blended, 0) << Picture(image);
    ASSERT_EQ(bands.rows.size(), 3u) << Picture(image);
    // The bar is wider than either digit, and about the middle of the key.
    EXPECT_GT(bands.widths[1], 2 * bands.widths[0]);
    EXPECT_GT(bands.widths[1], 2 * bands.widths[2]);
    EXPECT_LE(std::abs((bands.rows[1].first + bands.rows[1].second + 1) - size), 2);
    // The digits are of one height.
    EXPECT_EQ(bands.rows[0].second - bands.rows[0].first, bands.rows[2].second - bands.rows[2].first);
  }
}

// What the small sizes are for: the scalable icon scaled down to 16 pixels
// smears its strokes over the key.
TEST(SmallIcons, TheScalableIconBlursAtSixteenPixels) {
  const Bands bands = Analyse(Render(QStringLiteral(QUOTIO_SOURCE_DIR "/platform/icons/quotio.svg"), 16));
  EXPECT_GT(bands.blended, 10);
}
