#pragma once
// One language for the whole interface: Zedo's texts and Qt's own dialogs (file picker, print preview)
// speak the same language, chosen from the person's locale or from the "language" start-up setting.
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace Language {

// The start-up setting that overrides the locale: "en", "zh_CN", or empty / "auto" for the locale.
inline const char* settingKey() { return "language"; }

// The translation to load: "zh_CN" or "en". uiLanguages: QLocale::uiLanguages() order (most wanted
// first); the first Chinese or English entry decides, English when none is.
QString choose(const QStringList& uiLanguages, const QString& setting);

// Installs Zedo's translation (and for Chinese Qt's own) on the application and makes the language's
// locale the default one (day and month names); the one chosen, or an empty text when its file could
// not be loaded (the source texts show then).
QString install(QCoreApplication* app, const QString& language);

}
