#pragma once
// The migration's end-to-end set-up: an older client's data written into a fresh data root, the real
// engine started on it, and what the engine should hold afterwards.
#include "OldStoreFixture.h"

#include "MailFileStore.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>

namespace FerrowTest {

inline bool startEngine(const QString& home)
{
    qputenv("ZEDO_HOME", home.toUtf8());
    ResetDataRootForTests();
    return StartupMarrowEnv();
}

// The older mails that must arrive: a message file, not deleted or of type 3, in a folder of an
// account, and (IMAP) a file long enough.
inline QSet<int> expectedMails(const OldStoreFixture::Content& c)
{
    QSet<int> out;
    for (const auto& m : c.mails) {
        const auto* folder = c.folder(m.row.uFolderID);
        if (!m.writeFile || m.row.iDelFalg == 2 || m.row.iMailType == 3 || !folder ||
            folder->sLocalPath.find('/') == std::string::npos)
            continue;
        if (folder->iProtocol == 2 && std::int64_t(m.message.size()) - 4 < std::int64_t(m.row.rAdudSize) - 10)
            continue;
        if (std::find(c.poisonMailIds.begin(), c.poisonMailIds.end(), m.row.uDbMailUid) != c.poisonMailIds.end())
            continue;
        out.insert(int(m.row.uDbMailUid));
    }
    return out;
}

inline int accountOf(const QString& address)
{
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& a : accounts)
        if (a.address == address)
            return a.id;
    return -1;
}

// Every stored mail id.
inline QSet<int> storedMails()
{
    QSet<int> ids;
    MarrowCore::get()->store().loadMails([&](MailRecord& r) { ids.insert(r.id); });
    return ids;
}

inline QString labelName(int id)
{
    for (const MailLabel& l : IMailLabel().allMailLabels())
        if (l.id == id)
            return l.name;
    return QString();
}

} // namespace FerrowTest
