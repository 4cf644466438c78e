/*
 * Decides whether a link's visible text names a different web host than the link really leads to.
 * shownHost takes text that is a whole http(s) URL, or a bare dotted name whose last label has two
 * or more letters, and lowercases its host.
 */
#include "LinkTarget.h"

#include <QRegularExpression>
#include <QUrl>

namespace LinkTarget {

QString shownHost(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression withScheme(QStringLiteral("^https?://\\S+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bareHost(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*"
                       "\\.[A-Za-z]{2,}(?::\\d+)?(?:[/?#]\\S*)?$"));
    QUrl url;
    if (withScheme.match(t).hasMatch())
        url = QUrl(t);
    else if (bareHost.match(t).hasMatch())
        url = QUrl(QStringLiteral("http://") + t);
    // Text matching neither pattern leaves the QUrl empty and invalid, which gives an empty host.
    return url.isValid() ? url.host().toLower() : QString();
}

bool isMisleading(const QString& text, const QUrl& target)
{
    const QString shown = shownHost(text);
    const QString real = target.host().toLower();
    if (shown.isEmpty() || real.isEmpty() || shown == real)
        return false;
    // "example.com" for www.example.com (and the other way round) is the same site.
    return !real.endsWith(QLatin1Char('.') + shown) && !shown.endsWith(QLatin1Char('.') + real);
}

} // namespace LinkTarget
