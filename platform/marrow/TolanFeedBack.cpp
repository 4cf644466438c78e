#include "TolanFeedBack.h"

#include "MarrowCore.h"
#include "tessel/Log.h"

namespace {
QString phoneKey(int accountId)
{
    return QStringLiteral("feedback/phone/%1").arg(accountId);
}
}

bool TolanFeedBack::getFeedBackPowerByID(int accountId, bool& allowed)
{
    Q_UNUSED(accountId);
    allowed = false;
    return MarrowCore::get() != nullptr;
}

bool TolanFeedBack::getFeedBack(int accountId, bool show)
{
    Q_UNUSED(show);
    LOG_INFO(1, "feedback for account %d not opened: the feedback service is not available", accountId);
    return false;
}

bool TolanFeedBack::getNimboPhoneByID(int accountId, std::string& phone)
{
    MarrowCore* core = MarrowCore::get();
    if (!core || core->account(accountId).id < 0)
        return false;
    const QString value = core->store().setting(phoneKey(accountId));
    if (value.isEmpty())
        return false;
    phone = value.toStdString();
    return true;
}

bool TolanFeedBack::setNimboPhoneByID(int accountId, const std::string& phone)
{
    MarrowCore* core = MarrowCore::get();
    const QString value = QString::fromStdString(phone).trimmed();
    if (!core || core->account(accountId).id < 0 || value.isEmpty())
        return false;
    return core->setSetting(phoneKey(accountId), value);
}

bool TolanFeedBack::deleteNimboPhoneById(int accountId)
{
    MarrowCore* core = MarrowCore::get();
    return core && core->setSetting(phoneKey(accountId), QString());
}
