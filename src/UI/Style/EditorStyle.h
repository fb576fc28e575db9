// The Fusion style with the editor's adjustments to standard controls: a menu's section title gets
// room above and below it instead of sitting on the menu's edge or on the entry before it.
#pragma once

#include <QProxyStyle>

class EditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    EditorStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget) const override;

    // Added above and below a section title (Fusion makes the entry exactly one text line tall).
    static constexpr int sectionPadding = 5;
};
