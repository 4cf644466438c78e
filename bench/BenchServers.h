#pragma once
// The tests' Dovecot for the benchmarks that talk to a real server: started by tests/marrow_net/servers.sh
// ("dovecot-only") in a temporary state folder of its own and stopped by its pid when this goes. Mail is put
// into a user's maildir as files (written in tmp/, renamed into cur/), not sent by APPEND nor copied by a
// process per file: a folder of 100,000 messages costs the time it takes to generate them, and none of it is
// measured.
#include "net/ServerConfig.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

class BenchServers {
public:
    BenchServers();
    ~BenchServers();
    BenchServers(const BenchServers&) = delete;
    BenchServers& operator=(const BenchServers&) = delete;

    // Starts Dovecot; false (told on stderr) when it did not start.
    bool start();
    // Starts Dovecot and puts the first n messages of the benchmarks' corpus (RealisticMail) into alice's inbox,
    // after the tests' seed mail, and prints their count and size; false (told on stderr) when either failed.
    bool startWithCorpus(int n);
    // A connection for user on the server's port named as in the state folder ("imaps", "pop3s"): implicit TLS,
    // the test certificate trusted.
    marrow::net::ServerConfig config(const QString& portName, const QString& user = QStringLiteral("alice")) const;
    QString password() const;
    QString caFile() const;
    int port(const QString& portName) const;

private:
    // Puts count messages, message(0) ... message(count - 1), into a user's folder in that order (so their UIDs
    // follow it); false (told on stderr) when one could not be written. bytes gets their total size.
    bool putMail(const QString& user, const QString& folder, int count,
                 const std::function<QByteArray(int)>& message, qint64* bytes) const;
    bool run(const QStringList& args, QByteArray* out = nullptr) const;

    QString m_script;
    QTemporaryDir m_state;
    bool m_started = false;
};
