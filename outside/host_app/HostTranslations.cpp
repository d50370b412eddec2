#include "outside/host_app/HostTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace HostTranslations {

QLocale SessionLocale(const QString &installationLocale)
{
    if (installationLocale.trimmed().isEmpty())
        return QLocale::system();
    const QLocale locale(installationLocale.trimmed());
    // An unknown name gives the C locale: the user's own is better than that.
    return locale.language() == QLocale::C ? QLocale::system() : locale;
}

bool Install(const QLocale &locale)
{
    QLocale::setDefault(locale);
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString name = u"qtbase"_s;
    // One translator per locale, kept by the application for its lifetime.
    const QString objectName = u"HostTranslations_"_s + locale.name();
    if (app->findChild<QTranslator *>(objectName, Qt::FindDirectChildrenOnly))
        return true;
    auto *translator = new QTranslator(app);
    translator->setObjectName(objectName);
    if (!translator->load(locale, name, u"_"_s, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace HostTranslations
