#include "Language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace Language {

namespace {

// "zh-Hans-CN", "zh_TW", "en-GB": a known translation, or empty.
QString translationOf(const QString& name)
{
    const QString n = name.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (n == QLatin1String("zh") || n.startsWith(QLatin1String("zh_")))
        return QStringLiteral("zh_CN");
    if (n == QLatin1String("en") || n.startsWith(QLatin1String("en_")))
        return QStringLiteral("en");
    return QString();
}

} // namespace

QString choose(const QStringList& uiLanguages, const QString& setting)
{
    const QString forced = translationOf(setting);
    if (!forced.isEmpty())
        return forced;
    for (const QString& wanted : uiLanguages) {
        const QString found = translationOf(wanted);
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("en");
}

QString install(QCoreApplication* app, const QString& language)
{
    // Kept for the life of the program: the application only holds pointers to them.
    static QTranslator own;
    static QTranslator qt;
    if (!own.load(QStringLiteral(":/rs/%1.qm").arg(language)))
        return QString();
    app->installTranslator(&own);
    // Day and month names (the weekday in the mail list, the reader and a reply's quote) follow the
    // language too, not the system's locale.
    QLocale::setDefault(QLocale(language));
    if (language != QLatin1String("en") && qt.load(QStringLiteral(":/rs/qt_%1.qm").arg(language)))
        app->installTranslator(&qt);
    return language;
}

}
