// Talking to Cistern: one request line, one answer line. A "crash" answer fails the one item asked for
// (a mail, or a lookup of a command) and Cistern goes on answering: it is kept, since a new one maps and
// indexes the whole store again. A Cistern that cannot be started, ends or stays silent is started again
// for the next request, and after a few such failures in a row (no answer in between) it is not asked
// again. The count of those failures is kept in the status database. What Cistern met in the store
// ("loadDamage") and what it wrote on its standard error go to the log, each once.
#include "CisternAnswer.h"
#include "OrlenMigrate.h"

#include "tessel/Log.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {
const QString kStateTable = QStringLiteral("sta_state");
// More failures than this in a row (no answer in between): Cistern is not asked again.
constexpr int kCrashLimit = 3;
// How long one answer may take.
constexpr int kAnswerTimeoutMs = 30000;
// How long a Cistern whose input was closed may take to end after the command it is reading.
constexpr int kEndTimeoutMs = 3000;
// The longest line of Cistern's standard error taken into the log.
constexpr int kErrorLineLimit = 400;
const QByteArray kDamageCommand = QByteArrayLiteral("loadDamage");

QString describe(const CisternAnswer::Damage& d)
{
    // A record about the store as a whole names no row: its place is a mail, a command or the open.
    if (d.aboutWholeStore())
        return (d.where.isEmpty() ? QStringLiteral("the store") : QStringLiteral("the store (%1)").arg(d.where)) +
               QStringLiteral(": ") + d.what;
    QString where = QStringLiteral("table %1").arg(d.table);
    if (!d.where.isEmpty())
        where += d.where.startsWith(QLatin1String("mail ")) ? QStringLiteral(", %1").arg(d.where)
                                                             : QStringLiteral(", row %1").arg(d.where);
    QString text = where + QStringLiteral(": ") + d.what;
    if (d.rowsNotRead >= 0)
        text += QStringLiteral(" (%1 row(s) not read)").arg(d.rowsNotRead);
    return text;
}

// Ends the child so that nothing it still writes is taken for the answer to the next request. A child
// that answered is asked to end (its input closed); a silent one is killed at once.
const char* const kEndedHere = "zedoEndedHere";
// Set once the child's first request ("loadDamage") was answered: what it wrote at its start is read.
const char* const kGreeted = "zedoGreeted";
// Set when the child told in its first answer that it could not open the older store.
const char* const kStoreNotOpened = "zedoStoreNotOpened";
// Set with kStoreNotOpened when the child told the store holds none of the older tables (damage for good).
const char* const kStoreHoldsNoTables = "zedoStoreHoldsNoTables";
// Set once the child answered a request that reads the store (a list or a mail, not "loadDamage"): it
// has walked the store's tables, so its "loadDamage" tells what a whole read meets.
const char* const kQueried = "zedoQueried";
// A Cistern that could not open the older store is followed by up to this many more before the store is
// taken as one that cannot be opened.
constexpr int kOpenRetries = 2;

void endChild(QProcess& process, bool answered)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.setProperty(kEndedHere, true);
    if (answered) {
        process.closeWriteChannel();
        if (process.waitForFinished(kEndTimeoutMs))
            return;
    }
    process.kill();
    process.waitForFinished(kEndTimeoutMs);
}
} // namespace

const char* OrlenMigrate::replyText(CisternReply reply)
{
    switch (reply) {
    case CisternReply::Answered:
        return "answered";
    case CisternReply::ItemFailed:
        return "the older store could not read it (Cistern answered \"crash\")";
    case CisternReply::NoAnswer:
        return "Cistern ended or gave no answer; it is started again for the next request";
    case CisternReply::NotAsked:
        return "Cistern could not be started or failed too often in a row";
    }
    return "";
}

void OrlenMigrate::loadCrashCount()
{
    if (m_crashCount >= 0)
        return;
    QSqlQuery q(db());
    m_crashCount = q.exec(QStringLiteral("SELECT fastdbCrashNumberSta FROM %1;").arg(kStateTable)) && q.next()
                       ? q.value(0).toInt()
                       : 0;
}

void OrlenMigrate::storeCrashCount()
{
    QSqlQuery q(db());
    q.exec(QStringLiteral("UPDATE %1 SET fastdbCrashNumberSta = %2 WHERE id == 1;").arg(kStateTable).arg(m_crashCount));
}

