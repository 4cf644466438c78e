// Servers that misbehave: silence, a wrong greeting, an endless line, a huge literal. Each ends the
// operation with a clear error, quickly, and the program goes on.
#include "net/AccountCheck.h"
#include "net/ImapSession.h"
#include "net/Pop3Session.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace marrow::net;

namespace {

// A loopback server on a free port that runs `script` on each accepted connection (until stopped).
class FakeServer {
public:
    explicit FakeServer(std::function<void(int)> script) : m_script(std::move(script))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 8);
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    break;
                if (!m_stop)
                    m_script(c);
                ::close(c);
            }
        });
    }
    ~FakeServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    std::function<void(int)> m_script;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool say(int fd, const std::string& text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Reads one line (without CRLF); false when the client went away.
bool hear(int fd, std::string* line)
{
    line->clear();
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') {
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            return true;
        }
        *line += c;
    }
    return false;
}

// Sends filler until the client hangs up.
void flood(int fd)
{
    const std::string chunk(64 * 1024, 'A');
    while (say(fd, chunk)) {
    }
}

void waitForHangup(int fd)
{
    char buf[256];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

// An IMAP server that logs anyone in and answers LIST with `listReply`.
std::function<void(int)> imapWithList(std::function<void(int, const std::string&)> listReply)
{
    return [listReply](int fd) {
        say(fd, "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] fake ready\r\n");
        std::string line;
        while (hear(fd, &line)) {
            const std::string tag = line.substr(0, line.find(' '));
            const std::string rest = line.substr(line.find(' ') + 1);
            if (rest.rfind("CAPABILITY", 0) == 0)
                say(fd, "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n" + tag + " OK done\r\n");
            else if (rest.rfind("AUTHENTICATE", 0) == 0)
                say(fd, tag + " NO not here\r\n");
            else if (rest.rfind("LOGIN", 0) == 0)
                say(fd, tag + " OK logged in\r\n");
            else if (rest.rfind("LIST \"\" \"\"", 0) == 0)   // the hierarchy separator, asked at login
                say(fd, "* LIST (\\Noselect) \"/\" \"\"\r\n" + tag + " OK done\r\n");
            else if (rest.rfind("LIST", 0) == 0)
                listReply(fd, tag);
            else if (rest.rfind("LOGOUT", 0) == 0) {
                say(fd, "* BYE\r\n" + tag + " OK bye\r\n");
                return;
            } else
                say(fd, tag + " OK fine\r\n");
        }
    };
}

ServerConfig fakeConfig(int port)
{
    ServerConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port;
    c.security = Security::None;
    c.user = QStringLiteral("ann");
    c.password = QStringLiteral("pw");
    c.timeoutSeconds = 2;
    c.maxReplyBytes = 1024 * 1024;
    return c;
}

}

#define COMPARE_CODE(actual, expected) QCOMPARE(errorCodeName((actual).code), errorCodeName(expected))

class HostileTest : public QObject {
    Q_OBJECT

private slots:
    void silentServerTimesOut()
    {
        FakeServer server(waitForHangup);
        QElapsedTimer t;
        t.start();
        const TransportError e = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        COMPARE_CODE(e, TransportErrorCode::Timeout);
        QVERIFY2(t.elapsed() < 15000, "a 2 s time-out must not take much longer");
    }

    void wrongGreeting()
    {
        FakeServer server([](int fd) { say(fd, "220 I am an SMTP server\r\n"); waitForHangup(fd); });
        const TransportError imap = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        QVERIFY(!imap.ok());
        QVERIFY(imap.code == TransportErrorCode::ProtocolError || imap.code == TransportErrorCode::Timeout);
        const TransportError pop = checkLogin(fakeConfig(server.port()), Protocol::Pop3);
        QVERIFY(!pop.ok());
        QVERIFY(!pop.message.isEmpty());
    }

    void endlessGreetingLine()
    {
        FakeServer server([](int fd) { say(fd, "* OK "); flood(fd); });
        const TransportError e = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        COMPARE_CODE(e, TransportErrorCode::ProtocolError);
        QVERIFY2(e.message.contains(QStringLiteral("more data than allowed")), qPrintable(e.message));
    }

    void hugeLiteralInList()
    {
        FakeServer server(imapWithList([](int fd, const std::string&) {
            say(fd, "* LIST () \"/\" {99999999999}\r\n");
            flood(fd);
        }));
        ImapSession s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        QList<RemoteFolder> folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY(!e.ok());
        COMPARE_CODE(e, TransportErrorCode::ProtocolError);
        QVERIFY(!s.isConnected());
    }

