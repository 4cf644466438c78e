// Servers that misbehave: silence, a wrong greeting, an endless line, a huge literal. Each ends the
// operation with a clear error, quickly, and the program goes on.
#include "net/AccountCheck.h"
#include "net/ImapResponses.h"
#include "net/ImapSession.h"
#include "net/MailboxNames.h"
#include "net/Pop3Session.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace marrow::net;

namespace {

// A loopback server on a free port that runs `script` on each accepted connection (until stopped).
class FakeServer {
public:
    // The address is value-initialised, so sin_port is 0 and bind takes any free port on loopback;
    // getsockname then reads back which one. The accept thread starts only after listen, so a
    // client that connects through port() right after construction waits in the backlog of 8 until
    // the thread reaches accept.
    explicit FakeServer(std::function<void(int)> script) : m_script(std::move(script))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // SO_REUSEADDR lets bind succeed on a port whose earlier connections still linger in
        // TIME_WAIT.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // getsockname writes the bound address back into a, including the port the kernel chose,
        // in network byte order.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 8);
        // Connections are served one at a time on this thread: the script runs to its end, then
        // the socket is closed, and that close is the hangup the client sees. A second connection,
        // such as wrongGreeting's POP3 check, is accepted only after the first script returns.
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Blocks until a client connects; the destructor's shutdown and close of the
                // listening socket make it fail, which ends the loop.
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    break;
                // Checked again after accept, so a connection that arrives while the server is
                // stopping is closed without running the script.
                if (!m_stop)
                    m_script(c);
                ::close(c);
            }
        });
    }
    // The flag is set first so that no further script runs, then shutdown wakes the blocked
    // accept, then join waits. A script still running, such as waitForHangup, holds join until its
    // client hangs up; each test declares its session after the server, so the session is
    // destroyed first.
    ~FakeServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    // Host byte order, ready as soon as the constructor returns.
    int port() const { return m_port; }

private:
    // Runs on the accept thread with the connected descriptor, which FakeServer closes once it
    // returns.
    std::function<void(int)> m_script;
    int m_fd = -1;
    int m_port = 0;
    // Atomic because the destructor writes it on the test thread while the accept thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// MSG_NOSIGNAL makes a send to a client that has hung up return an error instead of raising
