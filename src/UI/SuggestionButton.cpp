/*
 * A dashed, accent-coloured rounded button showing a plus-in-circle symbol and a label made of the
 * given name plus a fixed suffix. Its size hint follows the label's width, and the label is elided
 * when the button is narrower than that.
 */
#include "UI/SuggestionButton.h"

#include "UI/Fonts.h"
#include "UI/SymbolButton.h"
#include "UI/Symbols.h"
#include "UI/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int padX = 9;
constexpr int padY = 6;
constexpr int gap = 6;
QFont labelFont() { return Fonts::system(9.5); }
int symbolSide() { return SymbolButton::symbolSide(9); }
}

SuggestionButton::SuggestionButton(const QString& name, QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setName(name);
}

void SuggestionButton::setName(const QString& name)
{
    // Comparing the composed label skips the relayout when the name is unchanged; updateGeometry
    // makes layouts ask for the new size hint.
    const QString label = name + QStringLiteral(" 正在播放");
    if (label == text())
        return;
    setText(label);
    updateGeometry();
}

QSize SuggestionButton::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // Width is symbol + 6 + text + 18, height the taller of symbol and font line plus 12; a
    // 10-pixel symbol and 60-pixel text give 94 wide.
    return { symbolSide() + gap + fm.horizontalAdvance(text()) + 2 * padX,
        qMax(symbolSide(), fm.height()) + 2 * padY };
}

void SuggestionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.6);
    QColor edge = Theme::accent();
    edge.setAlphaF(0.35f);
    QPen pen(edge, 1);
    pen.setDashPattern({ 3, 3 });
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel dashed stroke on pixel centres inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int side = symbolSide();
    const QRect inner = rect().adjusted(padX, padY, -padX, -padY);
    // The symbol sits at the inner left edge, vertically centred with a half-pixel nudge down.
    Symbols::paint(p, "plus.circle.fill", QRectF(inner.left(), inner.center().y() - side / 2.0 + 0.5, side, side),
        Theme::accent());
    p.setFont(labelFont());
    p.setPen(Theme::accent());
    const QRect textRect = inner.adjusted(side + gap, 0, 0, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}