    void brokenListReply()
    {
        FakeServer server(imapWithList([](int fd, const std::string& tag) {
            say(fd, "* LIST (((( \"/\r\n* LIST \x01\x02\x03\r\n" + tag + " OK done\r\n");
        }));
        ImapSession s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        QList<RemoteFolder> folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY(!e.ok());
        QVERIFY(!e.message.isEmpty());
        QVERIFY(folders.isEmpty());
    }

    // Folder names as a server lists them, in modified UTF-7 (RFC 3501, 5.1.3), worked out by hand from their
    // UTF-16: U+1F4F7 is D83D DCF7, "&2D3c9w-". A form that is not valid keeps its raw text, and the listing
    // goes on with the next folder.
    void listedNames_data()
    {
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("beyond the basic plane") << QByteArray("\"Fotos&2D3c9w-\"") << QStringList{"Fotos\U0001F4F7"};
        QTest::newRow("its child") << QByteArray("\"Fotos&2D3c9w-/Kinder\"")
                                   << QStringList{"Fotos\U0001F4F7", "Kinder"};
        QTest::newRow("an ampersand") << QByteArray("\"Tom &- Jerry\"") << QStringList{"Tom & Jerry"};
        QTest::newRow("lone high surrogate") << QByteArray("\"Fotos&2D0-\"") << QStringList{"Fotos&2D0-"};
        QTest::newRow("unfinished base64") << QByteArray("\"caf&AOk\"") << QStringList{"caf&AOk"};
        QTest::newRow("printable ascii in base64") << QByteArray("\"&AGE-\"") << QStringList{"&AGE-"};
        QTest::newRow("broken part below a good one") << QByteArray("\"Fotos&2D3c9w-/&3Pc-\"")
                                                      << QStringList{"Fotos\U0001F4F7", "&3Pc-"};
        QTest::newRow("8-bit literal") << QByteArray("{5}\r\ncaf\xc3\xa9") << QStringList{"caf\u00e9"};
    }

    void listedNames()
    {
        QFETCH(QByteArray, listed);
        QFETCH(QStringList, path);
        const std::string name = listed.toStdString();
        FakeServer server(imapWithList([name](int fd, const std::string& tag) {
            say(fd, "* LIST () \"/\" INBOX\r\n* LIST () \"/\" " + name + "\r\n* LIST () \"/\" Work\r\n" + tag
                        + " OK done\r\n");
        }));
        ImapSession s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        QList<RemoteFolder> folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY2(e.ok(), qPrintable(e.message));
        QStringList paths;
        for (const RemoteFolder& f : folders)
            paths << f.path.join(QLatin1Char('|'));
        QCOMPARE(paths, (QStringList{"INBOX", path.join(QLatin1Char('|')), "Work"}));
        QVERIFY(s.isConnected());
    }

    // A folder listed again with the separator at its end (the root of a namespace, as some servers list it)
    // is one folder.
    void folderListedWithItsSeparatorIsOne()
    {
        FakeServer server(imapWithList([](int fd, const std::string& tag) {
            say(fd, "* LIST () \"/\" INBOX\r\n* LIST (\\Noselect) \"/\" \"INBOX/\"\r\n* LIST () \"/\" \"INBOX/Work\"\r\n"
                        + tag + " OK done\r\n");
        }));
        ImapSession s(fakeConfig(server.port()));
        QVERIFY(s.connect().ok());
        QList<RemoteFolder> folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY2(e.ok(), qPrintable(e.message));
        QStringList paths;
        for (const RemoteFolder& f : folders)
            paths << f.path.join(QLatin1Char('|'));
        QCOMPARE(paths, (QStringList{"INBOX", "INBOX|Work"}));
        QVERIFY(folders.first().selectable);
    }

    void stopFromAnotherThread()
    {
        FakeServer server(imapWithList([](int fd, const std::string&) { waitForHangup(fd); }));
        ServerConfig c = fakeConfig(server.port());
        c.timeoutSeconds = 120;
        ImapSession s(c);
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        std::thread stopper([&s] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.requestStop();
        });
        QElapsedTimer t;
        t.start();
        QList<RemoteFolder> folders;
        const TransportError e = s.listFolders(&folders);
        stopper.join();
        COMPARE_CODE(e, TransportErrorCode::Stopped);
        QVERIFY(t.elapsed() < 20000);
    }
};

QTEST_GUILESS_MAIN(HostileTest)
#include "tst_hostile.moc"