// SIGPIPE, which would end the whole test process. Only a send of every byte counts as success,
// and a failed send is what ends flood.
bool say(int fd, const std::string& text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Reads one line (without CRLF); false when the client went away.
bool hear(int fd, std::string* line)
{
    // Cleared first, so on a false return line holds only the bytes of the line that never ended.
    line->clear();
    char c;
    // One byte per recv never reads past the line end, so what follows stays in the socket for the
    // next call. A recv of 0 (the client closed) or -1 ends the loop with false.
    while (::recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') {
            // Only a CR right before the LF is removed; a bare LF also ends a line, and a CR
            // anywhere else stays in it.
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
    // 64 KiB of 'A' with no line end, sent again and again: a reader that bounds its lines must
    // give up, since no end ever comes. The loop stops only when a send fails after the client has
    // closed.
    const std::string chunk(64 * 1024, 'A');
    while (say(fd, chunk)) {
    }
}

// Reads and drops whatever the client sends until it closes or an error comes: a server that
// accepts and never answers.
void waitForHangup(int fd)
{
    char buf[256];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

// The commands a fake server heard, read by the test once the client has its answers.
struct Heard {
    // The script adds on the accept thread while the test reads on its own, so both go through
    // this lock.
    std::mutex lock;
    std::vector<std::string> lines;

    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(line);
    }
    // Returns a copy taken under the lock, so the caller reads it without holding the lock.
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> g(lock);
        return lines;
    }
};

// An IMAP server that logs anyone in, answers LIST with `listReply` and STATUS for any name, and notes every
// command in `heard` (may be null).
std::function<void(int)> imapWithList(std::function<void(int, const std::string&)> listReply,
                                      std::shared_ptr<Heard> heard = nullptr)
{
    // Both are captured by value, since the returned function outlives this call and runs on the
    // accept thread; heard is shared so that the test keeps reading it.
    return [listReply, heard](int fd) {
        // AUTH=PLAIN is advertised, yet AUTHENTICATE is answered NO below, so a client has to get
        // in by LOGIN.
        say(fd, "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] fake ready\r\n");
        std::string line;
        while (hear(fd, &line)) {
            // With no space in the line, find gives npos: tag is then the whole line, and npos + 1
            // wraps to 0, so rest is the whole line as well.
            const std::string tag = line.substr(0, line.find(' '));
            // The STATUS answer echoes the mailbox argument exactly as it came, from after "STATUS
            // " up to the last " (", so a client that names a folder by any bytes gets its status
            // back.
            const std::string rest = line.substr(line.find(' ') + 1);
            // Only rest is kept, without the tag, so tests compare commands whatever tags the
            // client chose.
            if (heard)
                heard->add(rest);
            // rfind(x, 0) == 0 is a prefix test. The order of the branches matters: the LIST "" ""
            // test must come before the plain LIST one, or the separator query would reach
            // listReply.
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
            else if (rest.rfind("STATUS ", 0) == 0)
                say(fd, "* STATUS " + rest.substr(7, rest.rfind(" (") - 7)
                            + " (MESSAGES 1 UNSEEN 0 UIDNEXT 2 UIDVALIDITY 7)\r\n" + tag + " OK done\r\n");
            else if (rest.rfind("LOGOUT", 0) == 0) {
                // Returning ends the script; FakeServer then closes the connection.
                say(fd, "* BYE\r\n" + tag + " OK bye\r\n");
                return;
            } else
                say(fd, tag + " OK fine\r\n");
        }
    };
}

// A POP3 server that logs anyone in, holds two messages and answers UIDL with `uidl` (its whole answer).
std::function<void(int)> pop3WithUidl(std::string uidl)
{
    return [uidl](int fd) {
        say(fd, "+OK fake ready\r\n");
        std::string line;
        while (hear(fd, &line)) {
            // The text before the first space; a command without arguments, such as STAT, is the
            // whole line.
            const std::string verb = line.substr(0, line.find(' '));
            if (verb == "STAT")
                say(fd, "+OK 2 200\r\n");
            else if (verb == "LIST")
                say(fd, "+OK\r\n1 100\r\n2 100\r\n.\r\n");
            else if (verb == "UIDL") {
                // An empty answer stands for an endless one: flood sends filler with no
                // terminating line, for pop3Listing's "an answer without end".
                if (uidl.empty())
                    flood(fd);
                else
                    say(fd, uidl);
            } else if (verb == "CAPA" || verb == "AUTH")
                say(fd, "-ERR not here\r\n");
            else if (verb == "QUIT") {
                say(fd, "+OK bye\r\n");
                return;
            } else
                say(fd, "+OK\r\n");
        }
    };
}

// The 2 s time-out keeps the silent-server test short. maxReplyBytes of 1024 * 1024 is 16 of
// flood's 64 KiB chunks, and the tests that flood expect a protocol error, not a time-out.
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

// Compares the names from errorCodeName instead of the enum values, so a failed QCOMPARE prints
// readable names.
#define COMPARE_CODE(actual, expected) QCOMPARE(errorCodeName((actual).code), errorCodeName(expected))

class HostileTest : public QObject {
    Q_OBJECT

private slots:
    // The server reads and never answers, so checkLogin must end by its own 2 s time-out; the 15 s
    // bound leaves slack for a busy machine and still catches a time-out that is not applied.
    void silentServerTimesOut()
    {
        FakeServer server(waitForHangup);
        QElapsedTimer t;
        t.start();
        const TransportError e = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        COMPARE_CODE(e, TransportErrorCode::Timeout);
        QVERIFY2(t.elapsed() < 15000, "a 2 s time-out must not take much longer");
    }

    // An SMTP-style greeting. For IMAP either a protocol error or a time-out while waiting for a
    // proper greeting passes; for POP3 any failure with a message passes.
    void wrongGreeting()
    {
        // After the greeting the script holds the connection open until the client leaves, so the
        // POP3 connection is served only once the IMAP check has closed its own.
        FakeServer server([](int fd) { say(fd, "220 I am an SMTP server\r\n"); waitForHangup(fd); });
        const TransportError imap = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        QVERIFY(!imap.ok());
        QVERIFY(imap.code == TransportErrorCode::ProtocolError || imap.code == TransportErrorCode::Timeout);
        const TransportError pop = checkLogin(fakeConfig(server.port()), Protocol::Pop3);
        QVERIFY(!pop.ok());
        QVERIFY(!pop.message.isEmpty());
    }

    // A greeting line that never ends must fail with ProtocolError and the stated message, not run
    // into the time-out.
    void endlessGreetingLine()
    {
        FakeServer server([](int fd) { say(fd, "* OK "); flood(fd); });
        const TransportError e = checkLogin(fakeConfig(server.port()), Protocol::Imap);
        COMPARE_CODE(e, TransportErrorCode::ProtocolError);
        QVERIFY2(e.message.contains(QStringLiteral("more data than allowed")), qPrintable(e.message));
    }

    // The literal's count, 99999999999, exceeds 32 bits and is followed by endless filler; the
    // listing must fail with ProtocolError and leave the session disconnected.
    void hugeLiteralInList()
    {
        FakeServer server(imapWithList([](int fd, const std::string&) {
            say(fd, "* LIST () \"/\" {99999999999}\r\n");
            flood(fd);
        }));
        // connect goes through the greeting, CAPABILITY, login and the separator query, all
        // answered by imapWithList.
        ImapSession s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        ListedFolders folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY(!e.ok());
        COMPARE_CODE(e, TransportErrorCode::ProtocolError);
        QVERIFY(!s.isConnected());
    }

    // Folder names as a server lists them, in modified UTF-7 (RFC 3501, 5.1.3), worked out by hand from their
    // UTF-16: U+1F4F7 is D83D DCF7, "&2D3c9w-". A name in 8-bit (a server that speaks UTF-8 writes it as an
    // atom, a quoted string or a literal) or in a broken form shows as far as it can be read, and the folder
    // is named by the server's own bytes (`wire`, the name as the line carries it) in every command; the
    // listing goes on with the next folder.
    void listedNames_data()
    {
        // separator is written as the server writes it (quoted or NIL), listed is the name token
        // as it stands on the line, wire is the bytes the session must send back, and shown holds
        // the levels as displayed.
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QStringList>("shown");
        const QByteArray slash("\"/\"");
        QTest::newRow("beyond the basic plane") << slash << QByteArray("\"Fotos&2D3c9w-\"")
                                                << QByteArray("Fotos&2D3c9w-") << QStringList{"Fotos\U0001F4F7"};
        QTest::newRow("its child") << slash << QByteArray("\"Fotos&2D3c9w-/Kinder\"")
                                   << QByteArray("Fotos&2D3c9w-/Kinder") << QStringList{"Fotos\U0001F4F7", "Kinder"};
        // "&-" is modified UTF-7's escape for a single ampersand.
        QTest::newRow("an ampersand") << slash << QByteArray("\"Tom &- Jerry\"") << QByteArray("Tom &- Jerry")
                                      << QStringList{"Tom & Jerry"};
        // A high surrogate without its low half cannot be decoded, so the level is shown as
        // written.
        QTest::newRow("lone high surrogate") << slash << QByteArray("\"Fotos&2D0-\"") << QByteArray("Fotos&2D0-")
                                             << QStringList{"Fotos&2D0-"};
        QTest::newRow("unfinished base64") << slash << QByteArray("\"caf&AOk\"") << QByteArray("caf&AOk")
                                           << QStringList{"caf&AOk"};
        // Modified UTF-7 does not allow printable ASCII inside base64, so this level is shown as
        // written rather than decoded.
        QTest::newRow("printable ascii in base64") << slash << QByteArray("\"&AGE-\"") << QByteArray("&AGE-")
                                                   << QStringList{"&AGE-"};
        // An unquoted atom: only the broken level stays raw, and INBOX is still split off as its
        // own level.
        QTest::newRow("padding bits set, as an atom") << slash << QByteArray("INBOX/Bad&ZZZ-")
                                                      << QByteArray("INBOX/Bad&ZZZ-") << QStringList{"INBOX", "Bad&ZZZ-"};
        // A broken parent does not stop its child from being decoded.
        QTest::newRow("valid child of a broken parent") << slash << QByteArray("INBOX/Bad&ZZZ-/Kind&AOk-")
                                                        << QByteArray("INBOX/Bad&ZZZ-/Kind&AOk-")
                                                        << QStringList{"INBOX", "Bad&ZZZ-", "Kind\u00e9"};
        QTest::newRow("broken part below a good one") << slash << QByteArray("\"Fotos&2D3c9w-/&3Pc-\"")
                                                      << QByteArray("Fotos&2D3c9w-/&3Pc-")
                                                      << QStringList{"Fotos\U0001F4F7", "&3Pc-"};
        // {5} counts "caf" plus the two UTF-8 bytes of é: 3 + 2 = 5.
        QTest::newRow("8-bit literal") << slash << QByteArray("{5}\r\ncaf\xc3\xa9") << QByteArray("caf\xc3\xa9")
                                       << QStringList{"caf\u00e9"};
        QTest::newRow("8-bit atom") << slash << QByteArray("INBOX/Caf\xc3\xa9") << QByteArray("INBOX/Caf\xc3\xa9")
                                    << QStringList{"INBOX", "Caf\u00e9"};
        QTest::newRow("8-bit quoted") << slash << QByteArray("\"INBOX/\xe6\x96\x87\xe4\xbb\xb6 2\"")
                                      << QByteArray("INBOX/\xe6\x96\x87\xe4\xbb\xb6 2")
                                      << QStringList{"INBOX", "\u6587\u4ef6 2"};
        // A lone 0xE9 is not valid UTF-8, so it is shown as U+FFFD, while wire keeps the raw byte
        // and the folder can still be named.
        QTest::newRow("latin-1, not utf-8") << slash << QByteArray("\"Caf\xe9\"") << QByteArray("Caf\xe9")
                                            << QStringList{"Caf\ufffd"};
        QTest::newRow("escapes in a quoted name") << slash << QByteArray("\"Say \\\"hi\\\" \\\\ bye\"")
                                                  << QByteArray("Say \"hi\" \\ bye") << QStringList{"Say \"hi\" \\ bye"};
        // With NIL there is no hierarchy, so "/" stays inside one level; the next row writes nil
        // in lower case.
        QTest::newRow("no hierarchy (NIL)") << QByteArray("NIL") << QByteArray("\"Akte/2026\"")
                                            << QByteArray("Akte/2026") << QStringList{"Akte/2026"};
        QTest::newRow("no hierarchy, 8-bit") << QByteArray("nil") << QByteArray("Akte\xc3\xa9/1")
                                             << QByteArray("Akte\xc3\xa9/1") << QStringList{"Akte\u00e9/1"};
        QTest::newRow("no hierarchy, modified utf-7") << QByteArray("NIL") << QByteArray("\"Caf&AOk-/2026\"")
                                                      << QByteArray("Caf&AOk-/2026") << QStringList{"Caf\u00e9/2026"};
        // An empty level is kept as "" rather than merged away.
        QTest::newRow("an empty level") << slash << QByteArray("\"INBOX//Old\"") << QByteArray("INBOX//Old")
                                        << QStringList{"INBOX", "", "Old"};
        // A leading separator gives an empty first level.
        QTest::newRow("an empty first level") << slash << QByteArray("/home/x") << QByteArray("/home/x")
                                              << QStringList{"", "home", "x"};
    }

    // The row's name is listed between INBOX and Work, so the test also shows that its neighbours
    // come through unharmed. Levels are joined with '|' so that level boundaries show in the
    // comparison.
    void listedNames()
    {
        QFETCH(QByteArray, separator);
        QFETCH(QByteArray, listed);
        QFETCH(QByteArray, wire);
        QFETCH(QStringList, shown);
        const std::string sep = separator.toStdString();
        const std::string name = listed.toStdString();
        auto heard = std::make_shared<Heard>();
        // Copied into the lambda, which runs on the accept thread.
        FakeServer server(imapWithList([sep, name](int fd, const std::string& tag) {
            // Only the middle line uses the row's separator; INBOX and Work always use "/".
            say(fd, "* LIST () \"/\" INBOX\r\n* LIST (\\HasNoChildren) " + sep + " " + name
                        + "\r\n* LIST () \"/\" Work\r\n" + tag + " OK done\r\n");
        }, heard));
        ImapSession s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        ListedFolders folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY2(e.ok(), qPrintable(e.message));
        QStringList paths;
        for (const RemoteFolder& f : folders.rows)
            paths << shownMailboxPath(f.path).join(QLatin1Char('|'));
        QCOMPARE(paths, (QStringList{"INBOX", shown.join(QLatin1Char('|')), "Work"}));
        // The folder's name is its last shown level.
        QCOMPARE(folders.rows.at(1).name, shown.last());
        bool ok = false;
        // '/' goes with a quoted separator (every quoted one in the rows is "/"), '\0' with NIL;
        // re-encoding the stored path must give back the server's exact bytes.
        QCOMPARE(encodeMailboxPath(folders.rows.at(1).path, separator.startsWith('"') ? '/' : '\0', &ok), wire);
        QVERIFY(ok);
        // The session asks for it by those bytes (the server's separator is "/" for every name).
        FolderStatus status;
        // The fake server answers MESSAGES 1 for any name, so a count of 1 shows that the reply
        // was matched and read.
        const TransportError asked = s.folderStatus(folders.rows.at(1).path, &status);
        QVERIFY2(asked.ok(), qPrintable(asked.message));
        QCOMPARE(status.messageCount, 1);
        // The last command heard is the STATUS, and its mailbox argument must be the quoted server
        // bytes, not a re-encoding of the shown name.
        const std::vector<std::string> commands = heard->all();
        QVERIFY(!commands.empty());
        QCOMPARE(QByteArray::fromStdString(commands.back()),
                 "STATUS " + quotedArgument(wire) + " (MESSAGES UNSEEN UIDNEXT UIDVALIDITY)");
        // A name in an odd form does not end the session.
        QVERIFY(s.isConnected());
    }

    // Lines a hostile or broken server may send: a line that cannot be read (or names a folder no command can)
    // is passed over and the listing goes on without it, not whole; a stream that cannot be cut into answers
    // fails with a clear error. Nothing crashes or reads past what came.
    void hostileListLines_data()
    {
        // lines go between the INBOX line and the tagged OK; lists says whether listFolders
        // succeeds, paths which folders it keeps, and whole whether the listing counts as
        // complete.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("whole");
        const QByteArray work("* LIST () \"/\" Work\r\n");
        const QStringList both{"INBOX", "Work"};
        const QStringList inbox{"INBOX"};
        // The quote never closes on its line: that line is dropped, Work on the next line is still
        // listed, and whole is false because a line was lost.
        QTest::newRow("truncated quoted name") << QByteArray("* LIST () \"/\" \"INBOX/Wo\r\n") + work << true << both
                                               << false;
        // The literal announces 50 bytes but fewer arrive before the server stops sending, so the
        // answer can never be cut and the listing fails.
        QTest::newRow("literal longer than the answer") << QByteArray("* LIST () \"/\" {50}\r\nabc\r\n") << false
                                                        << QStringList() << false;
        // The flags never close, so the whole line is dropped and only INBOX remains.
        QTest::newRow("unclosed flags") << QByteArray("* LIST (\\HasChildren \"/\" Work\r\n") << true << inbox << false;
        QTest::newRow("no name") << QByteArray("* LIST () \"/\"\r\n") + work << true << both << false;
        // A separator must be a single byte; a line with two is dropped.
        QTest::newRow("separator of two bytes") << QByteArray("* LIST () \"//\" Work\r\n") << true << inbox << false;
        // 5000 open parentheses must neither crash the reader nor stop the listing.
        QTest::newRow("deep nesting") << QByteArray("* LIST ") + QByteArray(5000, '(') + "\r\n" + work << true << both
                                      << false;
        QTest::newRow("control byte in an atom") << QByteArray("* LIST () \"/\" Wo\x01rk\r\n") + work << true << both
                                                 << false;
        QTest::newRow("two broken lines") << QByteArray("* LIST (((( \"/\r\n* LIST \x01\x02\x03\r\n") + work << true
                                          << both << false;
        // The NUL is added as a char because a string literal would end at it; toStdString keeps
        // it, since it copies by size.
        QTest::newRow("nul in a quoted name") << QByteArray("* LIST () \"/\" \"Wo") + '\0' + "rk\"\r\n" + work << true << both
                                              << false;
        QTest::newRow("nul in a literal") << QByteArray("* LIST () \"/\" {5}\r\nWo") + '\0' + "rk\r\n" + work << true << both
                                          << false;
        // {6} covers "Wo\r\nrk", so that CRLF belongs to the literal and is no line end; the name
        // holding it is still dropped.
        QTest::newRow("line end in a literal") << QByteArray("* LIST () \"/\" {6}\r\nWo\r\nrk\r\n") + work << true
                                               << both << false;
        // One byte over the 65,536 the last row accepts: the literal is read past, but the name is
        // dropped.
        QTest::newRow("a literal of 65,537 bytes")
            << QByteArray("* LIST () \"/\" {65537}\r\n") + QByteArray(65537, 'x') + "\r\n" + work << true << both << false;
        QTest::newRow("unterminated quote, then the list goes on")
            << QByteArray("* LIST () \"/\" \"Archive\r\n") + work << true << both << false;
        // Untagged answers other than LIST are ignored without losing wholeness.
        QTest::newRow("other untagged lines") << QByteArray("* OK still here\r\n* 3 EXISTS\r\n") + work << true << both
                                              << true;
        // Extended data after the name is ignored, and the listing stays whole.
        QTest::newRow("extended data after the name")
            << QByteArray("* LIST (\\Subscribed) \"/\" Work (\"CHILDINFO\" (\"SUBSCRIBED\"))\r\n") << true << both
            << true;
        // A bare LF ends the line like CRLF.
        QTest::newRow("bare line ends") << QByteArray("* LIST () \"/\" Work\n") << true << both << true;
        // Exactly 65,536 bytes is still taken as a name.
        QTest::newRow("a literal of 65,536 bytes")
            << QByteArray("* LIST () \"/\" {65536}\r\n") + QByteArray(65536, 'x') + "\r\n" + work << true
            << QStringList{"INBOX", QString(65536, QLatin1Char('x')), "Work"} << true;
    }

    void hostileListLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, lists);
        QFETCH(QStringList, paths);
        QFETCH(bool, whole);
        const std::string text = lines.toStdString();
        FakeServer server(imapWithList([text](int fd, const std::string& tag) {
            say(fd, "* LIST () \"/\" INBOX\r\n" + text + tag + " OK done\r\n");
        }));
        ImapSession s(fakeConfig(server.port()));
        QVERIFY(s.connect().ok());
        ListedFolders folders;
        const TransportError e = s.listFolders(&folders);
        // When the listing must fail, only a non-empty message is required; folders is not looked
        // at.
        QCOMPARE(e.ok(), lists);
        if (!lists) {
            QVERIFY(!e.message.isEmpty());
            return;
        }
        QStringList listed;
        for (const RemoteFolder& f : folders.rows)
            listed << f.path.join(QLatin1Char('|'));
        QCOMPARE(listed, paths);
        QCOMPARE(bool(folders.whole), whole);
        // The session goes on: the next listing is read as well.
        QVERIFY(s.isConnected());
        // The script sends the same lines again on the same connection, so the second listing must
        // end with the same number of rows: nothing left over from the first answer is read into
        // it, and the rows are replaced, not appended.
        QVERIFY(s.listFolders(&folders).ok());
        QCOMPARE(folders.rows.size(), paths.size());
    }

    // Answers cut from the bytes as they come, in pieces: a line end or a literal split over pieces, a CR that
    // ends a literal, lines and literals at and past their bounds (a line of 16 bytes, a literal of 8 here).
    void answersCutFromTheStream_data()
    {
        // pieces are fed in order; answers are the answers expected out, without their final line
        // end; broken says whether the splitter gives up.
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QByteArrayList>("answers");
        QTest::addColumn<bool>("broken");
        // A CR and its LF in different pieces still make one line end.
        QTest::newRow("line end in pieces") << QByteArrayList{"* LIST () ", "\"/\" a\r", "\n* OK\r\n"}
                                            << QByteArrayList{"* LIST () \"/\" a", "* OK"} << false;
        // The 5 bytes of the literal are "abc" plus CR LF, so that CRLF belongs to the literal and
        // the answer ends only at the CRLF after ")".
        QTest::newRow("literal in pieces") << QByteArrayList{"* 1 FETCH {5}\r\nab", "c\r", "\n)\r\n"}
                                           << QByteArrayList{"* 1 FETCH {5}\r\nabc\r\n)"} << false;
        // After {3} and a bare LF the literal is "ab\r", keeping its CR, and the LF that follows
        // ends the answer.
        QTest::newRow("literal ending in CR, bare LF") << QByteArrayList{"* LIST {3}\nab\r\n"}
                                                       << QByteArrayList{"* LIST {3}\nab\r"} << false;
        QTest::newRow("CR LF after a literal") << QByteArrayList{"* LIST {2}\r\nab\r\n"}
                                               << QByteArrayList{"* LIST {2}\r\nab"} << false;
        // An answer still without its end is held back: no answer and no break, only NeedMore.
        QTest::newRow("unended answer waits") << QByteArrayList{"* OK\r\n* LIST", " () \"/\" a"}
                                              << QByteArrayList{"* OK"} << false;
        // "* LIST () " is 10 bytes, "\"/\" " 4 more and "ab" 2 more: 16, exactly the line bound,
        // so it is accepted.
        QTest::newRow("line of 16 bytes") << QByteArrayList{"* LIST () \"/\" ab", "\r\n"}
                                          << QByteArrayList{"* LIST () \"/\" ab"} << false;
        // 18 bytes with no line end is past the bound, so the splitter breaks without waiting for
        // the end.
        QTest::newRow("line of 18 bytes, unended") << QByteArrayList{"* LIST () \"/\" ab", "cd"} << QByteArrayList{}
                                                   << true;
        // The first answer still comes out; the 17-byte line breaks the stream, and the "* OK"
        // after it is never reached.
        QTest::newRow("line of 17 bytes, ended") << QByteArrayList{"* OK\r\n* LIST () \"/\" abc\r\n* OK\r\n"}
                                                 << QByteArrayList{"* OK"} << true;
        // "* 1 FETCH (A {8}" is 16 bytes and each literal is 8, so every line stays within its
        // bounds while the whole answer is far longer.
        QTest::newRow("each line bounded, not the answer")
            << QByteArrayList{"* 1 FETCH (A {8}\r\n12345678 B {8}\r\n", "12345678 C 123)\r\n"}
            << QByteArrayList{"* 1 FETCH (A {8}\r\n12345678 B {8}\r\n12345678 C 123)"} << false;
        // A count of 9 is over the literal bound of 8, so the stream breaks as soon as the count
        // is read.
        QTest::newRow("literal of 9 bytes") << QByteArrayList{"* OK\r\n* 1 FETCH {9}\r\n"} << QByteArrayList{"* OK"}
                                            << true;
        // After the first answer only 14 bytes arrive, under the 16-byte bound, so the break comes
        // from the CRs not followed by LF, not from length.
        QTest::newRow("lines ended by CR alone") << QByteArrayList{"* OK\r\n* A\r* B\r", "A1 OK\r"} << QByteArrayList{"* OK"}
                                                 << true;
        // A CR at a piece's end is held until the next piece shows whether LF follows.
        QTest::newRow("a CR at a piece's end, its LF in the next") << QByteArrayList{"* A\r", "\n* B\r\n"}
                                                                   << QByteArrayList{"* A", "* B"} << false;
        QTest::newRow("many answers in one piece") << QByteArrayList{"* A\r\n* B\n* C\r\n"}
                                                   << QByteArrayList{"* A", "* B", "* C"} << false;
    }

    // Every answer a piece completes is drained before the next piece is fed, and feeding stops at
    // Broken. next keeps its last value, so after the loop it is Broken only if the stream broke,
    // and problem() must be empty exactly when it did not.
    void answersCutFromTheStream()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QByteArrayList, answers);
        QFETCH(bool, broken);
        // The bounds the rows are built around: literals of 8 bytes, lines of 16.
        ResponseSplitter splitter(8, 16);
        QByteArrayList got;
        ResponseSplitter::Next next = ResponseSplitter::Next::NeedMore;
        for (const QByteArray& piece : pieces) {
            splitter.add(piece);
            QByteArray answer;
            while ((next = splitter.next(&answer)) == ResponseSplitter::Next::Response)
                got << answer;
            if (next == ResponseSplitter::Next::Broken)
                break;
        }
        QCOMPARE(got, answers);
        QCOMPARE(next == ResponseSplitter::Next::Broken, broken);
        QCOMPARE(splitter.problem().isEmpty(), !broken);
    }

    // The new UIDs of a COPYUID or APPENDUID code (RFC 4315): taken only from a whole, well-formed code.
    // Each new UID with the source UID in its place in the server's sets (RFC 4315: by position, not by value).
    void newUids_data()
    {
        // tagged is the whole tagged line, code the response code looked for, and sources and uids
        // the pairs expected, empty when the code must be refused.
        QTest::addColumn<QByteArray>("tagged");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QList<quint32>>("sources");   // 0 for APPENDUID
        QTest::addColumn<QList<quint32>>("uids");
        // 1:2,9 gives sources 1, 2, 9 and 5:7 gives 5, 6, 7, paired by position: 1-5, 2-6, 9-7.
        QTest::newRow("copy") << QByteArray("a1 OK [COPYUID 7 1:2,9 5:7] done") << QByteArray("COPYUID")
                              << QList<quint32>{1, 2, 9} << QList<quint32>{5, 6, 7};
        // The source set's order is kept as written, not sorted.
        QTest::newRow("copy, source set out of order") << QByteArray("a1 OK [COPYUID 38505 2,1 100:101] done")
                                                       << QByteArray("COPYUID") << QList<quint32>{2, 1}
                                                       << QList<quint32>{100, 101};
        QTest::newRow("copy, both sets out of order") << QByteArray("a1 OK [COPYUID 7 9,1:2 7,5:6] done")
                                                      << QByteArray("COPYUID") << QList<quint32>{9, 1, 2}
                                                      << QList<quint32>{7, 5, 6};
        // 2:1 and 6:5 are taken as 1:2 and 5:6, giving the pairs 1-5 and 2-6.
        QTest::newRow("copy, range written high to low") << QByteArray("a1 OK [COPYUID 7 2:1 6:5] done")
                                                         << QByteArray("COPYUID") << QList<quint32>{1, 2}
                                                         << QList<quint32>{5, 6};
        // With this row and the next, a range written high to low is accepted only as in the row
        // before: each set a single range, both written high to low.
        QTest::newRow("copy, one range high to low, the other low to high")
            << QByteArray("a1 OK [COPYUID 7 2:1 5:6] done") << QByteArray("COPYUID") << QList<quint32>{}
            << QList<quint32>{};
        QTest::newRow("copy, a range high to low among others") << QByteArray("a1 OK [COPYUID 7 3:2,9 5:7] done")
                                                                << QByteArray("COPYUID") << QList<quint32>{}
                                                                << QList<quint32>{};
        // A source named twice makes the whole code refused.
        QTest::newRow("copy, a source named twice") << QByteArray("a1 OK [COPYUID 7 1,1 5:6] done")
                                                    << QByteArray("COPYUID") << QList<quint32>{} << QList<quint32>{};
        // 1:11 names 11 messages, one more than the 10 the test passes to newUidsOf, so the code
        // is refused.
        QTest::newRow("copy, more than were copied") << QByteArray("a1 OK [COPYUID 7 1:11 5:15] done")
                                                     << QByteArray("COPYUID") << QList<quint32>{} << QList<quint32>{};
        QTest::newRow("copy without the copied set") << QByteArray("a1 OK [COPYUID 7 5:6] done") << QByteArray("COPYUID")
                                                     << QList<quint32>{} << QList<quint32>{};
        QTest::newRow("copy without either set") << QByteArray("a1 OK [COPYUID 7] done") << QByteArray("COPYUID")
                                                 << QList<quint32>{} << QList<quint32>{};
        QTest::newRow("copy, sets of different sizes") << QByteArray("a1 OK [COPYUID 7 1:3 5:6] done")
                                                       << QByteArray("COPYUID") << QList<quint32>{} << QList<quint32>{};
        // UID 0 is invalid.
        QTest::newRow("copy, uid 0") << QByteArray("a1 OK [COPYUID 7 1 0] done") << QByteArray("COPYUID")
                                     << QList<quint32>{} << QList<quint32>{};
        // 4294967296 is 2^32, one past the largest quint32.
        QTest::newRow("copy, uid beyond 32 bits") << QByteArray("a1 OK [COPYUID 7 1 4294967296] done")
                                                  << QByteArray("COPYUID") << QList<quint32>{} << QList<quint32>{};
        QTest::newRow("copy, a star") << QByteArray("a1 OK [COPYUID 7 1 5:*] done") << QByteArray("COPYUID")
                                      << QList<quint32>{} << QList<quint32>{};
        // 4294967295, the largest quint32, is accepted; APPENDUID pairs its UID with source 0.
        QTest::newRow("append") << QByteArray("a2 OK [APPENDUID 7 4294967295] done") << QByteArray("APPENDUID")
                                << QList<quint32>{0} << QList<quint32>{4294967295u};
        // A single append takes one UID, so a range of two is refused.
        QTest::newRow("append, a range for one message") << QByteArray("a2 OK [APPENDUID 7 5:6] done")
                                                         << QByteArray("APPENDUID") << QList<quint32>{}
                                                         << QList<quint32>{};
        QTest::newRow("append without a uid") << QByteArray("a2 OK [APPENDUID 7] done") << QByteArray("APPENDUID")
                                              << QList<quint32>{} << QList<quint32>{};
        // A UIDVALIDITY of 0 is refused.
        QTest::newRow("append, validity 0") << QByteArray("a2 OK [APPENDUID 0 5] done") << QByteArray("APPENDUID")
                                            << QList<quint32>{} << QList<quint32>{};
        QTest::newRow("no code") << QByteArray("a2 OK done") << QByteArray("APPENDUID") << QList<quint32>{}
                                 << QList<quint32>{};
    }

    void newUids()
    {
        QFETCH(QByteArray, tagged);
        QFETCH(QByteArray, code);
        QFETCH(QList<quint32>, sources);
        QFETCH(QList<quint32>, uids);
        NewUids made;
        // newUidsOf must return true exactly when pairs are expected; 10 is the number of messages
        // the command handled, as the "more than were copied" row shows.
        QCOMPARE(newUidsOf(tagged, code.constData(), 10, &made), !uids.isEmpty());
        QList<quint32> madeSources;
        QList<quint32> madeUids;
        for (const auto& p : qAsConst(made.pairs)) {
            madeSources << p.first;
            madeUids << p.second;
        }
        QCOMPARE(madeSources, sources);
        QCOMPARE(madeUids, uids);
    }

    // A folder listed again with the separator at its end (the root of a namespace, as some servers list it)
    // is one folder.
    void folderListedWithItsSeparatorIsOne()
    {
        // "INBOX/" with \Noselect, the separator at its end, must merge into INBOX, and INBOX
        // stays selectable.
        FakeServer server(imapWithList([](int fd, const std::string& tag) {
            say(fd, "* LIST () \"/\" INBOX\r\n* LIST (\\Noselect) \"/\" \"INBOX/\"\r\n* LIST () \"/\" \"INBOX/Work\"\r\n"
                        + tag + " OK done\r\n");
        }));
        ImapSession s(fakeConfig(server.port()));
        QVERIFY(s.connect().ok());
        ListedFolders folders;
        const TransportError e = s.listFolders(&folders);
        QVERIFY2(e.ok(), qPrintable(e.message));
        QStringList paths;
        for (const RemoteFolder& f : folders.rows)
            paths << f.path.join(QLatin1Char('|'));
        QCOMPARE(paths, (QStringList{"INBOX", "INBOX|Work"}));
        QVERIFY(folders.rows.first().selectable);
    }

    // A POP3 listing is taken only when read whole: every message once, each line a number and one printable
    // value. Anything else fails the listing with a clear error, and an endless answer is cut off.
    void pop3Listing_data()
    {
        QTest::addColumn<QByteArray>("answer");   // the server's answer to UIDL; empty: an endless one
        QTest::addColumn<int>("code");
        // Both messages the server holds (STAT and LIST both say 2) appear once each.
        QTest::newRow("whole") << QByteArray("+OK\r\n1 aaa\r\n2 bbb\r\n.\r\n") << int(TransportErrorCode::None);
        QTest::newRow("refused") << QByteArray("-ERR no UIDL here\r\n") << int(TransportErrorCode::Rejected);
        // Only one of the two messages is listed, so the listing is refused.
        QTest::newRow("a message left out") << QByteArray("+OK\r\n1 aaa\r\n.\r\n") << int(TransportErrorCode::ProtocolError);
        QTest::newRow("a line without its UIDL") << QByteArray("+OK\r\n1 aaa\r\n2\r\n.\r\n")
                                                 << int(TransportErrorCode::ProtocolError);
        QTest::newRow("an 8-bit byte in a UIDL") << QByteArray("+OK\r\n1 aaa\r\n2 caf\xc3\xa9\r\n.\r\n")
                                                 << int(TransportErrorCode::ProtocolError);
        // Number 0 fails the listing even though 1 and 2 are listed too.
        QTest::newRow("message number 0") << QByteArray("+OK\r\n0 aaa\r\n1 aaa\r\n2 bbb\r\n.\r\n")
                                          << int(TransportErrorCode::ProtocolError);
        QTest::newRow("a space before the number") << QByteArray("+OK\r\n 1 aaa\r\n2 bbb\r\n.\r\n")
                                                   << int(TransportErrorCode::ProtocolError);
        // An empty answer makes the script flood; the listing must end with a protocol error, not
        // with the time-out.
        QTest::newRow("an answer without end") << QByteArray() << int(TransportErrorCode::ProtocolError);
    }

    void pop3Listing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, code);
        FakeServer server(pop3WithUidl(answer.toStdString()));
        Pop3Session s(fakeConfig(server.port()));
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        Pop3Listing entries;
        const TransportError e = s.listMessages(&entries);
        QCOMPARE(errorCodeName(e.code), errorCodeName(TransportErrorCode(code)));
        if (!e.ok()) {
            QVERIFY(!e.message.isEmpty());
            // A failed listing leaves no rows behind: nothing partial is handed out.
            QVERIFY(entries.rows.isEmpty());
            return;
        }
        QCOMPARE(entries.rows.size(), 2);
        QCOMPARE(entries.rows.at(1).uidl, QStringLiteral("bbb"));
        QCOMPARE(entries.rows.at(1).size, qint64(100));
    }

    // The server never answers LIST and the time-out is 120 s, so only requestStop, called 300 ms
    // in from another thread, can end the blocked listFolders within the 20 s bound.
    void stopFromAnotherThread()
    {
        FakeServer server(imapWithList([](int fd, const std::string&) { waitForHangup(fd); }));
        ServerConfig c = fakeConfig(server.port());
        c.timeoutSeconds = 120;
        ImapSession s(c);
        const TransportError login = s.connect();
        QVERIFY2(login.ok(), qPrintable(login.message));
        // s is captured by reference; join below comes before s leaves scope, and a std::thread
        // still joinable when destroyed would end the program.
        std::thread stopper([&s] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.requestStop();
        });
        QElapsedTimer t;
        t.start();
        ListedFolders folders;
        const TransportError e = s.listFolders(&folders);
        stopper.join();
        COMPARE_CODE(e, TransportErrorCode::Stopped);
        QVERIFY(t.elapsed() < 20000);
    }
};

// Runs the tests without a GUI application; the moc include builds the Q_OBJECT code of a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(HostileTest)
#include "tst_hostile.moc"
