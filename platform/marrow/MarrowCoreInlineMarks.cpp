// Attachment marks of an earlier rule decided again. The first rule took a part as one of the HTML body's
// pictures when the HTML held "cid:" and its Content-ID anywhere, so a reference to "cid:ab_1234" hid the
// parts "ab_1" and "ab_12" (a document, a program) from the attachment lists and counts. The second took a
// whole id anywhere in the text (a picture named in an alt, a comment or a link was hidden and shown
// nowhere), cut ids at a quote or a blank and read UTF-8 ids as Latin-1 (a picture so named stayed listed
// and showed broken). The third cut an unquoted CSS url() or a srcset candidate at a blank (hiding the part
// named by the first word, which no browser loads) and kept a Content-ID's comment in the id (the picture
// stayed listed and showed broken). Mail stored since is marked by the current rule at parse time; the mail
// stored before is looked at once here, per rule.
#include "MarrowCore.h"

#include "EngineEvents.h"
#include "EngineLocks.h"
#include "MailParsing.h"
#include "MessageFiles.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {
// The store's note of the work: "all" once every mail was looked at, else the highest mail id looked at by
// a run that was cut off (the next start goes on above it).
const QLatin1String kCheckedKey("attachments/inline-marks-checked");
const QLatin1String kAllChecked("all");
// The rule that note is about; a store without it was looked at by the first rule, or never.
const QLatin1String kRuleKey("attachments/inline-marks-rule");
const QLatin1String kRule("picture-urls-as-browsers-read");
// Mails read and parsed before their rows change in one short command of the writer.
constexpr int kBatch = 64;

// What was read of a message file: the file it was (a draft saved meanwhile is another file, whose rows
// the save wrote by the current rule) and the parts as the current rule marks them.
struct ReadParts {
    int mail = -1;
    qint64 fileSize = -1;
    qint64 fileTime = -1;
    QList<AttachmentRecord> parts;
};

bool sameFile(const QFileInfo& file, const ReadParts& read)
{
    return file.exists() && file.size() == read.fileSize && file.lastModified().toMSecsSinceEpoch() == read.fileTime;
}
}

// One run of the work: the mails to look at and how far it went.
struct MarrowCore::InlineRecheck {
    QVector<int> ids;
    int next = 0;          // index in ids of the next batch
    int changedMails = 0;
    int skipped = 0;
};

void MarrowCore::startInlineRecheck()
{
    bool empty = false;
    {
        EngineReadLocker lock(&m_lock);
        empty = m_index.mails().isEmpty();
    }
    // Only a whole read says the store holds no mail.
    empty = empty && m_damage.mailsWhole;
    if (!empty) {
        post([this]() { recheckInlineMarks(); });
        return;
    }
    // A store without mail holds no marks of an earlier rule: noted at once, so that nothing stored from
    // now on waits for a look it does not need.
    if (m_store.setting(kRuleKey) == kRule && m_store.setting(kCheckedKey) == kAllChecked)
        return;
    noteInlineMarksChecked();
}

bool MarrowCore::noteInlineMarksChecked()
{
    return written([this](const StoreWrite& w) {
        if (!m_store.begin(w))
            return false;
        if (!m_store.setSetting(w, kCheckedKey, kAllChecked) || !m_store.setSetting(w, kRuleKey, kRule)) {
            m_store.rollback(w);
            return false;
        }
        return m_store.commit(w);
    });
}

void MarrowCore::recheckInlineMarks()
{
    const QString note = m_store.setting(kCheckedKey);
    const bool sameRule = m_store.setting(kRuleKey) == kRule;
    if (sameRule && note == kAllChecked)
        return;
    bool resumed = false;
    const int after = sameRule ? std::max(0, note.toInt(&resumed)) : 0;
    auto run = std::make_shared<InlineRecheck>();
    run->ids = m_store.mailsToRemark(after);
    if (!run->ids.isEmpty())
        LOG_INFO(1, "attachment marks: %d mail(s) with pictures of the body to look at again%s", int(run->ids.size()),
                 resumed ? " (an interrupted run goes on)" : "");
    recheckInlineBatch(run);
}

