// The Fusion style with the editor's adjustments to standard controls: a menu's section title gets
// room above and below it instead of sitting on the menu's edge or on the entry before it, and a
// menu too tall for the screen scrolls.
#pragma once

#include <QProxyStyle>

class EditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    EditorStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;

    // Added above and below a section title (Fusion makes the entry exactly one text line tall).
    static constexpr int sectionPadding = 5;
};
