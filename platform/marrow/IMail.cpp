#include "IMail.h"
#include "EngineLocks.h"

#include "IWork.h"
#include "MailParsing.h"
#include "MarrowCore.h"
#include "MarrowTypes.h"
#include "MessageFiles.h"
#include "mime/CidReferences.h"
#include "tessel/Log.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>

namespace {

void removeCachedEntry(const QString& path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// What each extracted attachment file held when it was written (SHA-256): a file another program
// changed in place, even to the same length, is never handed out again as the mail's attachment.
QMutex g_extractedLock;
QHash<QString, QByteArray> g_extracted;

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result();
}

bool extractedIntact(const QString& path)
{
    QByteArray known;
    {
        QMutexLocker lock(&g_extractedLock);
        known = g_extracted.value(path);
    }
    return !known.isEmpty() && digestOf(path) == known;
}

void rememberExtracted(const QString& path)
{
    const QByteArray digest = digestOf(path);
    QMutexLocker lock(&g_extractedLock);
    g_extracted.insert(path, digest);
}

template <typename F, typename R>
R withMail(int id, R fallback, F f)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return fallback;
    EngineReadLocker lock(&core->lock());
    const MailRecord* r = core->mailUnlocked(id);
    return r ? f(*r) : fallback;
}

int folderTypeOf(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return -1;
    EngineReadLocker lock(&core->lock());
    const MailRecord* r = core->mailUnlocked(id);
    if (!r)
        return -1;
    const FolderNode* f = core->folderUnlocked(r->folder);
    return f ? f->row.type : -1;
}
}

// Subjects and address entries as they are shown (list rows, reader, composer, popups, titles): nothing
// taken from a mail may turn the direction of what follows it.
static QStringList shownList(const QStringList& entries)
{
    QStringList out = entries;
    for (QString& e : out)
        e = SafeDisplayText(e);
    return out;
}

QString IMail::Subject(int id) const
{
    return withMail(id, QString(), [](const MailRecord& r) {
        return r.has(MAIL_PARSE_FAILED) && r.subject.isEmpty() ? QStringLiteral("(no subject)") : SafeDisplayText(r.subject);
    });
}

QString IMail::Sender(int id) const
{
    return withMail(id, QString(), [](const MailRecord& r) { return SafeDisplayText(r.from); });
}

int IMail::Recipients(int id, QList<QString>& out) const
{
    out = Recipients(id);
    return out.size();
}

QStringList IMail::Recipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return shownList(r.to); });
}

int IMail::CCRecipients(int id, QList<QString>& out) const
{
    out = CCRecipients(id);
    return out.size();
}

QStringList IMail::CCRecipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return shownList(r.cc); });
}

int IMail::BccRecipients(int id, QList<QString>& out) const
{
    out = BccRecipients(id);
    return out.size();
}

QStringList IMail::BccRecipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return shownList(r.bcc); });
}

// Local wall time without a time-zone lookup per call: the offset from UTC is cached per hour.
static QDateTime localTime(qint64 ms)
{
    thread_local QHash<qint64, int> offsets;
    const qint64 hour = ms / 3600000;
    auto it = offsets.constFind(hour);
    int offset;
    if (it != offsets.cend()) {
        offset = *it;
    } else {
        offset = QDateTime::fromMSecsSinceEpoch(hour * 3600000).offsetFromUtc();
        if (offsets.size() > 100000)
            offsets.clear();
        offsets.insert(hour, offset);
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

QDateTime IMail::Time(int id) const
{
    const qint64 ms = withMail(id, qint64(-1), [](const MailRecord& r) { return r.time; });
    return ms < 0 ? QDateTime() : localTime(ms);
}

int IMail::Size(int id) const
{
    return withMail(id, 0, [](const MailRecord& r) { return int(std::min<qint64>(r.size, INT_MAX)); });
}

QString IMail::folderPath(int id) const
{
    MarrowCore* core = MarrowCore::get();
    const int f = Folder(id);
    return core && f > 0 ? core->folderPath(f) : QString();
}

int IMail::Folder(int id) const
{
    return withMail(id, -1, [](const MailRecord& r) { return r.folder; });
}

int IMail::getMailFolderType(int id) const
{
    return folderTypeOf(id);
}

int IMail::toAccountID(int id) const
{
    return withMail(id, -1, [](const MailRecord& r) { return r.account > 0 ? r.account : -1; });
}

bool IMail::isReaded(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_READ); });
}

bool IMail::SetReaded(int id, bool read)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(id) && core->setFlags({id}, MAIL_READ, read);
}

bool IMail::isStar(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_STAR); });
}

bool IMail::SetStar(int id, bool star)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->hasMail(id) && core->setFlags({id}, MAIL_STAR, star);
}

bool IMail::hasAttachment(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.attachments > 0; });
}

int IMail::AttachmentNumber(int id) const
{
    return withMail(id, 0, [](const MailRecord& r) { return r.attachments; });
}

