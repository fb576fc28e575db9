// The dark appearance the whole application is shown in: the Fusion style with a dark palette, so
// that standard controls (buttons, sliders, menus, fields, dialogs) sit well on the editor's greys.
#pragma once

class QApplication;
class QPalette;

namespace DarkAppearance {

QPalette palette();
// Sets the style and the palette of the application.
void apply(QApplication& app);

}
