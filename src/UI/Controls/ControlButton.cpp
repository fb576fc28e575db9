/*
 * Paints a rounded plate whose fill depends on the style, the pressed state and the hover amount
 * from HoverFade, then an optional symbol and the title. `sizeHint` adds up the same font, padding
 * and symbol sizes, so the fixed-size button is exactly as wide as its content. Enter and leave
 * events only start the fade, and the fade's animation triggers the repaints.
 */
#include "UI/Controls/ControlButton.h"

#include "UI/Controls/HoverFade.h"
#include "UI/Style/FocusRing.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Symbols.h"
#include "UI/Style/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int symbolGap = 4;
// Horizontal padding on each side: 8 at small size, 11 at regular size.
int padding(ControlButton::Size size) { return size == ControlButton::Size::small ? 8 : 11; }
}

ControlButton::ControlButton(const QString& title, Size size, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , style_(style)
    , fade_(new HoverFade(this))
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ControlButton::setSymbol(const QString& name)
{
    symbol_ = name;
    updateGeometry();
    update();
}

QFont ControlButton::titleFont() const { return Fonts::system(size_ == Size::small ? 11 : 13); }
int ControlButton::plateHeight() const { return size_ == Size::small ? 20 : 24; }
int ControlButton::symbolSide() const { return size_ == Size::small ? 12 : 15; }

QSize ControlButton::sizeHint() const
{
    // For example, a small button with a 40-wide title is 40 + 2·8 = 56 wide, or 56 + 12 + 4 = 72
    // with a symbol, and 20 high.
    int w = QFontMetrics(titleFont()).horizontalAdvance(text()) + 2 * padding(size_);
    if (!symbol_.isEmpty())
        w += symbolSide() + symbolGap;
    return { w, plateHeight() };
}

void ControlButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled button is drawn at 0.4 opacity overall.
    if (!isEnabled())
        p.setOpacity(0.4);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();
    QColor fill, ink;
    if (style_ == Style::prominent) {
        fill = Theme::accent();
        // The accent alpha fades from 0.9 to 1.0 as the pointer enters and drops to 0.75 while
        // pressed.
        fill.setAlphaF(float(down ? 0.75 : fade_->mix(0.9, 1.0)));
        ink = Theme::black(0.85);
    } else {
        // The bordered plate's white alpha goes from 0.12 to 0.17 on hover and to 0.24 when
        // pressed. A thin white outline is added below, which the prominent style omits.
        fill = Theme::white(down ? 0.24 : fade_->mix(0.12, 0.17));
        ink = Theme::white(0.88);
    }
    p.setPen(style_ == Style::prominent ? Qt::NoPen : QPen(Theme::white(0.1), 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 5, 5);
    if (FocusRing::shown(this))
        FocusRing::paint(p, rect(), 5.5);

    p.setFont(titleFont());
    p.setPen(ink);
    QRectF content = QRectF(rect()).adjusted(padding(size_), 0, -padding(size_), 0);
    if (!symbol_.isEmpty()) {
        const int side = symbolSide();
        Symbols::paint(p, symbol_, QRectF(content.left(), (height() - side) / 2.0, side, side), ink);
        // The title starts after the symbol and its 4-pixel gap.
        content.setLeft(content.left() + side + symbolGap);
    }
    p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void ControlButton::enterEvent(QEnterEvent*) { fade_->setHovering(true); }
void ControlButton::leaveEvent(QEvent*) { fade_->setHovering(false); }
