#pragma once
// A filter rule of one account: conditions on sender, recipients, subject and size, and an action
// (move to a folder, or delete). Copied by value.
#include "MailRecord.h"

#include <QMetaType>

#include <QString>

struct MailFiterBase {
    int ruleId = 0;
    int accountId = 0;
    QString name;
    bool enabled = true;
    int seqNum = 0;
    QString senderKeys;       // ";"-separated keywords
    QString recipientKeys;
    QString subjectKeys;
    int size = 0;             // KB
    bool sizeLess = false;    // true: size below the threshold; false: at least the threshold
    bool useSender = false;
    bool useRecipients = false;
    bool useSubject = false;
    bool useSize = false;
    int matchAny = 0;         // 0: every active condition; else any one
    int deleteMail = 0;       // 0: move to folderId; else delete
    int folderId = -1;
    bool moveToFolder = false;
    bool applyToHistory = false;

    // Whether the rule's conditions hold for a mail; a rule without an active condition matches nothing.
    bool matches(const MailRecord& mail) const;
};
Q_DECLARE_METATYPE(MailFiterBase)
