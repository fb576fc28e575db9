// The picture of the tray icon. A panel may be light or dark and does not say which, so the white
// symbol carries a dark outline: the symbol shows on a dark panel, the outline on a light one.
#pragma once

#include <QIcon>
#include <QImage>

namespace TrayIcon {

// The icon at the sizes panels ask for.
QIcon icon();
// One size of it, `size` logical pixels square at the pixel ratio.
QImage image(int size, double devicePixelRatio = 1.0);

}
