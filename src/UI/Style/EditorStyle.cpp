#include "UI/Style/EditorStyle.h"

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
