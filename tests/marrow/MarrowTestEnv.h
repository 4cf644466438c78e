#pragma once
// Hand-made messages of the engine tests, and the shared engine set-up.
#include "../shared/EngineTestEnv.h"

#include "marrow/AccountMgr.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace MarrowTest {

using EngineTest::encodedWord;
using EngineTest::rfcDate;

// A plain-text UTF-8 message.
inline QByteArray makeMail(const QString& subject, const QString& from, const QString& to, const QDateTime& date,
                           const QString& body, const QString& cc = QString())
{
    QString h;
    h += QStringLiteral("From: %1\r\n").arg(from);
    h += QStringLiteral("To: %1\r\n").arg(to);
    if (!cc.isEmpty())
        h += QStringLiteral("Cc: %1\r\n").arg(cc);
    h += QStringLiteral("Subject: %1\r\n").arg(encodedWord(subject));
    h += QStringLiteral("Date: %1\r\n").arg(rfcDate(date));
    h += QStringLiteral("Message-ID: <%1@test>\r\n").arg(qHash(subject + from + date.toString()));
    h += QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\n");
    return h.toUtf8() + body.toUtf8().toBase64() + "\r\n";
}

// A message with one attachment of the given (raw, possibly hostile) file name.
inline QByteArray makeMailWithAttachment(const QString& subject, const QString& fileName, const QByteArray& data)
{
    QByteArray m;
    m += "From: a@example.com\r\nTo: b@example.com\r\nSubject: " + encodedWord(subject).toUtf8() + "\r\n";
    m += "Date: " + rfcDate(QDateTime::currentDateTimeUtc()).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\n";
    m += "--BOUND\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the file.\r\n";
    m += "--BOUND\r\nContent-Type: application/octet-stream; name=\"" + fileName.toUtf8() + "\"\r\n";
    m += "Content-Disposition: attachment; filename=\"" + fileName.toUtf8() + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + data.toBase64() + "\r\n--BOUND--\r\n";
    return m;
}

// The engine on a fresh data root (the set-up every engine-running test shares).
using Env = EngineTest::Env;

// A new engine on an empty data root (the previous one goes first) with the account "me@example.com";
// false when either could not be made.
inline bool freshEngineWithAccount(std::unique_ptr<Env>& env, int& account, int& inbox)
{
    env.reset();
    env.reset(new Env());
    if (!env->started)
        return false;
    account = env->addAccount(QStringLiteral("me@example.com"));
    inbox = account > 0 ? Env::inbox(account) : -1;
    return account > 0 && inbox > 0;
}

// An IMAP account "me@example.com" whose servers never answer (port 1): its server work stays queued.
inline int addOfflineImapAccount()
{
    MailAccount me;
    me.address = QStringLiteral("me@example.com");
    me.password = QStringLiteral("secret");
    me.protocol = QStringLiteral("IMAP");
    me.recvServer = me.sendServer = QStringLiteral("127.0.0.1");
    me.recvPort = me.sendPort = 1;
    return AccountMgr::Instance()->addAccountUnchecked(me);
}

inline QString dataFile(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("ZEDO_SOURCE_DIR")) + QStringLiteral("/tests/data/marrow/") + name;
}

}
