#pragma once
// The filter rules of each account, in the order they are applied, and their application to mail.
#include "MailFiterBase.h"

#include <QList>
#include <QString>
#include <QVector>

class IFilterRule {
public:
    static IFilterRule* getInstance();

    // The account's rules in order; returns their number.
    int all(int accountId, QList<MailFiterBase>& rules) const;
    // Stores the account's whole list in the given order; 0 when stored.
    // Account -1 holds rules of no account (kept, acting on no mail).
    int save(int accountId, QList<MailFiterBase>& rules);
    // A readable text of what the rule does.
    QString description(const MailFiterBase& rule) const;
    // Applies the account's enabled rules to the mails (the first matching rule acts); returns the
    // number of mails moved or deleted.
    int apply(int accountId, const QVector<int>& mailIds);
    // Runs them as an engine work (listed, with progress, stoppable) in short steps on the engine's
    // worker thread; the work's id, -1 when the folder does not exist.
    int startRunOnFolder(int folderId);
};
