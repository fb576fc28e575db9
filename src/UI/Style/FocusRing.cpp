#include "UI/Style/FocusRing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

// Drawn at full strength also on a dimmed or pressed control.
void prepareFocusRing(QPainter& painter)
{
    QPen pen(FocusRing::color(), FocusRing::width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

}

namespace FocusRing {

bool shown(const QWidget* control)
{
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool shown(QStyle::State state)
{
    return state.testFlag(QStyle::State_HasFocus) && state.testFlag(QStyle::State_KeyboardFocusChange);
}

// The application's, not a control's own: a picker whose list selects in another colour still
// shows the keyboard as every other control does.
QColor color()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void paint(QPainter& painter, const QRectF& shape, double radius)
{
    const double inset = width / 2;
    const double r = qMax(0.0, radius - inset);
    painter.save();
    prepareFocusRing(painter);
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), r, r);
    painter.restore();
}

void paintUnderline(QPainter& painter, const QRectF& rect)
{
    const double y = rect.bottom() - width / 2;
    painter.save();
    prepareFocusRing(painter);
    painter.drawLine(QPointF(rect.left() + width, y), QPointF(rect.right() - width, y));
    painter.restore();
}

}