static QList<AttachmentRecord> attachmentsOf(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || !core->hasMail(id))
        return {};
    QList<AttachmentRecord> all;
    if (core->mail(id).has(MAIL_TEMP))
        all = MailParsing::parse(core->rawMessage(id)).attachments;
    else
        all = core->store().attachments(id);
    QList<AttachmentRecord> out;
    for (const AttachmentRecord& a : qAsConst(all))
        if (!a.isInline)
            out.append(a);
    return out;
}

int IMail::Attachment(int id, QStringList& names, QList<qint64>* sizes) const
{
    names.clear();
    if (sizes)
        sizes->clear();
    for (const AttachmentRecord& a : attachmentsOf(id)) {
        names << a.name;
        if (sizes)
            sizes->append(a.size);
    }
    return names.size();
}

QString IMail::GetAttachment(int id, int index) const
{
    return GetAttachments(id, {index}).value(0);
}

int IMail::GetAttachment(int id, QList<QString>& paths) const
{
    paths.clear();
    QList<int> all;
    for (int i = 0, n = attachmentsOf(id).size(); i < n; ++i)
        all << i;
    for (const QString& p : GetAttachments(id, all))
        if (!p.isEmpty())
            paths << p;
    return paths.size();
}

QStringList IMail::GetAttachments(int id, const QList<int>& indexes) const
{
    QStringList paths;
    MarrowCore* core = MarrowCore::get();
    const QList<AttachmentRecord> list = core ? attachmentsOf(id) : QList<AttachmentRecord>();
    std::unique_ptr<MailParsing::Parts> parts;   // the message read once, when a part is not cached yet
    for (int index : indexes) {
        if (!core || index < 0 || index >= list.size()) {
            paths << QString();
            continue;
        }
        const AttachmentRecord& a = list[index];
        // One folder per part, named by its place in the message: parts alike in name and size never share a file.
        const QString dir = core->cacheRoot() + QStringLiteral("/attachments/") + QString::number(id)
            + QStringLiteral("/part-") + QString::number(a.index);
        QDir().mkpath(dir);
        // Already extracted: the only file in the part's folder, with the content it was written with.
        const QFileInfoList existing = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        if (existing.size() == 1 && existing.first().size() == a.size && !existing.first().isSymLink()
            && extractedIntact(existing.first().absoluteFilePath())) {
            paths << existing.first().absoluteFilePath();
            continue;
        }
        for (const QFileInfo& stale : existing)
            QFile::remove(stale.absoluteFilePath());
        if (!parts)
            parts.reset(new MailParsing::Parts(core->rawMessage(id)));
        const QString path = parts->extract(a.index, dir);
        if (path.isEmpty())
            LOG_ERROR(1, "attachment %d of mail %d could not be extracted", index, id);
        else
            rememberExtracted(path);
        paths << path;
    }
    return paths;
}

bool IMail::isEncryptedSend(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_ENCRYPTED); });
}

QString IMail::sendError(int id) const
{
    return withMail(id, QString(), [](const MailRecord& r) { return r.sendError; });
}

bool IMail::replyFlag(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_REPLIED); });
}

bool IMail::forwardFlag(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_FORWARDED); });
}

bool IMail::isDraft(int id) const { return folderTypeOf(id) == MF_DRAFTS; }
bool IMail::isSpam(int id) const { return folderTypeOf(id) == MF_JUNK; }
bool IMail::isDeleted(int id) const { return folderTypeOf(id) == MF_DELETED; }
bool IMail::isArchive(int id) const { return folderTypeOf(id) == MF_ARCHIVE; }

bool IMail::isTempMail(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_TEMP); });
}

bool IMail::isReadReceipt(int id) const
{
    // Junk asks for nothing: a receipt would tell the sender that the address is read.
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_RECEIPT_REQUESTED); })
        && folderTypeOf(id) != MF_JUNK;
}

bool IMail::isHadReadReceipt(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_RECEIPT_SENT); });
}

bool IMail::isGroupSingleSend(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_GROUP_SINGLE); });
}

int IMail::GroupSingleSentList(int id, QString& sent) const
{
    sent = withMail(id, QString(), [](const MailRecord& r) { return r.groupSent; });
    return sent.split(QLatin1Char(';'), Qt::SkipEmptyParts).size();
}

