#pragma once
// A filter rule of one account: conditions on sender, recipients, subject and size, and an action
// (move to a folder, or delete). Copied by value.
#include "MailRecord.h"

#include <QMetaType>

#include <QString>
#include <QStringList>

struct MailFiterBase {
    int ruleId = 0;
    int accountId = 0;
    QString name;
    bool enabled = true;
    int seqNum = 0;
    QString senderKeys;       // ";"-separated keywords
    QString recipientKeys;
    QString subjectKeys;
    qint64 size = 0;          // KB (up to 10 digits: more than 32 bits hold)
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
    // A keyword matches a field that contains it, ignoring case; a keyword written as a contact,
    // "name<address>", matches by its address.
    bool matches(const MailRecord& mail) const;
    // The keywords of a ";"-separated text as they are compared (trimmed, contacts by address).
    static QStringList keywords(const QString& keys);
};
Q_DECLARE_METATYPE(MailFiterBase)
