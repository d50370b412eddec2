#pragma once

#include <QLocale>
#include <QString>

/// The language of the host's session: Qt's own texts (the buttons of file,
/// print and message dialogs, the calendar's day names) in the locale of the
/// installation or the user, from Qt's translation files
/// (Debian's qt6-translations-l10n), and that locale as the default locale.
namespace HostTranslations {

/// The locale a session uses: the installation's setting ("zh_TW") when it
/// names one, else the user's locale.
QLocale SessionLocale(const QString &installationLocale);

/// Installs Qt's translations of the locale into the application (once per
/// locale; a locale without translation files keeps Qt's English) and makes
/// the locale the default. False when no translation file was found.
bool Install(const QLocale &locale);

} // namespace HostTranslations