int IMail::htmlText(int id, QByteArray& bytes, QString& charset) const
{
    MarrowCore* core = MarrowCore::get();
    bytes.clear();
    charset.clear();
    if (!core || !core->hasMail(id))
        return 1;
    const QByteArray raw = core->rawMessage(id);
    if (raw.isEmpty())
        return 1;
    const MailParsing::Parsed p = MailParsing::parse(raw);
    QString html;
    if (p.ok) {
        html = p.html;
        // The body's pictures: their references point at copies in the mail's cache folder, by the rule
        // that marked them (a whole id, where a browser loads a picture), the HTML made in one pass.
        QStringList ids;
        QStringList types;
        for (const AttachmentRecord& a : p.attachments) {
            ids << a.contentId;
            types << a.contentType;
        }
        std::unique_ptr<MailParsing::Parts> parts;   // read once for all inline parts
        const QString folder = inlinePartFolder(id);
        QSet<QString> shown;                         // the folders of this message's pictures
        // Which folder each picture of this very message went to (by the message's own digest), so a mail
        // shown again finds its pictures without taking them out of the message once more.
        const QString indexPath = folder + QStringLiteral("/.parts");
        QByteArray messageKey;
        QHash<int, QString> known;
        bool indexChanged = false;
        html = marrow::mime::withPictureUrls(html, ids, types, [&](int k) {
            const AttachmentRecord& a = p.attachments.at(k);
            if (messageKey.isEmpty()) {
                messageKey = QCryptographicHash::hash(raw, QCryptographicHash::Md5).toHex();
                QFile index(indexPath);
                if (index.open(QIODevice::ReadOnly) && index.readLine().trimmed() == messageKey) {
                    while (!index.atEnd()) {
                        const QList<QByteArray> entry = index.readLine().trimmed().split(' ');
                        if (entry.size() == 2)
                            known.insert(entry.at(0).toInt(), QString::fromLatin1(entry.at(1)));
                    }
                }
            }
            const QString name = SafeFileName(a.name, QStringLiteral("inline-%1").arg(a.index));
            QString digest = known.value(a.index);
            QString path = folder + QLatin1Char('/') + digest + QLatin1Char('/') + name;
            if (digest.isEmpty() || !QFileInfo::exists(path)) {
                if (!parts)
                    parts.reset(new MailParsing::Parts(raw));
                const QByteArray data = parts->data(a.index);
                if (data.isEmpty())
                    return QString();
                // A folder per part named by its bytes: a message stored again under its id (a draft saved
                // once more) never shows the pictures it had before, while a picture it kept keeps its
                // path, so a composer open on the former version still finds it. Two pictures called
                // "image.png" are two files.
                digest = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
                path = folder + QLatin1Char('/') + digest + QLatin1Char('/') + name;
                QDir().mkpath(folder + QLatin1Char('/') + digest);
                if (!QFileInfo::exists(path) && !MessageFiles::writeAtomically(path, data, false, nullptr))
                    return QString();
                known.insert(a.index, digest);
                indexChanged = true;
            }
            shown.insert(digest);
            // Every character but letters, digits and "-._~/" escaped: the URL may stand in a quoted or
            // unquoted attribute or in a style sheet's url() whatever the part's file name holds.
            return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
        });
        if (indexChanged) {
            QByteArray index = messageKey + '\n';
            for (auto it = known.cbegin(); it != known.cend(); ++it)
                index += QByteArray::number(it.key()) + ' ' + it.value().toLatin1() + '\n';
            MessageFiles::writeAtomically(indexPath, index, false, nullptr);
        }
        // Pictures of a former version of the message (and the cache's older layout) go.
        if (QFileInfo::exists(folder)) {
            for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
                if (!shown.contains(entry))
                    removeCachedEntry(folder + QLatin1Char('/') + entry);
        }
    } else {
        // Unreadable structure: show the source as text rather than nothing.
        html = QStringLiteral("<pre>") + QString::fromUtf8(raw).toHtmlEscaped() + QStringLiteral("</pre>");
    }
    // The body was decoded from the mail's own charset by the parser: the bytes handed out are UTF-8 and
    // named so, or a reader decoding them by the mail's charset would decode them twice.
    bytes = html.toUtf8();
    charset = QStringLiteral("utf-8");
    return 0;
}

QString IMail::inlinePartFolder(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core || id < 0)
        return QString();
    return core->cacheRoot() + QStringLiteral("/inline/") + QString::number(id);
}

bool IMail::ReparseMime(int id)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->reparse(id);
}

QString IMail::message(int id) const
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return QString();
    const QByteArray raw = core->rawMessage(id);
    // Keep every byte visible: text that is not UTF-8 is shown byte for byte.
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(raw);
    return text;
}

QString IMail::emlPath(int id) const
{
    MarrowCore* core = MarrowCore::get();
    return core ? core->rawPath(id) : QString();
}

int IMail::openEmlFile(const QString& path)
{
    MarrowCore* core = MarrowCore::get();
    QFileInfo info(path);
    if (!core || !info.isFile() || info.size() == 0 || info.size() > 200ll * 1024 * 1024) {
        LOG_ERROR(1, "open mail file: %s is not a readable mail file", qPrintable(path));
        return -1;
    }
    bool ok = false;
    const QByteArray raw = MessageFiles::read(path, &ok);
    if (!ok)
        return -1;
    const int id = core->addTempMail(info.absoluteFilePath(), raw);
    if (id < 0)
        LOG_ERROR(1, "open mail file: %s is not a mail", qPrintable(path));
    return id;
}

bool IMail::delIfInvalid(int id)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const MailRecord r = core->mail(id);
    if (r.id < 0 || !r.has(MAIL_UNSAVED))
        return false;
    return core->removeMails({id});
}

int IMail::importEmlFiles(const QStringList& paths, int folderId)
{
    return Singleton<IWork>::instance()->startImport(paths, folderId);
}
