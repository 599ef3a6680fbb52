/*
 * Makes pt_BR the default for every QLocale created without arguments, then puts Qt's own qtbase
 * texts on the application.
 */
#include "app/bootstrap/portuguese_locale.h"

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vn {

bool installPortugueseLocale(QApplication &app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // load() also tries shorter names, such as qtbase_pt. The default locale stays pt_BR even when
    // this fails.
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning().noquote() << "[locale]>> qtbase_pt_BR.qm not found in" << folder;
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

} // namespace vn
