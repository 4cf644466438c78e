#pragma once
// One mail account as the engine stores it; a plain value record copied freely.
#include <QString>

struct MailAccount {
    int id = -1;
    QString address;
    QString password;           // never logged
    QString displayName;
    QString senderName;
    QString protocol = QStringLiteral("IMAP");   // "IMAP" or "POP"
    QString recvServer;
    QString sendServer;
    QString memberAccount;
    QString memberPassword;     // never logged
    int recvInterval = 15;      // minutes
    int recvPort = 993;
    int sendPort = 465;
    bool regularRecv = true;
    bool saveSentMail = true;
    bool recvSSL = true;
    bool sendSSL = true;
    bool publicMailbox = false;
    bool readReceiptDefault = false;
    bool imapKeepLocal = true;
    bool autoHistory = false;

    bool IsImap() const { return protocol.compare(QLatin1String("IMAP"), Qt::CaseInsensitive) == 0; }
    QString email() const { return address; }
};
