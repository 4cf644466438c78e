#include "CConfigMgr.h"

#include "MarrowCore.h"
#include "MessageFiles.h"
#include "SettingsReaders.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QMutexLocker>

QString CConfigMgr::get(SET_ITEM id)
{
    return get(itemKey(id));
}

bool CConfigMgr::set(SET_ITEM id, const QString& value)
{
    return set(itemKey(id), value);
}

QString CConfigMgr::get(const QString& key)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return QString();
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.constFind(key);
    if (it != m_cache.cend())
        return *it;
    const QString v = core->store().setting(QStringLiteral("cfg/") + key);
    m_cache.insert(key, v);
    return v;
}

bool CConfigMgr::set(const QString& key, const QString& value)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    QMutexLocker lock(&m_mutex);
    if (!core->store().setSetting(QStringLiteral("cfg/") + key, value))
        return false;
    m_cache.insert(key, value);
    return true;
}

QRect CConfigMgr::mainWindowGeometry()
{
    const QStringList p = get(QStringLiteral("mainWindowGeometry")).split(QLatin1Char(','));
    if (p.size() != 4)
        return QRect();
    return QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
}

void CConfigMgr::setMainWindowGeometry(const QRect& r)
{
    set(QStringLiteral("mainWindowGeometry"),
        QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
}

bool CConfigMgr::isMainWindowMaximized()
{
    return get(QStringLiteral("mainWindowMaximized")) == QLatin1String("true");
}

void CConfigMgr::setMainWindowMaximized(bool maximized)
{
    set(QStringLiteral("mainWindowMaximized"), maximized ? QStringLiteral("true") : QStringLiteral("false"));
}

bool CConfigMgr::isLocked()
{
    return SettingsReaders::switchValue(get(QString::fromLatin1(SettingsReaders::KEY_IS_LOCK)), false);
}

bool CConfigMgr::isJavascriptEnabled()
{
    return get(QStringLiteral("javascriptEnabled")) == QLatin1String("true");
}

bool CConfigMgr::isDomainComboBoxEditable()
{
    // Offered unless switched off: "false" in any letter case or "0".
    const QString v = get(QStringLiteral("domainComboBoxEditable")).trimmed();
    return v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && v != QLatin1String("0");
}

static QString signaturePath(int accountId)
{
    return DataPath(QStringLiteral("signatures/%1.html").arg(accountId));
}

QString CConfigMgr::getUserSignFromFile(int accountId)
{
    if (accountId < 0)
        return QString();
    bool ok = false;
    const QByteArray data = MessageFiles::read(signaturePath(accountId), &ok);
    return ok ? QString::fromUtf8(data) : QString();
}

bool CConfigMgr::saveUserSignToFile(int accountId, QString html, QString& out)
{
    out.clear();
    if (accountId < 0)
        return false;
    const QString path = signaturePath(accountId);
    QString error;
    if (!MessageFiles::writeAtomically(path, html.toUtf8(), true, &error)) {
        LOG_ERROR(1, "signature of account %d not saved: %s", accountId, qPrintable(error));
        return false;
    }
    out = path;
    return true;
}
