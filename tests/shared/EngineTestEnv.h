#pragma once
// The one set-up of every test that runs the engine: a fresh data root (ZEDO_HOME) with the real engine
// started on it, accounts made through the engine's own calls, and messages stored as the engine stores
// received mail. The engine stops when the environment goes.
#include "marrow/AccountMgr.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MarrowTypes.h"
#include "marrow/NetTransport.h"
#include "tessel/AppPaths.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

#include <memory>

namespace EngineTest {

inline QString rfcDate(const QDateTime& t)
{
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QStringLiteral(" +0000");
}

inline QString encodedWord(const QString& text)
{
    return QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(text.toUtf8().toBase64()));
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
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    // Stops the engine and starts it again on the same data root (what a restart of the program does).
    void restart()
    {
        ShutdownMarrowEnv();
        started = StartupMarrowEnv();
    }
    QString path() const { return dir.path(); }

    // An account without servers (protocol "IMAP" or "POP"); its id, -1 on failure.
    static int addAccount(const QString& address, const QString& protocol = QStringLiteral("IMAP"))
    {
        MailAccount a;
        a.address = address;
        a.password = QStringLiteral("secret");
        a.protocol = protocol;
        return addAccount(a);
    }
    // The account as given, without checking it against its servers; its id, -1 on failure.
    static int addAccount(MailAccount a)
    {
        QString error;
        const int id = AccountMgr::Instance()->addAccountUnchecked(a, &error);
        if (id < 0)
            qWarning("account not created: %s", qPrintable(error));
        return id;
    }
    static int folder(int account, int type) { return IMailFolder::Instance()->GetAccountSystemFolderID(account, type); }
    static int inbox(int account) { return IMailFolder::Instance()->inboxID(account); }

    // Stores a raw message as received mail; its id, -1 on failure.
    static int store(int folder, const QByteArray& raw, quint32 flags = 0)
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

// An account on the loopback test servers (servers.sh): it receives from recvPort with protocol ("IMAP" or
// "POP") and sends through "smtps", both over TLS, with the servers' password.
template <class Servers>
MailAccount serverAccount(const Servers& servers, const QString& address, const QString& protocol, int recvPort)
{
    MailAccount a;
    a.address = address;
    a.password = servers.password();
    a.protocol = protocol;
    a.recvServer = a.sendServer = QStringLiteral("127.0.0.1");
    a.recvPort = recvPort;
    a.sendPort = servers.port(QStringLiteral("smtps"));
    a.recvSSL = a.sendSSL = true;
    return a;
}

// Creates such an account without checking it, logging in as user and trusting the servers' test
// certificate unless told not to; its id, -1 on failure.
template <class Servers>
int addServerAccount(const Servers& servers, MailAccount a, const QString& user, bool trustTestCa = true)
{
    QString error;
    const int id = AccountMgr::Instance()->addAccountUnchecked(a, &error);
    if (id < 0) {
        qWarning("account not created: %s", qPrintable(error));
        return id;
    }
    NetTransport::setLoginUser(id, user);
    if (trustTestCa)
        NetTransport::setExtraCaFile(id, servers.caFile());
    return id;
}

// Runs what was queued to this thread so far, and what that queued in turn, for a few hops (an engine
// event handed to the window, then a queued signal of the window to its panes).
inline void drainThisThread(int hops = 3)
{
    for (int i = 0; i < hops; ++i) {
        auto ran = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [ran]() { *ran = true; }, Qt::QueuedConnection);
        for (int round = 0; !*ran && round < 10000; ++round)
            QCoreApplication::processEvents();
    }
}

// Waits (up to two minutes) until the worker and every account's thread ran what was posted so far, then
// handles the events they handed to this thread, for settleMs more when asked; false when they did not finish.
inline bool drainEngine(int settleMs = 0)
{
    auto done = std::make_shared<QAtomicInt>(0);
    MarrowCore::get()->postBehindAll([done]() { done->storeRelease(1); });
    QElapsedTimer t;
    t.start();
    while (done->loadAcquire() == 0 && t.elapsed() < 120000)
        QTest::qWait(20);
    drainThisThread();
    if (settleMs > 0)
        QTest::qWait(settleMs);
    return done->loadAcquire() == 1;
}


}
