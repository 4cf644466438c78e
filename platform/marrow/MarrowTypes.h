#pragma once
// Records and codes shared between the mail engine and the windows that use it.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <string>
#include <vector>

// List-group ids live at and above this, above every mail id; the temporary mails of the composer count
// down from just below it.
constexpr int kGroupIdBase = 0x40000000;

// Scopes of a search key.
enum SearchScope_e {
    SEARCH_SENDER = 0,
    SEARCH_RECIPIENTS = 1,
    SEARCH_SUBJECT = 2,
    SEARCH_TEXT = 3,
    SEARCH_ATTACHMENT = 4,
    SEARCH_DATE = 5,        // key: a number of days ("0" = no limit)
    SEARCH_ACCOUNT_ID = 6,  // key: account id in decimal
    SEARCH_CONTACT = 8,     // key: an address; mails from or to it
    SEARCH_ACCOUNT = 9      // key: an account address
};

// A search: (text, scope) pairs. Keys of different scopes combine with AND, keys of one scope too.
typedef QList<QPair<QString, SearchScope_e>> KeyList;

// The composer's record handed to IMailSender.
struct MAIL_INFO {
    QString subject;
    QString sender;                         // "Name <addr>" on send, the address in a draft
    QStringList to;
    QStringList cc;
    QStringList bcc;
    bool massToSingle = false;
    bool encrypted = false;
    QDateTime time;
    QList<QPair<QString, QString>> attachments;   // (path, shown name)
    QString body;                           // HTML
    int mailId = -1;
    int accountId = -1;
    QString password;
    bool readReceipt = false;
    // Files and folders the body's local pictures may be read from: the inline parts of the mail the
    // composer started from and the pictures the person inserted. Each picture of the body found there
    // travels as a part of the message shown by cid:; any other local reference is left out.
    QStringList pictureSources;
};

// Server defaults of one mail domain.
struct DOMAIN_INFO {
    std::string imapServer;
    std::string popServer;
    std::string smtpServer;
    int imapPort = 143;
    int imapSSLPort = 993;
    int popPort = 110;
    int popSSLPort = 995;
    int smtpPort = 25;
    int smtpSSLPort = 465;
    // Whether each server is reached over SSL (its SSL port) rather than its plain port with STARTTLS.
    bool imapSSL = true;
    bool popSSL = true;
    bool smtpSSL = true;
    // IMAP is the domain's default receive protocol (POP otherwise).
    bool imapDefault = true;
    // The servers want the part before the at sign as login name instead of the whole address.
    bool loginWithLocalPart = false;
    // A PEM file of certificates trusted for this domain's servers besides the system's (may be empty).
    std::string trustedCertFile;
};

// A label; each label also shows as a folder of type 11 below the label node.
struct MailLabel {
    int id = -1;
    QString name;
    QString color;          // "#rrggbb"
    int mfID = -1;          // its folder
    int order = 0;
    bool editable = true;
    bool isValid() const { return id > 0; }
    bool operator==(const MailLabel& o) const { return id == o.id; }
};

// Kinds of EV_MAIL_LIST_CHANGED.
enum MailListChangeKind {
    ListRebuilt = 0,       // the list was rebuilt or sorted
    ListMailsAdded = 1,
    ListMailsChanged = 2,
    ListMailsRemoved = 3
};

// Payload of EV_MAIL_LIST_CHANGED: kind is a MailListChangeKind.
struct MailListChange {
    int kind = ListRebuilt;
    QVector<int> ids;
    int folderId = -1;
};

// Folder types.
enum MailFolderType_e {
    MF_ACCOUNT = 1,
    MF_GROUP = 2,
    MF_INBOX = 3,
    MF_DRAFTS = 4,
    MF_SENT = 5,
    MF_DELETED = 6,
    MF_JUNK = 7,
    MF_COMMON = 8,
    MF_STAR = 9,
    MF_LABEL_NODE = 10,
    MF_LABEL = 11,
    MF_ARCHIVE = 12,
    MF_USER = 13
};

// Sort ids of IMailList::sortBy.
enum MailSortId_e {
    SORT_READ = 0,
    SORT_ATTACHMENT = 2,
    SORT_SENDER = 3,
    SORT_RECIPIENTS = 4,
    SORT_SUBJECT = 5,
    SORT_TIME = 6,
    SORT_SIZE = 7,
    SORT_FOLDER = 8
};

// Bus payload records.
struct LoginFailData {
    // The code for a refused name or password: the window asks for the password again, then resumes
    // the receive or the send that failed.
    static constexpr int PasswordRefused = 5;
    // The service that failed (`type`).
    enum Service { ReceiveService = 1, SendService = 2, ContactsService = 3 };

    int accountid = 0;
    int errorCode = 0;
    QString message;
    int type = ReceiveService;
    bool bWait = false;
    int mailId = 0;
    QString sendText;
    bool bRecvNew = false;
    QString server;   // "host:port" of the server that refused (an untrusted certificate is looked up by it)
};

struct NewMailData {
    int accountID = 0;
    std::vector<int> newMailIDs;
    int mailCount = 0;
};

struct NewMailTipData {
    int accountID = 0;
    QString title;
    QString text;
};

struct HistoryReceiceFinishData {
    int nAccountID = 0;
    bool bRetry = false;
    bool bNoRetry = false;
    bool bAllFinished = false;
};

Q_DECLARE_METATYPE(SearchScope_e)
Q_DECLARE_METATYPE(KeyList)
Q_DECLARE_METATYPE(MailLabel)
Q_DECLARE_METATYPE(MailListChange)
Q_DECLARE_METATYPE(LoginFailData)
Q_DECLARE_METATYPE(NewMailData)
Q_DECLARE_METATYPE(NewMailTipData)
Q_DECLARE_METATYPE(HistoryReceiceFinishData)
