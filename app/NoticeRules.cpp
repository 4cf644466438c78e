#include "NoticeRules.h"

#include <QChar>
#include <QRegularExpression>

namespace NoticeRules {

namespace {
// The cascade's step in an area: kNoticeCascadeStep each way where a notice leaves room for four of them;
// else down a quarter of the height left (at least a pixel), so that five notices cascade within the
// area, and right as much more as the width leaves, up to three steps, so that the start of each title
// stays readable.
QPoint noticeStep(const QRect& available, const QSize& size)
{
    const int roomX = qMax(0, available.width() - size.width());
    const int roomY = qMax(0, available.height() - size.height());
    const int down = qBound(1, roomY / 4, kNoticeCascadeStep);
    const int right = down == kNoticeCascadeStep ? qBound(1, roomX / 4, kNoticeCascadeStep)
                                                 : qBound(1, roomX / 4, 3 * kNoticeCascadeStep);
    return QPoint(right, down);
}
}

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

QRect noticeArea(const QRect& available, const QRect& mainWindow, const QSize& size)
{
    if (mainWindow.isEmpty())
        return available;
    QRect area = mainWindow.intersected(available);
    if (area.isEmpty())
        return available;
    // One side at a time: where the main window leaves a notice less than four cascade steps of room,
    // [start, start + length) grows to that around the main window's middle, kept within [low, high).
    const auto fit = [](int start, int length, int middle, int notice, int low, int high) {
        const int need = qMin(notice + 4 * kNoticeCascadeStep, high - low);
        if (length >= need)
            return qMakePair(start, length);
        start = qMax(low, qMin(middle - need / 2, high - need));
        return qMakePair(start, need);
    };
    const auto x = fit(area.x(), area.width(), mainWindow.center().x(), size.width(), available.left(),
                       available.x() + available.width());
    const auto y = fit(area.y(), area.height(), mainWindow.center().y(), size.height(), available.top(),
                       available.y() + available.height());
    return QRect(x.first, y.first, x.second, y.second);
}

QPoint noticePosition(const QRect& available, const QSize& size, const QVector<QPoint>& open)
{
    const QPoint origin = available.topLeft();
    // How far a notice can move from the corner and stay in the area; none where it is larger.
    const int roomX = qMax(0, available.width() - size.width());
    const int roomY = qMax(0, available.height() - size.height());
    const QPoint step = noticeStep(available, size);
    // The first as near the middle as leaves four steps below and right of it.
    if (open.isEmpty())
        return origin + QPoint(qMin(roomX / 2, qMax(0, roomX - 4 * step.x())), qMin(roomY / 2, qMax(0, roomY - 4 * step.y())));
    // A step below the lowest one open (whatever order they opened in), and right as far as the area
    // goes: a notice below every other one covers none of their title strips.
    QPoint lowest = open.first();
    for (const QPoint& p : open)
        if (p.y() > lowest.y() || (p.y() == lowest.y() && p.x() > lowest.x()))
            lowest = p;
    const QPoint below = lowest - origin + step;
    if (below.y() <= roomY)
        return origin + QPoint(qBound(0, below.x(), roomX), below.y());
    // The area has no room below: the first free place of the cascade from the area's top-left corner.
    for (int run = kNoticeCascadeStep; run >= 1; run /= 2) {
        // Runs starting on the top edge, then runs starting on the left edge below the corner; every
        // other run first, so that the next run's notices stand clear of the last one's.
        for (int pass = 0; pass < 2; ++pass) {
            for (int start = pass * run; start <= roomX; start += 2 * run)
                for (int i = 0; start + i * run <= roomX && i * run <= roomY; ++i) {
                    const QPoint p = origin + QPoint(start + i * run, i * run);
                    if (!open.contains(p))
                        return p;
                }
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int start = (2 - pass) * run; start <= roomY; start += 2 * run)
                for (int i = 0; i * run <= roomX && start + i * run <= roomY; ++i) {
                    const QPoint p = origin + QPoint(i * run, start + i * run);
                    if (!open.contains(p))
                        return p;
                }
        }
    }
    // Every spot of the area taken (more notices than pixels): the corner.
    return origin;
}

bool noticeMayShow(const NoticeScene& scene)
{
    if (scene.locked || scene.modalOpen)
        return false;
    if (!scene.hasMainWindow)
        return true;
    return scene.mainShown && scene.mainActive;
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
