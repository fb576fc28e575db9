#include "UI/Style/EditorStyle.h"

#include "UI/Style/FocusRing.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

EditorStyle::EditorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QSize EditorStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Fusion draws the title centred in the entry, so the extra height lands evenly on both sides.
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); type == CT_MenuItem && item
        && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty())
        result.rheight() += 2 * sectionPadding;
    return result;
}

int EditorStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // A menu taller than the screen scrolls instead of spreading into columns that push its last
    // entries off the screen.
    if (hint == SH_Menu_Scrollable)
        return true;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

namespace {
// About the corners Fusion gives a button's and a picker's frame.
constexpr double focusFrameRadius = 3;
}

void EditorStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && FocusRing::shown(option->state))
        FocusRing::paint(*painter, option->rect, focusFrameRadius);
}

void EditorStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && FocusRing::shown(option->state))
        FocusRing::paint(*painter, option->rect, focusFrameRadius);
}
