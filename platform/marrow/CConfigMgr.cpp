/*
 * Reads settings through a cache kept by this object, filled from the store under a "cfg/" prefix.
 * Writes go through the core's store writer, and the cache is updated only after the store accepts
 * the value. The typed accessors forward to SettingsReaders, and each account's signature is a
 * UTF-8 HTML file.
 */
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
    // Without a core the value is empty and nothing is cached, so a later call asks the store
    // again.
    if (!core)
        return QString();
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.constFind(key);
    if (it != m_cache.cend())
        return *it;
    // An unset key is cached too, as the empty text the store gives, so the store is asked once
    // per key.
    const QString v = core->store().setting(QStringLiteral("cfg/") + key);
    m_cache.insert(key, v);
    return v;
}

bool CConfigMgr::set(const QString& key, const QString& value)
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    // Written by the store's writer, which keeps the cache in its order; nothing is held while it runs.
    return core->written([&](const StoreWrite& w) {
        // A refused write leaves the cache untouched, so get keeps returning the earlier value.
        if (!core->store().setSetting(w, QStringLiteral("cfg/") + key, value))
            return false;
        QMutexLocker lock(&m_mutex);
        m_cache.insert(key, value);
        return true;
    });
}

// The typed accessors read and write through the one reader of each key.
QRect CConfigMgr::mainWindowGeometry()
{
    return SettingsReaders::mainWindowGeometry();
}

void CConfigMgr::setMainWindowGeometry(const QRect& r)
{
    SettingsReaders::setMainWindowGeometry(r);
}

bool CConfigMgr::isMainWindowMaximized()
{
    return SettingsReaders::mainWindowMaximized();
}

void CConfigMgr::setMainWindowMaximized(bool maximized)
{
    SettingsReaders::setMainWindowMaximized(maximized);
}

bool CConfigMgr::isJavascriptEnabled()
{
    return SettingsReaders::javascriptEnabled();
}

bool CConfigMgr::isDomainComboBoxEditable()
{
    return SettingsReaders::domainComboBoxEditable();
}

static QString signaturePath(int accountId)
{
    // Account 7 gives DataPath of "signatures/7.html".
    return DataPath(QStringLiteral("signatures/%1.html").arg(accountId));
}

QString CConfigMgr::getUserSignFromFile(int accountId)
{
    if (accountId < 0)
        return QString();
    bool ok = false;
    const QByteArray data = MessageFiles::read(signaturePath(accountId), &ok);
    // A failed read gives an empty signature, the same as when none was saved.
    return ok ? QString::fromUtf8(data) : QString();
}

bool CConfigMgr::saveUserSignToFile(int accountId, QString html, QString& out)
{
    out.clear();
    if (accountId < 0)
        return false;
    const QString path = signaturePath(accountId);
    QString error;
    // out was cleared first, so on failure the caller never sees a path.
    if (!MessageFiles::writeAtomically(path, html.toUtf8(), true, &error)) {
        LOG_ERROR(1, "signature of account %d not saved: %s", accountId, qPrintable(error));
        return false;
    }
    out = path;
    return true;
}
