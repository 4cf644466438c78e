#include "UDiskMail.h"

#include "CConfigMgr.h"
#include "IMailSender.h"
#include "MarrowCore.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

UDiskMail* UDiskMail::instance()
{
    return Singleton<UDiskMail>::instance();
}

unsigned long UDiskMail::serialFromUuid(const QString& uuid)
{
    QString hex;
    for (const QChar c : uuid)
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex.append(c);
        else if (c != QLatin1Char('-'))
            return 0;
    if (hex.isEmpty())
        return 0;
    bool ok = false;
    const unsigned long v = hex.left(8).toULong(&ok, 16);
    return ok ? v : 0;
}

QString UDiskMail::uuidOfDevice(const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    const QDir dir(QStringLiteral("/dev/disk/by-uuid"));
    for (const QFileInfo& link : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == target)
            return link.fileName();
    return QString();
}

unsigned long UDiskMail::GetDiskSerialNo(const QString& path)
{
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return 0;
    const unsigned long serial = serialFromUuid(uuidOfDevice(QString::fromLocal8Bit(volume.device())));
    if (serial == 0)
        LOG_INFO(0, "no serial number known for the volume of %s", qPrintable(path));
    return serial;
}

unsigned long UDiskMail::GetDiskSerialNo(char driveLetter)
{
    Q_UNUSED(driveLetter);
    return GetDiskSerialNo(GetAppPath());
}

bool UDiskMail::isNimboExist()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    const QString domain = Singleton<CConfigMgr>::instance()->get(QStringLiteral("ServiceMailDomain")).trimmed();
    if (domain.isEmpty())
        return false;
    const QString suffix = QLatin1Char('@') + domain;
    for (const MailAccount& a : core->accounts())
        if (a.address.trimmed().endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

int UDiskMail::getFaildMail()
{
    if (!MarrowCore::get())
        return 0;
    IMailSender* sender = Singleton<IMailSender>::instance();
    int n = 0;
    for (int id : sender->outbox())
        if (!sender->sendError(id).isEmpty())
            ++n;
    return n;
}

int UDiskMail::sendFaildMail()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return 0;
    IMailSender* sender = Singleton<IMailSender>::instance();
    int n = 0;
    for (int id : sender->outbox()) {
        if (sender->sendError(id).isEmpty())
            continue;
        if (sender->continueSend(core->mail(id).account, id, true))
            ++n;
        else
            LOG_ERROR(1, "failed mail %d could not be queued again", id);
    }
    LOG_INFO(1, "%d failed mail(s) queued again", n);
    return n;
}

void UDiskMail::cancel()
{
    m_cancelled = true;
}

void UDiskMail::resetData()
{
    m_cancelled = false;
}
