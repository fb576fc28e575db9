// The dark appearance the whole application is shown in: the Fusion style with a dark palette, so
// that standard controls (buttons, sliders, menus, fields, dialogs) sit well on the editor's greys,
// and the application font in the editor's family.
#pragma once

class QApplication;
class QPalette;

namespace DarkAppearance {

QPalette palette();
// Sets the style, the palette and the font of the application.
void apply(QApplication& app);

}
