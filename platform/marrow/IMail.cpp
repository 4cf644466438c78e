#include "IMail.h"
#include "EngineLocks.h"

#include "IWork.h"
#include "MailParsing.h"
#include "MarrowCore.h"
#include "MarrowTypes.h"
#include "MessageFiles.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QRegularExpression>
#include <QUrl>

namespace {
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

QString IMail::Subject(int id) const
{
    return withMail(id, QString(), [](const MailRecord& r) {
        return r.has(MAIL_PARSE_FAILED) && r.subject.isEmpty() ? QStringLiteral("(no subject)") : r.subject;
    });
}

QString IMail::Sender(int id) const
{
    return withMail(id, QString(), [](const MailRecord& r) { return r.from; });
}

int IMail::Recipients(int id, QList<QString>& out) const
{
    out = Recipients(id);
    return out.size();
}

QStringList IMail::Recipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return r.to; });
}

int IMail::CCRecipients(int id, QList<QString>& out) const
{
    out = CCRecipients(id);
    return out.size();
}

QStringList IMail::CCRecipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return r.cc; });
}

int IMail::BccRecipients(int id, QList<QString>& out) const
{
    out = BccRecipients(id);
    return out.size();
}

QStringList IMail::BccRecipients(int id) const
{
    return withMail(id, QStringList(), [](const MailRecord& r) { return r.bcc; });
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
    MarrowCore* core = MarrowCore::get();
    const QList<AttachmentRecord> list = attachmentsOf(id);
    if (!core || index < 0 || index >= list.size())
        return QString();
    const AttachmentRecord& a = list[index];
    // One folder per part, named by its place in the message: parts alike in name and size never share a file.
    const QString dir = core->cacheRoot() + QStringLiteral("/attachments/") + QString::number(id) + QStringLiteral("/part-")
        + QString::number(a.index);
    QDir().mkpath(dir);
    // Already extracted: the only file in the part's folder, whole.
    const QFileInfoList existing = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    if (existing.size() == 1 && existing.first().size() == a.size && !existing.first().isSymLink())
        return existing.first().absoluteFilePath();
    for (const QFileInfo& stale : existing)
        QFile::remove(stale.absoluteFilePath());
    const QString path = MailParsing::extractAttachment(core->rawMessage(id), a.index, dir);
    if (path.isEmpty())
        LOG_ERROR(1, "attachment %d of mail %d could not be extracted", index, id);
    return path;
}

int IMail::GetAttachment(int id, QList<QString>& paths) const
{
    paths.clear();
    const int n = attachmentsOf(id).size();
    for (int i = 0; i < n; ++i) {
        const QString p = GetAttachment(id, i);
        if (!p.isEmpty())
            paths << p;
    }
    return paths.size();
}

bool IMail::isEncryptedSend(int id) const
{
    return withMail(id, false, [](const MailRecord& r) { return r.has(MAIL_ENCRYPTED); });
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
        // Inline images: cid: references point at copies in the mail's cache folder.
        if (html.contains(QLatin1String("cid:"), Qt::CaseInsensitive)) {
            for (const AttachmentRecord& a : p.attachments) {
                if (a.contentId.isEmpty())
                    continue;
                const QString ref = QStringLiteral("cid:") + a.contentId;
                if (!html.contains(ref, Qt::CaseInsensitive))
                    continue;
                // Per part, as attachments: two images called "image.png" are two files.
                const QString dir = core->cacheRoot() + QStringLiteral("/inline/") + QString::number(id)
                    + QStringLiteral("/part-") + QString::number(a.index);
                QDir().mkpath(dir);
                const QString name = MailParsing::safeFileName(a.name, QStringLiteral("inline-%1").arg(a.index));
                const QString path = dir + QLatin1Char('/') + name;
                if (!QFileInfo::exists(path)) {
                    const QByteArray data = MailParsing::attachmentData(raw, a.index);
                    if (data.isEmpty() || !MessageFiles::writeAtomically(path, data, false, nullptr))
                        continue;
                }
                html.replace(ref, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), Qt::CaseInsensitive);
            }
        }
        charset = p.charset.isEmpty() ? QStringLiteral("utf-8") : p.charset;
    } else {
        // Unreadable structure: show the source as text rather than nothing.
        html = QStringLiteral("<pre>") + QString::fromUtf8(raw).toHtmlEscaped() + QStringLiteral("</pre>");
        charset = QStringLiteral("utf-8");
    }
    bytes = html.toUtf8();
    return 0;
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
