/*
 * Paints a 16-point-high button row: a dimmed speaker symbol at the leading edge, the label elided
 * to fit, and an information symbol just before a reserved trailing gap. sizeHint and paintEvent
 * lay out the same pieces in the same order (symbol, gap, text, gap, symbol, reserve).
 * setTrailingReserve changes that gap and asks for a repaint.
 */
#include "UI/Cards/GainHintButton.h"

#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Space in points between each symbol and the text.
constexpr int gap = 6;
QFont labelFont() { return Fonts::system(9.5); }
int symbolSide() { return SymbolButton::symbolSide(9); }
}

GainHintButton::GainHintButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("音量需 BlackHole"));
    setToolTip(QStringLiteral("点这里查看如何启用每来源音量"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(16);
}

void GainHintButton::setTrailingReserve(int points)
{
    reserve_ = points;
    update();
}

QSize GainHintButton::sizeHint() const
{
    const int side = symbolSide();
    // The width is the sum of the pieces. For example, with symbol side s, text width 100 and
    // reserve 21, the hint is s + 6 + 100 + 6 + s + 21 wide.
    return { side + gap + QFontMetrics(labelFont()).horizontalAdvance(text()) + gap + side + reserve_, 16 };
}

void GainHintButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pressed state dims everything drawn after it, symbols and text alike.
    if (isDown())
        p.setOpacity(0.6);
    const int side = symbolSide();
    const double top = (height() - side) / 2.0;
    Symbols::paint(p, "speaker.slash", QRectF(0, top, side, side), Theme::textDim());
    p.setFont(labelFont());
    p.setPen(Theme::textDim());
    const int textLeft = side + gap;
    // The info symbol ends where the reserve begins, so a control laid over the trailing edge does
    // not cover it. For example, width 200 and reserve 21 put it at 179 - side.
    const int infoLeft = width() - reserve_ - side;
    // The text box runs from after the speaker to one gap before the info symbol. It is clamped at
    // zero so a narrow row draws no text rather than using a negative width.
    p.drawText(QRect(textLeft, 0, qMax(0, infoLeft - gap - textLeft), height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, qMax(0, infoLeft - gap - textLeft)));
    Symbols::paint(p, "info.circle", QRectF(infoLeft, top, side, side), Theme::textDim());
}
