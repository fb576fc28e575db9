/*
 * Loads Qt's Chinese base catalogue into a translator owned by the running application, or deletes
 * it and returns null.
 */
#include "App/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace QtTranslations {

QTranslator* install(const QString& folder)
{
    auto* app = QCoreApplication::instance();
    // Without an application there is nothing to own the translator.
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}
