#pragma once
// Shared pieces of the sending tests: an account on the fixture servers, what the SMTP sink stored, and the
// works the engine lists for a mail.
#include "../marrow/MarrowTestEnv.h"
#include "../marrow_net/TestServers.h"

#include "marrow/NetTransport.h"
#include "tessel/WorkInfo.h"

namespace SendTest {

// Every message of a sink store folder that contains marker, in the order the sink took them.
inline QList<SinkMessage> sinkMessages(const QString& store, const QString& marker)
{
    return TestServers::sinkMessages(store, marker);
}

inline QByteArray headerBlock(const QByteArray& raw)
{
    const int end = raw.indexOf("\r\n\r\n");
    return end < 0 ? raw : raw.left(end + 2);
}

// Statuses of the finished works the engine listed for a mail, oldest first.
inline QList<int> finishedWorkStatuses(int mailId)
{
    QList<QPair<int, int>> found;
    for (int i = 0; i < WorkInfoCount(); ++i) {
        const auto w = WorkInfoAt(i);
        if (w && w->mailId == mailId && w->status.load() != WorkInfo::Working)
            found << qMakePair(w->id, w->status.load());
    }
    std::sort(found.begin(), found.end());
    QList<int> out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

// An IMAP account of the fixture user alice on Dovecot (IMAPS) and the implicit-TLS SMTP sink.
inline int addAccount(const TestServers& servers, const QString& address, const QString& password)
{
    MailAccount a = EngineTest::serverAccount(servers, address, QStringLiteral("IMAP"), servers.port("imaps"));
    a.password = password;
    return EngineTest::addServerAccount(servers, a, QStringLiteral("alice"));
}

}
