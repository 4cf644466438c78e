#pragma once
// Reading one answer line of Cistern. Cistern answers "crash" when its store could not give what was
// asked; a child that ends or stays silent gives no answer at all. The reader waits for a whole line, so a long answer is never cut
// where the pipe happened to split it. After a "crash" Cistern goes on answering; "loadDamage" tells what
// it met in the store since it started.
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QVector>

// A Cistern child that is asked to end (its input closed) when the object goes, instead of being killed.
class CisternProcess : public QProcess {
public:
    ~CisternProcess() override
    {
        if (state() == QProcess::NotRunning)
            return;
        closeWriteChannel();
        if (!waitForFinished(3000)) {
            kill();
            waitForFinished(3000);
        }
    }
};

namespace CisternAnswer {

// The older store's table of mails: its rows lost are told as mails not moved, not as list rows.
const QString kMailTable = QStringLiteral("CMailInfo");

enum class Kind {
    Answered,   // a line arrived (it may be empty)
    Crashed,    // "crash": the store could not give what was asked
    NoAnswer    // nothing within the time limit, or the child ended
};

struct Result {
    Kind kind = Kind::NoAnswer;
    QString line;   // the answer line as received, line end included
};

// Waits up to timeoutMs for the next answer line of the running process.
Result read(QProcess& process, int timeoutMs);

// One problem Cistern met in the older store, as its answer to "loadDamage" tells it.
struct Damage {
    QString table;           // "CMailInfo", "CMailLabelRef", ...; "store" for the file itself
    QString where;           // a row's oid, "mail N", or empty for the whole table
    QString what;            // what is wrong, in plain English
    qint64 rowsNotRead = -1; // rows of the table that could not be read (table-level records); -1 when not told

    // N of "mail N": the mail that answered "crash"; 0 for other records.
    int mailId() const;
    // About the store file as a whole (CisternProtocol::StoreTable), not one of its tables: a mail or list
    // that failed with it failed for a passing cause (the store not open, memory short), not a damaged row.
    bool aboutWholeStore() const;
    // The Cistern that told it could not open the store (for a cause that may pass, or for good).
    bool storeNotOpened() const;
    // The Cistern that told it opened the file and found none of the older client's tables: the store is
    // damaged for good, and no later start reads more of it.
    bool storeHoldsNoTables() const;
    // About the store as a whole for a cause that may pass (it was not opened, memory ran short while a
    // command or mail was read): no damage of the store, the item is asked again later.
    bool passes() const;
    // Of a mail that answered "delete" only because its IMAP message file is shorter than its row says:
    // no word of the store that the mail was deleted (CisternProtocol::ShortImapFile).
    bool imapFileShort() const;
    // The record's identity: one problem is told once however often it is reported.
    QString key() const;
};

// The records of a "loadDamage" answer (4 fields each). A record of another shape, or a rows count that
// is no number, is left out and counted in `malformed`.
QVector<Damage> parseDamage(const QString& answer, int* malformed = nullptr);

// What the older store's damage amounts to over one run of the migration: each problem once (Cistern may
// report it again after a restart), the rows of each table that could not be read, why each mail failed.
class DamageLog {
public:
    // The most rows the store file can hold (negative: no limit). A table told to have lost more rows
    // than that was told a number read from damaged bytes: its rows are counted as "not known".
    void setRowLimit(qint64 rows) { m_rowLimit = rows; }
    // Takes a record; true when it was not known yet.
    bool add(const Damage& damage);
    // Problems known.
    int count() const { return m_keys.size(); }
    // Rows that could not be read, over all tables but `except` (the highest count told for each table);
    // MigrateDecision::kRowsNotCounted when the count of one of those tables is not known. Records of the
    // store whose table is not known ("store") are not counted: they are told as records, not list rows.
    qint64 rowsNotRead(const QString& except = QString()) const;
    // What Cistern said of a mail that answered "crash"; empty when it said nothing.
    QString whyMail(int mailId) const { return m_mails.value(mailId).what; }
    // True when what Cistern said of that mail's "crash" is about the store as a whole (a passing cause):
    // the mail is asked again at a later start.
    bool mailFailurePasses(int mailId) const
    {
        const auto it = m_mails.constFind(mailId);
        return it != m_mails.cend() && it->aboutWholeStore();
    }
    // True when Cistern told that the list command `command` could not be read for a passing cause
    // (memory ran short while it was read): it is asked again at a later start.
    bool commandFailurePasses(const QString& command) const { return m_passingCommands.contains(command); }
    // True when Cistern told that mail's "delete" rests on a message file shorter than its row says, not
    // on the store's word: the mail is not moved, and the older store stays for it.
    bool mailDeleteUnsure(int mailId) const
    {
        const auto it = m_mails.constFind(mailId);
        return it != m_mails.cend() && it->imapFileShort();
    }

private:
    QSet<QString> m_keys;
    QHash<QString, qint64> m_rowsNotRead;   // table -> rows not read
    QSet<QString> m_rowsNotCounted;         // tables whose count told could not be true
    qint64 m_rowLimit = -1;
    QHash<int, Damage> m_mails;
    QSet<QString> m_passingCommands;
};

} // namespace CisternAnswer
