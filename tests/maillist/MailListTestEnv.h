#pragma once
// Set-up shared by the mail list tests: a fresh data root with the engine started, one account,
// and mails stored through the engine's own message store.
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

namespace MailListTest {

inline QString rfcDate(const QDateTime& t)
{
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QStringLiteral(" +0000");
}

// A UTF-8 message; with attachmentName set it carries one attachment of that name.
inline QByteArray makeMail(const QString& subject, const QString& from, const QString& to, const QDateTime& date,
                           const QString& body = QStringLiteral("hello"), const QString& attachmentName = QString())
{
    QByteArray m;
    m += "From: " + from.toUtf8() + "\r\nTo: " + to.toUtf8() + "\r\n";
    m += "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    m += "Date: " + rfcDate(date).toUtf8() + "\r\n";
    m += "Message-ID: <" + QByteArray::number(qHash(subject + from + date.toString())) + "@test>\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (attachmentName.isEmpty()) {
        m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += body.toUtf8().toBase64() + "\r\n";
        return m;
    }
    m += "Content-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\n";
    m += "--BOUND\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8() + "\r\n";
    m += "--BOUND\r\nContent-Type: application/octet-stream; name=\"" + attachmentName.toUtf8() + "\"\r\n";
    m += "Content-Disposition: attachment; filename=\"" + attachmentName.toUtf8() + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + QByteArray("data").toBase64() + "\r\n--BOUND--\r\n";
    return m;
}

class Env {
public:
    Env()
    {
        qputenv("ZEDO_HOME", dir.path().toUtf8());
        ResetDataRootForTests();
        started = StartupMarrowEnv();
        if (!started)
            qWarning("engine not started: %s", qPrintable(MarrowStartupError()));
    }
    ~Env() { ShutdownMarrowEnv(); }
    int addAccount(const QString& address)
    {
        MailAccount a;
        a.address = address;
        a.password = QStringLiteral("secret");
        QString error;
        return AccountMgr::Instance()->addAccountUnchecked(a, &error);
    }
    int store(int folder, const QByteArray& raw, quint32 flags = 0)
    {
        QString error;
        const int id = MarrowCore::get()->storeMessage(folder, raw, flags, &error);
        if (id < 0)
            qWarning("store failed: %s", qPrintable(error));
        return id;
    }
    QTemporaryDir dir;
    bool started = false;
};

}
