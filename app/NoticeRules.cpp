#include "NoticeRules.h"

#include <QChar>
#include <QRegularExpression>

namespace NoticeRules {

QVector<QPoint> tipPositions(const QRect& available, int count)
{
    QVector<QPoint> out;
    if (count <= 0 || available.isEmpty())
        return out;
    // The whole available area counts, origin included: a panel on the left or top, or a second screen,
    // moves the corner.
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    const int perColumn = qMax(1, available.height() / kTipStep);
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn;
        const int row = i % perColumn;
        out.append(QPoint(right - kTipWidth - kTipInset - column * (kTipWidth + kTipInset), bottom - kTipStep - row * kTipStep));
    }
    return out;
}

QPoint noticePosition(const QRect& available, const QSize& size, const QVector<QPoint>& open)
{
    const QPoint centred(available.x() + (available.width() - size.width()) / 2,
                         available.y() + (available.height() - size.height()) / 2);
    if (open.isEmpty())
        return centred;
    const auto fits = [&](const QPoint& p) {
        return p.x() + size.width() <= available.x() + available.width()
               && p.y() + size.height() <= available.y() + available.height();
    };
    const QPoint step(kNoticeCascadeStep, kNoticeCascadeStep);
    QPoint p = open.last() + step;
    if (!fits(p))
        p = available.topLeft();
    // On down the diagonal past the places taken, as far as the area goes: a screen too small for that
    // keeps the notice on the screen rather than apart.
    while (open.contains(p) && fits(p + step))
        p += step;
    return p;
}

QDateTime archiveCutOff(int age, const QDateTime& now)
{
    switch (age) {
    case ArchiveAll:
        return now;
    case ArchiveThreeMonths:
        return now.addMonths(-3);
    case ArchiveSixMonths:
        return now.addMonths(-6);
    case ArchiveOneYear:
        return now.addYears(-1);
    case ArchiveTwoYears:
        return now.addYears(-2);
    default:
        return QDateTime();
    }
}

qint64 archiveCutOffSeconds(int age, const QDateTime& now)
{
    const QDateTime cut = archiveCutOff(age, now);
    return cut.isValid() ? cut.toSecsSinceEpoch() : -1;
}

bool isWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl skyletLinkUrl(const QString& base, const QString& link, const QString& sid, const QString& rmkey)
{
    const QString host = base.trimmed();
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty() || host.isEmpty())
        return QUrl();
    const QString signIn = (link.contains(QLatin1Char('?')) ? QStringLiteral("&sid=") : QStringLiteral("?sid="))
        + QString::fromLatin1(QUrl::toPercentEncoding(sid)) + QStringLiteral("&rmkey=")
        + QString::fromLatin1(QUrl::toPercentEncoding(rmkey));
    const QUrl expected(QStringLiteral("https://") + host.section(QLatin1Char('/'), 0, 0));
    QString text;
    const QUrl given(trimmed);
    if (!given.scheme().isEmpty() && !given.host().isEmpty()) {
        // A full address: only a web page of the service's own server gets the sign-in values.
        if (!isWebUrl(given))
            return QUrl();
        text = QStringLiteral("https://") + given.authority() + given.path(QUrl::FullyEncoded)
            + (given.hasQuery() ? QLatin1Char('?') + given.query(QUrl::FullyEncoded) : QString()) + signIn;
        const QUrl url(text, QUrl::StrictMode);
        if (url.host().compare(expected.host(), Qt::CaseInsensitive) != 0 || url.port() != expected.port())
            return QUrl();
        return url;
    }
    if (!given.scheme().isEmpty())
        return QUrl();   // "javascript:...", "data:...", "file:...", "mailto:..."
    text = host + QLatin1Char('/') + link + signIn;
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    // The sign-in values travel in the address: only over TLS, and only to the account's own server.
    const QUrl url(QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!isWebUrl(url) || url.host().compare(expected.host(), Qt::CaseInsensitive) != 0 || url.port() != expected.port())
        return QUrl();
    return url;
}

QString copyrightText(const QString& stored, const QString& sign)
{
    QString text = stored;
    const QString fullWidth = QString(QChar(0xFF08)) + QLatin1Char('c') + QChar(0xFF09);
    text.replace(fullWidth, QStringLiteral("%1 "));
    // The sign takes the lowest-numbered placeholder, the stored one or the sequence's; a text with
    // none is shown as stored.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    if (!text.contains(placeholder))
        return text;
    return text.arg(sign);
}

} // namespace NoticeRules
