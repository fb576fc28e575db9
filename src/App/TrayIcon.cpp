#include "App/TrayIcon.h"

#include "UI/Style/Symbols.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace TrayIcon {

namespace {
    const QString symbol = QStringLiteral("waveform.circle");
}

QImage image(int size, double devicePixelRatio)
{
    QImage picture(QSize(size, size) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // The symbol a little smaller than the square, so that its outline fits in it.
    const double outline = std::max(1.0, size / 16.0);
    const QRectF area = QRectF(0, 0, size, size).adjusted(outline, outline, -outline, -outline);
    // The outline: the symbol in a dark ink, moved around a circle of the outline's width.
    const QColor ink(20, 20, 24, 230);
    constexpr int steps = 16;
    for (int i = 0; i < steps; ++i) {
        const double angle = 2 * std::numbers::pi * i / steps;
        Symbols::paint(p, symbol, area.translated(outline * std::cos(angle), outline * std::sin(angle)), ink);
    }
    Symbols::paint(p, symbol, area, Qt::white);
    return picture;
}

QIcon icon()
{
    QIcon all;
    for (int size : { 16, 22, 24, 32, 48 })
        all.addPixmap(QPixmap::fromImage(image(size, 2.0)));
    return all;
}

}