void MarrowCore::recheckInlineBatch(const std::shared_ptr<InlineRecheck>& run)
{
    const QVector<int>& ids = run->ids;
    if (run->next < ids.size()) {
        const int at = run->next;
        const int end = std::min<int>(at + kBatch, ids.size());
        // Reading and parsing happen here, off the writer and outside every lock.
        QVector<ReadParts> batch;
        for (int i = at; i < end; ++i) {
            if (m_stopping.load(std::memory_order_acquire))
                break;
            ReadParts read;
            read.mail = ids[i];
            const QString path = MessageFiles::pathFor(m_mailRoot, read.mail);
            const QFileInfo file(path);
            bool ok = false;
            const QByteArray raw = file.exists() ? MessageFiles::read(path, &ok) : QByteArray();
            if (!ok || raw.trimmed().isEmpty()) {
                LOG_ERROR(1, "attachment marks: the message file of mail %d is missing or unreadable; its marks stay",
                          read.mail);
                ++run->skipped;
                continue;
            }
            const MailParsing::Parsed p = MailParsing::parse(raw);
            if (!p.ok) {
                LOG_ERROR(1, "attachment marks: mail %d is not readable as mail (%s); its marks stay", read.mail,
                          qPrintable(p.error));
                ++run->skipped;
                continue;
            }
            read.fileSize = file.size();
            read.fileTime = file.lastModified().toMSecsSinceEpoch();
            read.parts = p.attachments;
            batch.append(read);
        }
        // Cut off by the stop: this batch is looked at again by the next start.
        if (m_stopping.load(std::memory_order_acquire))
            return;
        QVector<int> changed;
        QVector<int> counts;
        bool committed = false;
        const bool ran = runOnWriter([&](const StoreWrite& w) {
            // Only the writer removes or stores mail again: what is current now stays so in this command.
            QVector<const ReadParts*> current;
            for (const ReadParts& read : qAsConst(batch))
                if (hasMail(read.mail) && sameFile(QFileInfo(MessageFiles::pathFor(m_mailRoot, read.mail)), read))
                    current.append(&read);
            if (!m_store.begin(w))
                return;
            for (const ReadParts* it : qAsConst(current)) {
                const ReadParts& read = *it;
                bool markChanged = false;
                const int listed = m_store.remarkInlineParts(w, read.mail, read.parts, &markChanged);
                if (listed < 0) {
                    m_store.rollback(w);
                    return;
                }
                if (markChanged) {
                    changed.append(read.mail);
                    counts.append(listed);
                }
            }
            if (!m_store.setSetting(w, kCheckedKey, QString::number(ids[end - 1]))
                || !m_store.setSetting(w, kRuleKey, kRule)) {
                m_store.rollback(w);
                return;
            }
            committed = m_store.commit(w);
            if (!committed || changed.isEmpty())
                return;
            {
                EngineWriteLocker lock(&m_lock);
                for (int i = 0; i < changed.size(); ++i) {
                    const int listed = counts[i];
                    m_index.changeMail(changed[i], [listed](MailRecord& r) { r.attachments = listed; });
                }
            }
            mailsChanged(ListMailsChanged, changed, false, false);
            const QVector<int> shown = changed;
            toOwnerThread([shown]() {
                for (int id : shown) {
                    int mail = id;
                    ExecNotify(NOTIFY_MAIL, EV_MAIL_CHANGED, &mail);
                }
            });
        });
        if (!ran || !committed) {
            LOG_ERROR(1, "attachment marks: not changed in the store (%s); looked at again at the next start",
                      ran ? qPrintable(m_store.lastError()) : "the engine is stopping");
            return;
        }
        run->changedMails += changed.size();
        run->next = end;
        // The worker is shared by imports, account checks, rules and archiving: the next batch waits behind
        // what they posted meanwhile, so none of them waits for the whole run.
        if (run->next < ids.size()) {
            post([this, run]() { recheckInlineBatch(run); });
            return;
        }
    }
    const bool noted = noteInlineMarksChecked();
    if (!ids.isEmpty() || !noted)
        LOG_INFO(1, "attachment marks: %d of %d mail(s) marked again, %d not readable%s", run->changedMails,
                 int(ids.size()), run->skipped, noted ? "" : "; the work was not noted as done and runs again");
}
