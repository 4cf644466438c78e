/*
 * Holds each account's re-entered password in memory behind one mutex, together with the failure
 * record it came with. setPassword stores a password, replacing and wiping any earlier one;
 * takePassword hands it out once and erases it. wipe zeroes the bytes before clearing, and it runs
 * on replacement, on handover and in the destructor.
 */
#include "IGroupFolderInfo.h"

#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QMutexLocker>

IGroupFolderInfo* IGroupFolderInfo::instance()
{
    return Singleton<IGroupFolderInfo>::instance();
}

IGroupFolderInfo::~IGroupFolderInfo()
{
    for (auto it = m_passwords.begin(); it != m_passwords.end(); ++it)
        wipe(*it);
}

void IGroupFolderInfo::wipe(std::string& s)
{
    // Writes through a volatile pointer are not dropped as unused. &s[0] is taken only when the
    // string is non-empty.
    volatile char* p = s.empty() ? nullptr : &s[0];
    for (std::size_t i = 0; p && i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

void IGroupFolderInfo::setPassword(const LoginFailData& data, const std::string& password, int type)
{
    QMutexLocker lock(&m_mutex);
    LoginFailData d = data;
    d.type = type;
    // insert replaces any earlier failure record of the same account.
    m_failures.insert(data.accountid, d);
    std::string& slot = m_passwords[data.accountid];
    wipe(slot);
    slot = password;
    LOG_INFO(1, "group folder: new password of account %d taken for service %d", data.accountid, type);
}

bool IGroupFolderInfo::takePassword(int accountId, std::string& password)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_passwords.find(accountId);
    if (it == m_passwords.end())
        return false;
    password = *it;
    wipe(*it);
    m_passwords.erase(it);
    return true;
}

bool IGroupFolderInfo::hasPassword(int accountId) const
{
    QMutexLocker lock(&m_mutex);
    return m_passwords.contains(accountId);
}

LoginFailData IGroupFolderInfo::lastFailure(int accountId) const
{
    QMutexLocker lock(&m_mutex);
    return m_failures.value(accountId, LoginFailData());
}
