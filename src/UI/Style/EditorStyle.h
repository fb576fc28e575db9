// The Fusion style with the editor's adjustments to standard controls: a menu's section title gets
// room above and below it instead of sitting on the menu's edge or on the entry before it, a menu
// too tall for the screen scrolls, and a push button or picker that the keyboard reached shows the
// focus ring our own controls show (Fusion's faint outline is lost on the dark palette, and a
// default button's outline looks the same with and without the keyboard).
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
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

    // Added above and below a section title (Fusion makes the entry exactly one text line tall).
    static constexpr int sectionPadding = 5;
};
