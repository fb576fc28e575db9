/*
 * Draws a dashed, faintly accent-coloured rounded outline with a plus symbol and the application's
 * name followed by a fixed suffix. `sizeHint` and `paintEvent` use the same padding, gap, font and
 * symbol size, so the hinted width fits exactly what is painted. `setName` first flattens the name
 * to one line.
 */
#include "UI/Cards/SuggestionButton.h"

#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int suggestionPadX = 9;
constexpr int suggestionPadY = 6;
constexpr int suggestionGap = 6;
QFont suggestionFont() { return Fonts::system(9.5); }
int suggestionSymbolSide() { return SymbolButton::symbolSide(9); }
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
    const QString label = ElidedLabel::oneLine(name) + QStringLiteral(" 正在播放");
    // Each sync renames the buttons, so an unchanged label skips the layout update.
    if (label == text())
        return;
    setText(label);
    updateGeometry();
}

QSize SuggestionButton::sizeHint() const
{
    const QFontMetrics fm(suggestionFont());
    // Width is symbol + gap + text + 9 on each side; height is the taller of symbol and font line
    // plus 6 above and below.
    return { suggestionSymbolSide() + suggestionGap + fm.horizontalAdvance(text()) + 2 * suggestionPadX,
        qMax(suggestionSymbolSide(), fm.height()) + 2 * suggestionPadY };
}

void SuggestionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // While pressed, everything is drawn at 0.6 opacity.
    if (isDown())
        p.setOpacity(0.6);
    QColor edge = Theme::accent();
    edge.setAlphaF(0.35f);
    QPen pen(edge, 1);
    pen.setDashPattern({ 3, 3 });
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel dashed line on pixel centres inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int side = suggestionSymbolSide();
    const QRect inner = rect().adjusted(suggestionPadX, suggestionPadY, -suggestionPadX, -suggestionPadY);
    // The symbol is centred vertically on the padded area, at its left edge.
    Symbols::paint(p, "plus.circle.fill", QRectF(inner.left(), inner.center().y() - side / 2.0 + 0.5, side, side),
        Theme::accent());
    p.setFont(suggestionFont());
    p.setPen(Theme::accent());
    const QRect textRect = inner.adjusted(side + suggestionGap, 0, 0, 0);
    // The button expands horizontally, so a narrower column clips the text area; the label is then
    // cut at the right with an ellipsis.
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(suggestionFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}
