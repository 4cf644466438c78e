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

// The file's bytes, read by its size: what is kept holds no more than the picture (a message of many
// pictures holds each once). Empty when it cannot be read whole, is larger than `maxBytes` or changed
// size while read.
QByteArray readPicture(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = file.size();
    if (size <= 0 || size > maxBytes)
        return QByteArray();
    QByteArray data;
    data.resize(int(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(data.data() + got, size - got);
        if (n <= 0)
            return QByteArray();
        got += n;
    }
    char more;
    if (file.read(&more, 1) != 0)   // grown while read: not the picture the size named
        return QByteArray();
    return data;
}

// A picture's type by its bytes (their magic); by its name only where the bytes name no type at all.
QString pictureType(const QMimeDatabase& db, const QString& name, const QByteArray& data)
{
    const QMimeType byBytes = db.mimeTypeForData(data.left(4096));
    if (!byBytes.isDefault())
        return byBytes.name();
    return db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

} // namespace

bool isLocalPictureUrl(const QString& written, QString* path)
{
    if (path)
        path->clear();
    // A browser drops every tab and line break of a URL before reading it: "fi\tle:" is "file:".
    QString url = written;
    url.remove(QLatin1Char('\t'));
    url.remove(QLatin1Char('\n'));
    url.remove(QLatin1Char('\r'));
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
        // A URL named as a picture and beside one (a lowsrc) is answered for each way apart.
        const QString key = ref.picture ? ref.id : QLatin1Char('\0') + ref.id;
        auto known = urlAnswers.constFind(key);
        if (known == urlAnswers.cend()) {
            QString path;
            if (!isLocalPictureUrl(ref.id, &path))
                continue;
            QString answer = kDropped;
            // A path outside what the composer vouches for is turned away by its text alone: nothing of it
            // is looked up on the disk on the mail's behalf. Inside, links are resolved before reading.
            const QString real = ref.picture && vouched.namesWritten(path) ? QFileInfo(path).canonicalFilePath() : QString();
            if (!ref.picture || path.isEmpty() || !vouched.namesWritten(path)) {
                // Nothing but a picture shown today is read: a lowsrc or a <link>'s file is dropped unread.
                out.refused << ref.id;
            } else if (real.isEmpty()) {
                out.unreadable << path;   // a vouched-for picture that is gone
            } else if (!vouched.holdsReal(real)) {
                out.refused << ref.id;    // a link out of the vouched-for folder
            } else if (const auto seen = byFile.constFind(real); seen != byFile.cend()) {
                answer = QStringLiteral("cid:") + out.pictures.at(*seen).contentId;
            } else {
                const QFileInfo fi(real);
                const QByteArray data = fi.isFile() ? readPicture(real, maxPictureBytes) : QByteArray();
                const QString type = data.isEmpty() ? QString() : pictureType(mimeDb, fi.fileName(), data);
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
            known = urlAnswers.insert(key, answer);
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
