/*
 * Builds the application's dark palette from a few base greys and one accent, and applies it
 * together with the editor's style and a CJK-first font.
 */
#include "UI/Style/DarkAppearance.h"

#include "UI/Style/EditorStyle.h"
#include "UI/Style/Fonts.h"

#include <QApplication>
#include <QPalette>

namespace DarkAppearance {

QPalette palette()
{
    const QColor window = QColor::fromRgbF(0.118f, 0.122f, 0.133f);
    const QColor control = QColor::fromRgbF(0.235f, 0.243f, 0.259f);
    const QColor field = QColor::fromRgbF(0.09f, 0.094f, 0.102f);
    const QColor text = QColor::fromRgbF(0.92f, 0.92f, 0.93f);
    const QColor dimmed = QColor::fromRgbF(0.5f, 0.5f, 0.52f);
    // The platform's accent in its dark appearance.
    const QColor accent = QColor::fromRgb(10, 132, 255);

    // Roles left unset keep the default palette's colours.
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor::fromRgbF(0.2f, 0.205f, 0.22f));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, control);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // The bevel roles are shades of the control grey: lighter(130) raises its value by 30%, and
    // darker(180) divides it by 1.8.
    p.setColor(QPalette::Light, control.lighter(130));
    p.setColor(QPalette::Midlight, control.lighter(115));
    p.setColor(QPalette::Mid, control.darker(130));
    p.setColor(QPalette::Dark, control.darker(180));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // Disabled text of every kind takes the dimmed grey, and a disabled button gets a slightly
    // darker face.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Button, control.darker(120));
    return p;
}

void apply(QApplication& app)
{
    // The application takes ownership of the style object.
    app.setStyle(new EditorStyle);
    // Set after the style, whose own palette would otherwise be used.
    app.setPalette(palette());
    // Menus, dialogs and standard buttons in the editor's font, with real weights for Chinese.
    app.setFont(Fonts::preferCjk(app.font()));
}

}
