// The symbol images the editor names: each one is drawn, stays inside its box, and a sheet of all
// of them is saved for people to look at.
#include "UI/UiFixture.h"

#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The names every test here walks through; Sheet lays these 29 out six to a row.
const QStringList editorSymbols = {
    "arrow.clockwise.circle.fill",
    "arrow.down.circle",
    "checkmark",
    "circle.fill",
    "cursorarrow.click.2",
    "exclamationmark.triangle.fill",
    "hand.draw",
    "info.circle",
    "option",
    "plus",
    "plus.circle",
    "plus.circle.dashed",
    "plus.circle.fill",
    "record.circle",
    "rectangle.split.2x1",
    "slider.horizontal.3",
    "speaker.fill",
    "speaker.slash",
    "speaker.slash.fill",
    "speaker.wave.2.fill",
    "speaker.wave.3.fill",
    "square.and.pencil",
    "square.stack.3d.up",
    "stop.circle.fill",
    "waveform",
    "waveform.badge.plus",
    "waveform.circle",
    "waveform.circle.fill",
    "xmark",
};

// Share of the image's pixels that are painted, and whether any painted pixel touches the edge.
struct Coverage {
    double painted = 0;
    bool touchesEdge = false;
};

// A pixel counts as painted when its alpha is above 64 of 255; the edge is the first or last row
// or column.
Coverage coverage(const QImage& image)
{
    Coverage c;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64) {
                ++count;
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    c.touchesEdge = true;
            }
    // The share is over the whole image: for a 48 by 48 image, 92 painted pixels out of 2304 give
    // about 0.04.
    c.painted = double(count) / (image.width() * image.height());
    return c;
}

}

class SymbolImages : public UiFixture { };

TEST_F(SymbolImages, EveryNameTheEditorUsesIsDrawnInsideItsBox)
{
    for (const QString& name : editorSymbols) {
        ASSERT_TRUE(Symbols::has(name)) << name.toStdString();
        // White at 48 pixels and ratio 1, so only alpha tells ink from background.
        const Coverage c = coverage(Symbols::pixmap(name, Qt::white, 48, 1).toImage());
        // Together with the next check, a 48 by 48 image must have roughly 93 to 1842 painted
        // pixels: neither blank nor a filled square.
        EXPECT_GT(c.painted, 0.04) << name.toStdString();
        EXPECT_LT(c.painted, 0.8) << name.toStdString();
        EXPECT_FALSE(c.touchesEdge) << name.toStdString();
    }
}

TEST_F(SymbolImages, FilledSymbolsLeaveTheirGlyphOpen)
{
    // A filled circle with a mark cut out shows the background at the mark's centre.
    for (const char* name : { "plus.circle.fill", "stop.circle.fill", "waveform.circle.fill" }) {
        const QImage image = Symbols::pixmap(name, Qt::white, 48, 1).toImage();
        // The centre of a 48 pixel image is where the cut-out mark sits.
        EXPECT_LT(qAlpha(image.pixel(24, 24)), 64) << name;
        // 18 pixels above the centre, inside the disc but outside the mark.
        EXPECT_GT(qAlpha(image.pixel(24, 6)), 200) << name; // the disc around it is solid
    }
}

TEST_F(SymbolImages, DashedRingShowsItsGapsAtItsSmallSize)
{
    // Around the ring at the size the add-pair button shows it, the ink falls between the dashes
    // to well under half of its peak, once per gap.
    const int size = 15;
    for (const double dpr : { 1.0, 2.0 }) {
        const QImage image = Symbols::pixmap("plus.circle.dashed", Qt::white, size, dpr).toImage();
        // The scale is read from the image width, so samples land on the ring at either pixel
        // ratio.
        const double scale = image.width() / double(size);
        // The ring's radius is 9.5 units of the symbol's 24-unit box; at 15 points and ratio 1
        // that is about 5.94 pixels around a centre of 7.5.
        const double radius = 9.5 / 24 * size * scale, centre = image.width() / 2.0;
        std::vector<int> alpha;
        // 720 samples half a degree apart make one full turn.
        for (int step = 0; step < 720; ++step) {
            const double angle = step * std::numbers::pi / 360;
            alpha.push_back(qAlpha(
                image.pixel(int(centre + radius * std::cos(angle)), int(centre + radius * std::sin(angle)))));
        }
        const int peak = *std::ranges::max_element(alpha);
        int gaps = 0;
        // Counting only samples that drop below 40% of the peak after one at or above it counts
        // each gap once; the index wraps so the first sample compares with the last.
        for (size_t i = 0; i < alpha.size(); ++i)
            if (alpha[i] < 0.4 * peak && alpha[(i + alpha.size() - 1) % alpha.size()] >= 0.4 * peak)
                ++gaps;
        EXPECT_GE(gaps, 6) << "at " << dpr;
        // Only the ratio 1 image is saved, over the card colour and enlarged twelve times, so the
        // gaps can be seen.
        if (dpr == 1.0) {
            const QString dir = QStringLiteral(TAVRINE_BINARY_DIR) + "/screenshots";
            QDir().mkpath(dir);
            QImage onSidebar(image.size(), QImage::Format_ARGB32);
            onSidebar.fill(Theme::card());
            QPainter(&onSidebar).drawImage(0, 0, image);
            onSidebar.scaled(image.size() * 12).save(dir + "/symbol-dashed-15px.png");
        }
    }
}

TEST_F(SymbolImages, UnknownNameDrawsNothing)
{
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    EXPECT_EQ(coverage(Symbols::pixmap("no.such.symbol", Qt::white, 24, 1).toImage()).painted, 0);
}

TEST_F(SymbolImages, Sheet)
{
    const int cell = 64, columns = 6;
    QWidget sheet;
    // Rows round up, so 29 names need five rows of six.
    sheet.resize(columns * cell, int((editorSymbols.size() + columns - 1) / columns) * cell);
    QImage image(sheet.size(), QImage::Format_ARGB32);
    image.fill(Theme::sidebar());
    QPainter p(&image);
    for (int i = 0; i < editorSymbols.size(); ++i) {
        const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
        // The symbol gets a 40 by 40 box, 12 in from the sides and 6 from the top, leaving 18 at
        // the bottom for its name.
        Symbols::paint(p, editorSymbols[i], box.adjusted(12, 6, -12, -18), Theme::text());
        p.setPen(Theme::textDim());
        p.setFont(QFont(p.font().family(), 6));
        p.drawText(box.adjusted(1, 0, -1, -2), Qt::AlignHCenter | Qt::AlignBottom, editorSymbols[i]);
    }
    // Painting ends before the image is saved.
    p.end();
    const QString dir = QStringLiteral(TAVRINE_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/symbols.png"));
}
