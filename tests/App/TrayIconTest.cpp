// The tray icon on the panels it may meet: a light and a dark one, at the sizes panels ask for.
// Something of the icon must stand out from each as much as a control's outline must (3:1).
#include "UI/UiFixture.h"

#include "App/TrayIcon.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double luminance(QColor c)
{
    const auto linear
        = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon drawn on the panel colour, and the highest contrast of any of its pixels to the panel.
double bestContrast(const QImage& icon, QColor panel)
{
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(QPoint(0, 0), icon);
    double best = 1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            best = std::max(best, contrast(shown.pixelColor(x, y), panel));
    return best;
}

}

class TrayIconTest : public UiFixture { };

TEST_F(TrayIconTest, StandsOutOnLightAndDarkPanels)
{
    struct Panel {
        const char* name;
        QColor colour;
    };
    const Panel panels[] = {
        { "white", QColor(255, 255, 255) },
        { "light grey", QColor(232, 232, 232) },
        { "mid grey", QColor(128, 128, 128) },
        { "dark grey", QColor(48, 48, 52) },
        { "black", QColor(0, 0, 0) },
    };
    for (int size : { 16, 22, 32 })
        for (double ratio : { 1.0, 2.0 }) {
            QImage icon = TrayIcon::image(size, ratio);
            icon.setDevicePixelRatio(1); // compared pixel by pixel
            ASSERT_EQ(icon.size(), QSize(size, size) * ratio);
            for (const auto& panel : panels)
                EXPECT_GE(bestContrast(icon, panel.colour), 3.0)
                    << panel.name << " at " << size << "×" << ratio;
        }
    QImage large = TrayIcon::image(22, 4);
    large.save(QStringLiteral(TAVRINE_BINARY_DIR) + "/screenshots/tray-icon.png");
}