bool OrlenMigrate::ensureCistern(QProcess& process)
{
    // A Cistern ends by itself only when its input ends: one that ended while still asked has failed.
    if (process.state() == QProcess::NotRunning && !process.program().isEmpty() &&
        process.error() != QProcess::FailedToStart && !process.property(kEndedHere).toBool()) {
        takeCisternErrors(process);
        LOG_ERROR(0, "migration: Cistern ended (%s, exit code %d); it is started again",
                  process.exitStatus() == QProcess::CrashExit ? "crashed" : "by itself", process.exitCode());
        noteCisternFailure();
    }
    while (process.state() == QProcess::NotRunning) {
        process.setProperty(kEndedHere, false);
        process.setProperty(kGreeted, false);
        process.setProperty(kStoreNotOpened, false);
        process.setProperty(kStoreHoldsNoTables, false);
        process.setProperty(kQueried, false);
        if (m_crashCount > kCrashLimit)
            return false;
        process.setProgram(m_loc.cisternProgram);
        process.setArguments({});
        process.setReadChannel(QProcess::StandardOutput);
        // What Cistern writes on its standard error belongs in the log, not on the program's own.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Cistern reads the older data below its data root.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEDO_HOME"), m_loc.oldFolder);
        process.setProcessEnvironment(environment);
        process.start(QIODevice::ReadWrite);
        if (process.waitForStarted(10000))
            return true;
        ++m_crashCount;
        storeCrashCount();
        LOG_ERROR(0, "migration: Cistern (%s) cannot be started: %s; failure %d", qPrintable(m_loc.cisternProgram),
                  qPrintable(process.errorString()), m_crashCount);
    }
    return true;
}

OrlenMigrate::CisternReply OrlenMigrate::noAnswer(QProcess& process)
{
    ++m_crashCount;
    storeCrashCount();
    endChild(process, false);
    takeCisternErrors(process);
    noteCisternFailure();
    notePassingCause(LastingCause::CisternFailed);
    return CisternReply::NoAnswer;
}

void OrlenMigrate::cisternAnswered()
{
    // Cistern is alive, whatever it said.
    if (m_crashCount > 0) {
        m_crashCount = 0;
        storeCrashCount();
    }
}

OrlenMigrate::CisternReply OrlenMigrate::greet(QProcess& process)
{
    // A Cistern's first request is "loadDamage". One that could not open the older store says so in that
    // answer (a record about the store, CisternProtocol::NotOpened: memory or files ran short, the store
    // was away) and answers every later request "crash". One that cannot even answer this request ("crash")
    // has no store to read either.
    process.setProperty(kGreeted, true);
    process.write(kDamageCommand + '\n');
    const CisternAnswer::Result r = CisternAnswer::read(process, kAnswerTimeoutMs);
    takeCisternErrors(process);
    if (r.kind == CisternAnswer::Kind::NoAnswer)
        return noAnswer(process);
    QString why;
    bool openFailed = r.kind == CisternAnswer::Kind::Crashed;
    bool forGood = false;
    for (const CisternAnswer::Damage& d : CisternAnswer::parseDamage(r.line, nullptr))
        if (d.storeNotOpened()) {
            openFailed = true;
            forGood = forGood || d.storeHoldsNoTables();
            why += (why.isEmpty() ? QString() : QStringLiteral("; ")) + d.what;
        }
    // The greeting is no answer to anything asked: a Cistern that starts and then fails on every request
    // must not start over with a clean count each time. A store that holds none of the older tables says
    // so by its own bytes: another Cistern would read the same.
    if (openFailed && !forGood && m_openRetries < kOpenRetries) {
        // Opening can fail for a passing cause: another Cistern tries before any mail is given up.
        ++m_openRetries;
        noteCisternFailure();
        // Why it could not is logged; it is no damage of the store until the last try fails as well.
        LOG_ERROR(0, "migration: Cistern could not open the older store %s (%s); another Cistern is started",
                  qPrintable(m_loc.oldStoreFile()), qPrintable(why.isEmpty() ? QStringLiteral("no reason told") : why));
        endChild(process, true);
        takeCisternErrors(process);
        if (!ensureCistern(process)) {
            noteCisternFailure();
            return CisternReply::NotAsked;
        }
        return greet(process);
    }
    if (!openFailed)
        m_openRetries = 0;   // a later failure to open is a passing one again
    if (openFailed) {
        process.setProperty(kStoreNotOpened, true);
        process.setProperty(kStoreHoldsNoTables, forGood);
        if (forGood) {
            noteStoreDamage();
        } else {
            // No damage: a later start tries again. A Cistern that reads the store to its end then decides.
            noteCisternFailure();
            notePassingCause(LastingCause::StoreNotRead);
        }
        if (!m_storeNotOpenedTold) {
            m_storeNotOpenedTold = true;
            if (forGood)
                LOG_ERROR(0, "migration: the older store %s holds none of the older version's tables (%s): it is "
                             "damaged; none of its lists or mails can be read, and the store and every message file "
                             "are kept",
                          qPrintable(m_loc.oldStoreFile()), qPrintable(why));
            else
                LOG_ERROR(0, "migration: Cistern cannot open the older store %s (%s); what it cannot read is not moved "
                             "now, mails are asked again at a later start, and the older store is kept",
                          qPrintable(m_loc.oldStoreFile()), qPrintable(why.isEmpty() ? QStringLiteral("no reason told") : why));
        }
    }
    takeDamage(r.line);
    return CisternReply::Answered;
}

