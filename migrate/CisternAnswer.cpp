#include "CisternAnswer.h"

#include "CisternProtocol.h"
#include "DumpFormat.h"
#include "MigrateDecision.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace CisternAnswer {

Result read(QProcess& process, int timeoutMs)
{
    Result r;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine());
            if (line.trimmed() == QLatin1String(CisternProtocol::Crash)) {
                r.kind = Kind::Crashed;
                return r;
            }
            r.kind = Kind::Answered;
            r.line = line;
            return r;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || process.state() == QProcess::NotRunning)
            break;
        if (!process.waitForReadyRead(int(left)) && process.state() == QProcess::NotRunning)
            break;
    }
    // The child ended after printing a last line without its line end: that line is the answer.
    if (process.state() == QProcess::NotRunning && process.bytesAvailable() > 0) {
        const QString rest = QString::fromLocal8Bit(process.readAll());
        if (rest.trimmed() == QLatin1String(CisternProtocol::Crash)) {
            r.kind = Kind::Crashed;
            return r;
        }
        r.kind = Kind::Answered;
        r.line = rest;
    }
    return r;
}

namespace {
const QLatin1String kMailPrefix("mail ");
QString text(const std::string& field) { return QString::fromUtf8(field.data(), int(field.size())); }
} // namespace

int Damage::mailId() const
{
    if (!where.startsWith(kMailPrefix))
        return 0;
    bool isNumber = false;
    const int id = where.mid(kMailPrefix.size()).toInt(&isNumber);
    return isNumber && id > 0 ? id : 0;
}

bool Damage::aboutWholeStore() const
{
    return table == QLatin1String(CisternProtocol::StoreTable);
}

bool Damage::storeNotOpened() const
{
    return aboutWholeStore() && (where == QLatin1String(CisternProtocol::NotOpened) || storeHoldsNoTables());
}

bool Damage::passes() const
{
    // A record about the store without a place (an object index entry that cannot be read, a table list
    // that reads wrong) is damage of the file itself.
    return aboutWholeStore() && !where.isEmpty() && !storeHoldsNoTables();
}

bool Damage::storeHoldsNoTables() const
{
    return aboutWholeStore() && where == QLatin1String(CisternProtocol::NoTables);
}

bool Damage::imapFileShort() const
{
    return table == kMailTable && mailId() > 0 && what.startsWith(QLatin1String(CisternProtocol::ShortImapFile));
}

QString Damage::key() const
{
    return table + QLatin1Char('\n') + where + QLatin1Char('\n') + what;
}

QVector<Damage> parseDamage(const QString& answer, int* malformed)
{
    std::vector<DumpFormat::Record> records;
    // A bad escape or a cut record ends the list; what came before it still counts.
    const bool whole = DumpFormat::parseRecords(answer.toLocal8Bit().toStdString(), &records);
    int bad = whole ? 0 : 1;
    QVector<Damage> out;
    for (const DumpFormat::Record& r : records) {
        if (r.size() != 4 || r[0].empty() || r[2].empty()) {
            ++bad;
            continue;
        }
        Damage d;
        d.table = text(r[0]);
        d.where = text(r[1]);
        d.what = text(r[2]);
        if (!r[3].empty()) {
            bool isNumber = false;
            d.rowsNotRead = text(r[3]).toLongLong(&isNumber);
            if (!isNumber || d.rowsNotRead < 0) {
                ++bad;
                continue;
            }
        }
        out.append(d);
    }
    if (malformed)
        *malformed = bad;
    return out;
}

bool DamageLog::add(const Damage& damage)
{
    if (damage.rowsNotRead >= 0 && m_rowLimit >= 0 && damage.rowsNotRead > m_rowLimit) {
        m_rowsNotCounted.insert(damage.table);
    } else if (damage.rowsNotRead >= 0) {
        qint64& rows = m_rowsNotRead[damage.table];
        rows = std::max(rows, damage.rowsNotRead);
    }
    if (const int mail = damage.mailId())
        m_mails.insert(mail, damage);
    else if (damage.passes())
        m_passingCommands.insert(damage.where);
    const QString key = damage.key();
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    return true;
}

qint64 DamageLog::rowsNotRead(const QString& except) const
{
    // Records of the store that no table can be named for (index entries that cannot be read) are no rows
    // of a list: the records themselves are told, as they are.
    const QLatin1String store(CisternProtocol::StoreTable);
    for (const QString& table : m_rowsNotCounted)
        if (table != except && table != store)
            return MigrateDecision::kRowsNotCounted;
    qint64 sum = 0;
    for (auto it = m_rowsNotRead.cbegin(); it != m_rowsNotRead.cend(); ++it)
        if (it.key() != except && it.key() != store)
            sum += it.value();
    return sum;
}

} // namespace CisternAnswer
