/*
 * Turns the link settings into web addresses. acceptable trims and parses the text, and gives an
 * empty address unless it has a host and an allowed scheme.
 */
#include "UDiskLinks.h"

#include "marrow/SettingsReaders.h"

namespace UDiskLinks {

QUrl acceptable(const QString& text, bool secureOnly)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (!secureOnly && scheme == QLatin1String("http")))
        return url;
    return QUrl();
}

QUrl passwordResetPage()
{
    return acceptable(SettingsReaders::passwordResetUrl(), true);
}

QUrl helpPage()
{
    return acceptable(SettingsReaders::udiskHelpUrl(), false);
}

}
