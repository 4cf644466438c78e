#pragma once
// The engine's index row of one mail, kept in memory for every stored mail and mirrored in the store.
#include <QString>
#include <QStringList>
#include <QVector>

enum MailFlag_e : quint32 {
    MAIL_READ = 1u << 0,
    MAIL_STAR = 1u << 1,
    MAIL_REPLIED = 1u << 2,
    MAIL_FORWARDED = 1u << 3,
    MAIL_ENCRYPTED = 1u << 4,
    MAIL_RECEIPT_REQUESTED = 1u << 5,   // the sender asked for a read receipt
    MAIL_RECEIPT_SENT = 1u << 6,        // we answered it
    MAIL_GROUP_SINGLE = 1u << 7,        // sent one by one to each recipient
    MAIL_TEMP = 1u << 8,                // opened from an outside file, not in the store
    MAIL_QUEUED = 1u << 9,              // waits in the outbox
    MAIL_UNSAVED = 1u << 10,            // a composer record never saved
    MAIL_PARSE_FAILED = 1u << 11        // the MIME layer could not read it; raw source kept
};

struct MailRecord {
    int id = -1;
    int folder = -1;
    int account = -1;
    QString subject;
    QString from;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    qint64 time = 0;            // ms since the epoch, UTC
    qint64 size = 0;
    quint32 flags = 0;
    int attachments = 0;        // attachments that are not inline images
    QString messageId;
    QString groupSent;          // recipients already served by a one-by-one send, ";"-joined
    QString sourcePath;         // temporary mails: the outside file
    QString sendError;          // waiting in the outbox after a failed send: why (its outbox row's last error)
    QVector<int> labels;
    // sort keys, memory only: handles into the engine's SortKeyTable (0 is the empty key)
    int senderKey = 0;
    int subjectKey = 0;

    bool has(quint32 f) const { return (flags & f) != 0; }
    void set(quint32 f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
};

struct AttachmentRecord {
    int index = -1;
    QString name;
    QString contentType;
    QString contentId;
    qint64 size = 0;
    bool isInline = false;
};