bool OrlenMigrate::cisternLacksStore(const QProcess& process)
{
    return process.property(kStoreNotOpened).toBool();
}

bool OrlenMigrate::storeHoldsNoTables(const QProcess& process)
{
    return process.property(kStoreHoldsNoTables).toBool();
}

bool OrlenMigrate::cisternQueried(const QProcess& process)
{
    return process.property(kQueried).toBool();
}

void OrlenMigrate::notePassingCause(LastingCause cause)
{
    // The first cause met in a start names it: what followed may be its consequence.
    if (m_passingCause == LastingCause::None)
        m_passingCause = cause;
}

OrlenMigrate::CisternReply OrlenMigrate::ask(QProcess& process, const QByteArray& request, QString& answer)
{
    answer.clear();
    loadCrashCount();
    if (m_crashCount > kCrashLimit || !ensureCistern(process)) {
        noteCisternFailure();
        notePassingCause(LastingCause::CisternFailed);
        return CisternReply::NotAsked;
    }
    if (!process.property(kGreeted).toBool()) {
        const CisternReply greeting = greet(process);
        if (greeting != CisternReply::Answered)
            return greeting;
        if (request == kDamageCommand)
            return CisternReply::Answered;   // the greeting was this very request; its records are taken
    }
    process.write(request + '\n');
    const CisternAnswer::Result r = CisternAnswer::read(process, kAnswerTimeoutMs);
    takeCisternErrors(process);
    if (r.kind == CisternAnswer::Kind::NoAnswer)
        return noAnswer(process);
    cisternAnswered();
    if (request != kDamageCommand && !cisternLacksStore(process))
        process.setProperty(kQueried, true);
    if (r.kind == CisternAnswer::Kind::Crashed) {
        // Only this item failed; Cistern answers the next request as usual. Whether that is damage or a
        // passing cause (memory short) its "loadDamage" tells: the caller asks it.
        if (request == kDamageCommand)
            noteStoreDamage();
        return CisternReply::ItemFailed;
    }
    answer = r.line;
    return CisternReply::Answered;
}

bool OrlenMigrate::collectDamage(QProcess& process)
{
    QString answer;
    const CisternReply reply = ask(process, kDamageCommand, answer);
    if (reply != CisternReply::Answered) {
        LOG_ERROR(0, "migration: Cistern did not tell what it met in the older store: %s", replyText(reply));
        if (reply == CisternReply::ItemFailed)
            noteStoreDamage();
        return false;
    }
    takeDamage(answer);
    return true;
}

