#pragma once
// One mail by id. The list painters call these per row: they answer from the in-memory index.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class IMail {
public:
    QString Subject(int id) const;
    QString Sender(int id) const;                       // "Name <addr>"
    int Recipients(int id, QList<QString>& out) const;  // To; returns the count
    QStringList Recipients(int id) const;
    int CCRecipients(int id, QList<QString>& out) const;
    QStringList CCRecipients(int id) const;
    int BccRecipients(int id, QList<QString>& out) const;
    QStringList BccRecipients(int id) const;
    QDateTime Time(int id) const;
    int Size(int id) const;
    QString folderPath(int id) const;
    int Folder(int id) const;
    int getMailFolderType(int id) const;
    int toAccountID(int id) const;                       // -1 when none

    bool isReaded(int id) const;
    bool SetReaded(int id, bool read);
    bool isStar(int id) const;
    bool SetStar(int id, bool star);
    bool hasAttachment(int id) const;
    int AttachmentNumber(int id) const;
    // Attachment names (and sizes in bytes) in the order of the message.
    int Attachment(int id, QStringList& names, QList<qint64>* sizes = nullptr) const;
    // Extracts attachment `index` into the cache folder and returns its path; empty on failure.
    QString GetAttachment(int id, int index) const;
    int GetAttachment(int id, QList<QString>& paths) const;
    // Attachments `indexes` extracted from one reading of the message (a mail with hundreds of
    // attachments is not read once per attachment): their paths in the order asked, empty where one failed.
    QStringList GetAttachments(int id, const QList<int>& indexes) const;

    bool isEncryptedSend(int id) const;
    // Why the last sending attempt of a mail still in the outbox failed; empty when none failed.
    QString sendError(int id) const;
    bool replyFlag(int id) const;
    bool forwardFlag(int id) const;
    bool isDraft(int id) const;
    bool isSpam(int id) const;
    bool isDeleted(int id) const;
    bool isArchive(int id) const;
    bool isTempMail(int id) const;
    // The sender asked for a read receipt (one valid Disposition-Notification-To) and the mail is not junk.
    bool isReadReceipt(int id) const;
    // A read receipt for the mail went out.
    bool isHadReadReceipt(int id) const;
    bool isGroupSingleSend(int id) const;
    int GroupSingleSentList(int id, QString& sent) const;

    // 0 with the HTML body and the charset of those bytes (always UTF-8: the body is decoded from the
    // mail's own charset once, here); 1 when the message is not available.
    int htmlText(int id, QByteArray& bytes, QString& charset) const;
    // The folder where htmlText keeps copies of the mail's inline parts (its body's cid: pictures point
    // there as file: URLs); the only local files a view of that body may read. Empty without an engine.
    QString inlinePartFolder(int id) const;
    bool ReparseMime(int id);
    QString message(int id) const;                       // raw source
    QString emlPath(int id) const;
    // A temporary mail for the reader from an outside .eml file; -1 when the file is not a mail.
    int openEmlFile(const QString& path);
    bool delIfInvalid(int id);
    // Imports .eml files into a folder as a background work; returns the work id, -1 when refused.
    int importEmlFiles(const QStringList& paths, int folderId);
};
