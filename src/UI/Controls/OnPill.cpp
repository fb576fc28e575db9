/*
 * Draws a rounded on/off pill labelled 开 or 关 and calls the toggle callback when a left click is
 * released inside it. Hover eases the fill's opacity through HoverFade. The pill never flips
 * itself: the owner calls setOn to show the new state.
 */
#include "UI/Controls/OnPill.h"

#include "UI/Controls/HoverFade.h"
#include "UI/Style/Fonts.h"
#include "UI/Style/Theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
QFont pillFont() { return Fonts::system(10, QFont::Bold, Fonts::Design::rounded); }
constexpr int padX = 9;
constexpr int padY = 3;
}

OnPill::OnPill(bool isOn, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent)
    , isOn_(isOn)
    , onToggle_(std::move(onToggle))
    , fade_(new HoverFade(this))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void OnPill::setOn(bool on)
{
    if (on == isOn_)
        return;
    isOn_ = on;
    update();
}

bool OnPill::hovering() const { return fade_->hovering(); }

QString OnPill::label() const { return isOn_ ? QStringLiteral("开") : QStringLiteral("关"); }

// On, the fill eases from 0.92 to 1.0 opacity as hover grows; off, from 0.12 to 0.18. Halfway
// through a fade, an on pill is at 0.96.
double OnPill::fillOpacity() const { return isOn_ ? fade_->mix(0.92, 1.0) : fade_->mix(0.12, 0.18); }

QSize OnPill::sizeHint() const
{
    const QFontMetrics fm(pillFont());
    // Both labels get the same room so the pill keeps its size when it flips.
    const int w = qMax(fm.horizontalAdvance(QStringLiteral("开")), fm.horizontalAdvance(QStringLiteral("关")));
    return { w + 2 * padX, fm.height() + 2 * padY };
}

void OnPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QColor fill = isOn_ ? Theme::accent() : QColor(Qt::white);
    fill.setAlphaF(float(fillOpacity()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height makes both ends semicircles.
    const double radius = r.height() / 2;
    p.drawRoundedRect(r, radius, radius);
    p.setFont(pillFont());
    p.setPen(isOn_ ? Theme::black(0.85) : Theme::textDim());
    p.drawText(r, Qt::AlignCenter, label());
}

void OnPill::enterEvent(QEnterEvent*) { fade_->setHovering(true); }
void OnPill::leaveEvent(QEvent*) { fade_->setHovering(false); }

void OnPill::mousePressEvent(QMouseEvent* e)
{
    // Only a left press arms a click; a press of any other button disarms it.
    pressed_ = e->button() == Qt::LeftButton;
}

void OnPill::mouseReleaseEvent(QMouseEvent* e)
{
    // A release counts only after a left press and only inside the pill, so dragging out before
    // release cancels the toggle.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onToggle_)
        onToggle_();
}
