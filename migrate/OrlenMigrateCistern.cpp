// Talking to Cistern: one request line, one answer line, and the count of its failures, kept in the
// status database so that it survives restarts.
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
// A mail Cistern fails on is asked for once more, then given up.
constexpr int kAttemptsPerMail = 2;

void endChild(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(3000);
}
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

bool OrlenMigrate::sendCommand(const QString& command, QProcess& process, QString& answer)
{
    answer.clear();
    loadCrashCount();
    if (m_crashCount > kCrashLimit || !ensureCistern(process))
        return false;
    process.write(command.toLocal8Bit() + '\n');
    CisternAnswer::Result r = CisternAnswer::read(process, kAnswerTimeoutMs);
    bool crashed = false;
    if (r.kind == CisternAnswer::Kind::Crashed) {
        // The store reported an error; the command's own answer still follows on the next line.
        crashed = true;
        ++m_crashCount;
        storeCrashCount();
        r = CisternAnswer::read(process, kAnswerTimeoutMs);
    }
    if (r.kind != CisternAnswer::Kind::Answered) {
        // Whatever this child still writes must not be taken for the answer to the next request.
        endChild(process);
        LOG_ERROR(0, "migration: Cistern gave no answer to \"%s\"", qPrintable(command));
        return true;
    }
    if (!crashed && m_crashCount > 0) {
        m_crashCount = 0;
        storeCrashCount();
    }
    answer = r.line;
    return true;
}

bool OrlenMigrate::askCistern(const QString& command, QString& answer)
{
    CisternProcess process;
    return sendCommand(command, process, answer);
}

bool OrlenMigrate::requestMailDump(QProcess& process, int mailId, QString& answer)
{
    for (int attempt = 1;; ++attempt) {
        answer.clear();
        loadCrashCount();
        if (m_crashCount > kCrashLimit || !ensureCistern(process))
            return false;
        process.write(QString::number(mailId).toLocal8Bit() + '\n');
        const CisternAnswer::Result r = CisternAnswer::read(process, kAnswerTimeoutMs);
        if (r.kind == CisternAnswer::Kind::Answered) {
            if (m_crashCount > 0) {
                m_crashCount = 0;
                storeCrashCount();
            }
            answer = r.line;
            return !answer.isEmpty();
        }
        // A store error, a child that died or stayed silent: counted, and the child is ended so that
        // nothing it still writes reaches the next request. A fresh one gets the next try.
        ++m_crashCount;
        storeCrashCount();
        endChild(process);
        LOG_ERROR(0, "migration: Cistern failed on older mail %d (%s); failure %d", mailId,
                  r.kind == CisternAnswer::Kind::Crashed ? "store error" : "no answer", m_crashCount);
        if (attempt >= kAttemptsPerMail)
            return false;
    }
}
