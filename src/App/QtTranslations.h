// Qt's own texts (standard buttons, the file dialogs, the line editor's menu) in the interface's
// language, which is Chinese whatever the system's locale is.
#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace QtTranslations {

// Installs Qt's Chinese catalogue from the folder into the running application and returns it,
// owned by the application. None when the folder holds no catalogue: Qt then speaks English and
// nothing else changes.
QTranslator* install(const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}
