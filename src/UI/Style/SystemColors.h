// The platform's named signal colours as they look in the dark appearance, for the few places that
// speak in them (the running recording, warnings) rather than in the editor's own theme.
#pragma once

#include <QColor>

namespace SystemColors {

const QColor& red();
const QColor& orange();
const QColor& green();
// The default text colour and the secondary one.
const QColor& label();
const QColor& secondaryLabel();

}
