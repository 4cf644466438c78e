#pragma once
// Where crash reports are mailed: an SMTP server, the sender mailbox with its password and further
// recipients. Read from its own settings file (not one of the files attached to reports); empty by
// default, and then no report leaves the machine.
#include <QString>
#include <QStringList>

struct ReportMailbox {
    QString server;       // "host" (port 25) or "host:port"; port 465 speaks TLS from the start
    QString login;        // the sender mailbox, also the first recipient
    QString password;
    QStringList recipients;
    QString caFile;       // extra CA bundle for the server's certificate; empty: the system's

    // Keys of the settings file.
    static const char* serverKey() { return "server"; }
    static const char* loginKey() { return "login"; }
    static const char* passwordKey() { return "password"; }
    static const char* recipientsKey() { return "recipients"; }
    static const char* caFileKey() { return "cafile"; }

    static ReportMailbox load(const QString& iniPath);
    bool isConfigured() const;
    // "smtp://host:25" or "smtps://host:465"; empty when the server text is not a plain host[:port].
    QString url() const;
    // The login first, then the other recipients (";" or "," separated), each a plain address once.
    QStringList allRecipients() const;
};