void OrlenMigrate::takeDamage(const QString& answer)
{
    // A count of lost rows is believed only as far as the store file can hold rows.
    m_damage.setRowLimit(MigrateDecision::mostRowsIn(QFileInfo(m_loc.oldStoreFile()).size()));
    int malformed = 0;
    const QVector<CisternAnswer::Damage> records = CisternAnswer::parseDamage(answer, &malformed);
    for (const CisternAnswer::Damage& d : records)
        if (m_damage.add(d))
            LOG_ERROR(0, d.aboutWholeStore() && !d.where.isEmpty() ? "migration: the older store could not be read: %s"
                                                                   : "migration: the older store is damaged: %s",
                      qPrintable(describe(d)));
    if (malformed > 0)
        LOG_ERROR(0, "migration: %d record(s) of Cistern's damage report could not be read: \"%s\"", malformed,
                  qPrintable(answer.trimmed().left(200)));
    // A record of a passing cause (the store not opened, memory short) is no damage, nor is a message file
    // of an IMAP mail shorter than its row (a download cut short): the mail itself stays behind for it.
    const bool damaged = malformed > 0 || std::any_of(records.cbegin(), records.cend(), [](const CisternAnswer::Damage& d) {
                             return !d.passes() && !d.imapFileShort();
                         });
    if (damaged)
        noteStoreDamage();
    // The mails' own rows are told as mails not moved; the other tables' rows are counted here, and kept
    // in the status database before any answer of this Cistern is taken as moved.
    const qint64 rows = m_damage.rowsNotRead(CisternAnswer::kMailTable);
    if (rows != 0)
        storeRowsNotRead(rows);
}

void OrlenMigrate::storeRowsNotRead(qint64 rows)
{
    QSqlQuery q(db());
    if (rows < 0) {
        q.exec(QStringLiteral("UPDATE %1 SET listRowsNotRead = %2 WHERE id == 1;")
                   .arg(kStateTable)
                   .arg(MigrateDecision::kRowsNotCounted));
        return;
    }
    // A count not known stays not known.
    q.prepare(QStringLiteral("UPDATE %1 SET listRowsNotRead = max(listRowsNotRead, ?) WHERE id == 1 AND "
                             "listRowsNotRead >= 0;")
                  .arg(kStateTable));
    q.addBindValue(rows);
    q.exec();
}

void OrlenMigrate::takeCisternErrors(QProcess& process)
{
    const QByteArray said = process.readAllStandardError();
    if (said.isEmpty())
        return;
    for (const QByteArray& raw : said.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed().left(kErrorLineLimit);
        if (line.isEmpty() || m_cisternErrors.contains(line))
            continue;
        m_cisternErrors.insert(line);
        LOG_ERROR(0, "migration: Cistern wrote: %s", qPrintable(line));
    }
}

void OrlenMigrate::noteStoreDamage()
{
    if (m_damageNoted)
        return;
    m_damageNoted = true;
    QSqlQuery q(db());
    q.exec(QStringLiteral("UPDATE %1 SET storeDamageMet = 1 WHERE id == 1;").arg(kStateTable));
}

void OrlenMigrate::noteCisternFailure()
{
    if (m_cisternFailureNoted)
        return;
    m_cisternFailureNoted = true;
    QSqlQuery q(db());
    q.exec(QStringLiteral("UPDATE %1 SET cisternFailureMet = 1 WHERE id == 1;").arg(kStateTable));
}

OrlenMigrate::CisternReply OrlenMigrate::sendCommand(const QString& command, QProcess& process, QString& answer)
{
    const CisternReply reply = ask(process, command.toLocal8Bit(), answer);
    if (reply != CisternReply::Answered)
        LOG_ERROR(0, "migration: \"%s\" not answered: %s", qPrintable(command), replyText(reply));
    return reply;
}

OrlenMigrate::ListRead OrlenMigrate::askCistern(const QString& command, QString& answer)
{
    CisternProcess own;
    QProcess& process = m_commandCistern ? *m_commandCistern : own;
    const CisternReply reply = sendCommand(command, process, answer);
    // A list command answers what it could read; the damage report says what it could not.
    if (reply == CisternReply::Answered || reply == CisternReply::ItemFailed)
        collectDamage(process);
    switch (reply) {
    case CisternReply::Answered:
        return ListRead::Read;
    case CisternReply::ItemFailed:
        if (storeHoldsNoTables(process)) {
            noteStoreDamage();
            return ListRead::Damaged;
        }
        // Not opened, or memory ran short while this list was read: a later start asks again.
        if (cisternLacksStore(process) || m_damage.commandFailurePasses(command)) {
            notePassingCause(LastingCause::StoreNotRead);
            return ListRead::NotNow;
        }
        noteStoreDamage();
        return ListRead::Damaged;
    case CisternReply::NoAnswer:
    case CisternReply::NotAsked:
        notePassingCause(LastingCause::CisternFailed);
        return ListRead::NotNow;
    }
    return ListRead::NotNow;
}

OrlenMigrate::CisternReply OrlenMigrate::requestMailDump(QProcess& process, int mailId, QString& answer)
{
    return ask(process, QByteArray::number(mailId), answer);
}
