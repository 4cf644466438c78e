#include "LocalPictures.h"

#include "CidReferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

namespace marrow::mime {

namespace {

// What a dropped reference becomes: a URL that loads nothing and names nothing of the computer.
const QLatin1String kDropped("about:blank");

bool isDriveLetterPath(const QString& url)
{
    return url.size() >= 3 && url.at(0).isLetter() && url.at(0).unicode() < 0x80 && url.at(1) == QLatin1Char(':')
        && (url.at(2) == QLatin1Char('\\') || url.at(2) == QLatin1Char('/'));
}

// Letters, digits, "-" and "." only: the domain part of a Content-ID written into HTML and a header.
QString cleanDomain(const QString& domain)
{
    QString out;
    for (const QChar c : domain) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.')
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("zedo.localhost") : out;
}

bool isInside(const QString& path, const QString& folder)
{
    return path == folder
        || (path.startsWith(folder) && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/')));
}

// The files and folders the composer vouches for, as written (cleaned: a reference is looked at only when
// its text lies there) and by their real paths (links resolved: what is read must lie there too).
struct Vouched {
    QStringList realFiles;
    QStringList realFolders;
    QStringList written;

    explicit Vouched(const QStringList& sources)
    {
        for (const QString& s : sources) {
            if (s.isEmpty())
                continue;
            const QFileInfo fi(s);
            if (!fi.isAbsolute())
                continue;
            written << QDir::cleanPath(fi.absoluteFilePath());
            const QString real = fi.canonicalFilePath();
            if (real.isEmpty())
                continue;
            (fi.isDir() ? realFolders : realFiles) << real;
        }
    }
    bool holdsReal(const QString& real) const
    {
        if (realFiles.contains(real))
            return true;
        for (const QString& f : realFolders)
            if (isInside(real, f))
                return true;
        return false;
    }
    bool namesWritten(const QString& path) const
    {
        const QString clean = QDir::cleanPath(path);
        for (const QString& w : written)
            if (isInside(clean, w))
                return true;
        return false;
    }
};

} // namespace

bool isLocalPictureUrl(const QString& url, QString* path)
{
    if (path)
        path->clear();
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl u(url, QUrl::TolerantMode);
        const QString host = u.host();
        // file://server/share/... names a network share of the person's: local too, but never read.
        if (path && (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
            *path = u.path();
        return true;
    }
    if (url.startsWith(QLatin1Char('\\')) || isDriveLetterPath(url))
        return true;
    // "/home/..." (but not "//host/...", a remote URL without its scheme).
    if (url.startsWith(QLatin1Char('/')) && !url.startsWith(QLatin1String("//"))) {
        if (path)
            *path = QUrl::fromPercentEncoding(url.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0).toUtf8());
        return true;
    }
    return false;
}

LocalPictures embedLocalPictures(const QString& html, const QStringList& sources, const QString& idDomain,
                                 qint64 maxPictureBytes)
{
    LocalPictures out;
    out.html = html;
    const QVector<CidReference> urls = pictureUrls(html);
    const Vouched vouched(sources);
    const QString domain = cleanDomain(idDomain);
    QString stem;   // made for the first picture: a body without any costs no random id
    QMimeDatabase mimeDb;
    QHash<QString, QString> urlAnswers;   // URL as read -> what replaces it (one picture named many times)
    QHash<QString, int> byFile;           // real path -> index in out.pictures
    QString rewritten;
    int copied = 0;
    for (const CidReference& ref : urls) {
        auto known = urlAnswers.constFind(ref.id);
        if (known == urlAnswers.cend()) {
            QString path;
            if (!isLocalPictureUrl(ref.id, &path))
                continue;
            QString answer = kDropped;
            // A path outside what the composer vouches for is turned away by its text alone: nothing of it
            // is looked up on the disk on the mail's behalf. Inside, links are resolved before reading.
            const QString real = vouched.namesWritten(path) ? QFileInfo(path).canonicalFilePath() : QString();
            if (path.isEmpty() || !vouched.namesWritten(path)) {
                out.refused << ref.id;
            } else if (real.isEmpty()) {
                out.unreadable << path;   // a vouched-for picture that is gone
            } else if (!vouched.holdsReal(real)) {
                out.refused << ref.id;    // a link out of the vouched-for folder
            } else if (const auto seen = byFile.constFind(real); seen != byFile.cend()) {
                answer = QStringLiteral("cid:") + out.pictures.at(*seen).contentId;
            } else {
                QFile file(real);
                const QFileInfo fi(real);
                QByteArray data;
                if (fi.isFile() && fi.size() <= maxPictureBytes && file.open(QIODevice::ReadOnly)) {
                    data = file.read(maxPictureBytes + 1);
                    if (file.error() != QFileDevice::NoError || data.size() > maxPictureBytes)
                        data.clear();
                }
                const QString type =
                    data.isEmpty() ? QString() : mimeDb.mimeTypeForFileNameAndData(fi.fileName(), data.left(4096)).name();
                if (type.startsWith(QLatin1String("image/"))) {
                    EmbeddedPicture p;
                    p.path = real;
                    if (stem.isEmpty())
                        stem = QUuid::createUuid().toString(QUuid::Id128).left(20);
                    p.contentId = QStringLiteral("%1.%2@%3").arg(stem).arg(out.pictures.size() + 1).arg(domain);
                    p.name = fi.fileName();
                    p.contentType = type;
                    p.data = data;
                    byFile.insert(real, out.pictures.size());
                    answer = QStringLiteral("cid:") + p.contentId;
                    out.pictures << p;
                } else {
                    out.unreadable << path;
                }
            }
            known = urlAnswers.insert(ref.id, answer);
        }
        if (rewritten.isNull())
            rewritten.reserve(html.size() + 256);
        rewritten.append(html.midRef(copied, ref.start - copied));
        rewritten.append(*known);
        copied = ref.start + ref.length;
    }
    if (!rewritten.isNull()) {
        rewritten.append(html.midRef(copied));
        out.html = rewritten;
    }
    return out;
}

} // namespace marrow::mime
