/*
 * Sizes come from the local store only: the byte sizes of an account's mail records, summed under
 * the engine's read lock.
 */
#include "CheckMailSize.h"
#include "EngineLocks.h"

#include "EngineEvents.h"
#include "MarrowCore.h"
#include "tessel/Notify.h"

#include <QReadLocker>

MsgSizeData CheckMailSize::getMsgDateByAcc(const QString& address) const
{
    MsgSizeData out;
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return out;
    int account = -1;
    // When several accounts match the address (case ignored), the last one listed wins.
    for (const MailAccount& a : core->accounts())
        if (a.address.compare(address, Qt::CaseInsensitive) == 0)
            account = a.id;
    if (account < 0)
        return out;
    qint64 bytes = 0;
    const QVector<int> ids = core->viewIds(account);
    EngineReadLocker lock(&core->lock());
    for (int id : ids)
        if (const MailRecord* r = core->mailUnlocked(id))
            bytes += r->size;
    // Rounds up to whole KB: 1 or 1024 bytes give "1", 1025 gives "2", no mail gives "0";
    // capacityKB stays empty.
    out.usedKB = QString::number((bytes + 1023) / 1024);
    return out;
}

bool CheckMailSize::startCheckMailSize()
{
    MarrowCore* core = MarrowCore::get();
    if (!core)
        return false;
    for (const MailAccount& a : core->accounts()) {
        QString text = a.address;
        // Each notification carries the account's address as its data, copied into a local because
        // the notification takes a non-const pointer.
        ExecNotify(NOTIFY_STORAGE, EV_MAILBOX_SIZE, &text);
    }
    return true;
}
