/*
 * Loads Qt's Chinese qtbase translation from the translations path Qt reports and installs it on
 * the application.
 */
#include "ui/app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace mv {

bool InstallQtTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China),
                          u"qtbase"_s,
                          u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator was parented to `app`, so deleting it on failure keeps an unused
        // translator from lingering as a child until the application ends.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace mv
