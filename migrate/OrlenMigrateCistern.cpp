// Talking to Cistern: one request line, one answer line. A "crash" answer fails the one item asked for
// (a mail, or a command's folders, rules, labels, ...); a Cistern that cannot be started, ends or stays
// silent is started again for the next request, and after a few such failures in a row (no answer in
// between) it is not asked again. The count of those failures is kept in the status database.
#include "CisternAnswer.h"
#include "OrlenMigrate.h"

#include "tessel/Log.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kStateTable = QStringLiteral("sta_state");
// More failures than this in a row (no answer in between): Cistern is not asked again.
constexpr int kCrashLimit = 3;
// How long one answer may take.
constexpr int kAnswerTimeoutMs = 30000;
// How long a Cistern whose input was closed may take to end after the command it is reading.
constexpr int kEndTimeoutMs = 3000;

// Ends the child so that nothing it still writes is taken for the answer to the next request. A child
// that answered is asked to end (its input closed); a silent one is killed at once.
void endChild(QProcess& process, bool answered)
{
    if (process.state() == QProcess::NotRunning)
        return;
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
    while (process.state() == QProcess::NotRunning) {
        if (m_crashCount > kCrashLimit)
            return false;
        process.setProgram(m_loc.cisternProgram);
        process.setArguments({});
        process.setReadChannel(QProcess::StandardOutput);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

OrlenMigrate::CisternReply OrlenMigrate::ask(QProcess& process, const QByteArray& request, QString& answer)
{
    answer.clear();
    loadCrashCount();
    if (m_crashCount > kCrashLimit || !ensureCistern(process))
        return CisternReply::NotAsked;
    process.write(request + '\n');
    const CisternAnswer::Result r = CisternAnswer::read(process, kAnswerTimeoutMs);
    if (r.kind == CisternAnswer::Kind::NoAnswer) {
        ++m_crashCount;
        storeCrashCount();
        endChild(process, false);
        return CisternReply::NoAnswer;
    }
    // Cistern is alive, whatever it said.
    if (m_crashCount > 0) {
        m_crashCount = 0;
        storeCrashCount();
    }
    if (r.kind == CisternAnswer::Kind::Crashed) {
        // Only this item failed. A Cistern may write more lines for the same request (the command's own
        // answer, or one "crash" per failed lookup): this child ends, the next request gets a new one.
        endChild(process, true);
        return CisternReply::ItemFailed;
    }
    answer = r.line;
    return CisternReply::Answered;
}

OrlenMigrate::CisternReply OrlenMigrate::sendCommand(const QString& command, QProcess& process, QString& answer)
{
    const CisternReply reply = ask(process, command.toLocal8Bit(), answer);
    if (reply != CisternReply::Answered)
        LOG_ERROR(0, "migration: \"%s\" not answered: %s", qPrintable(command), replyText(reply));
    return reply;
}

bool OrlenMigrate::askCistern(const QString& command, QString& answer)
{
    CisternProcess process;
    return sendCommand(command, process, answer) == CisternReply::Answered;
}

OrlenMigrate::CisternReply OrlenMigrate::requestMailDump(QProcess& process, int mailId, QString& answer)
{
    return ask(process, QByteArray::number(mailId), answer);
}
