// Fetching against Dovecot on loopback: drafts are stored on the server, a new UIDVALIDITY brings no
// duplicates, older mail is collected on request, POP3 deletes on the server only when asked to, only what
// is whole and on the disk here, and forgets nothing from a listing it could not read whole.
#include "SyncTestBase.h"

#include "../shared/RawStoreSql.h"
#include "marrow/MessageFiles.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What the disk holds after a power cut, as far as this process's syncs decide it: a store's write-ahead log
// as it was when it was last synced (frames written after are lost), and in each folder the names it held
// when it was last synced (a file renamed or made after is lost). Noted by the fsync() and fdatasync() below,
// which stand in front of the C library's for the whole process (SQLite's syncs included).
namespace Disk {

std::mutex g_lock;
std::map<std::string, std::string> g_logAtSync;                 // log file -> its bytes at its last sync
std::map<std::string, std::set<std::string>> g_namesAtSync;     // folder -> its names at its last sync

struct Noted {
    std::string path;
    bool folder = false;
    bool log = false;
    std::string bytes;
    std::set<std::string> names;
};

// What fd holds now (taken before the sync: what was there when it began is what it makes durable).
Noted look(int fd)
{
    Noted n;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t len = ::readlink(link, path, sizeof path - 1);
    struct stat st;
    if (len <= 0 || ::fstat(fd, &st) != 0)
        return n;
    n.path.assign(path, size_t(len));
    if (S_ISDIR(st.st_mode)) {
        n.folder = true;
        if (DIR* d = ::opendir(n.path.c_str())) {
            while (const dirent* e = ::readdir(d))
                n.names.insert(e->d_name);
            ::closedir(d);
        }
    } else if (n.path.size() > 4 && n.path.compare(n.path.size() - 4, 4, "-wal") == 0) {
        n.log = true;
        n.bytes.resize(size_t(st.st_size));
        ssize_t got = 0;
        while (got < st.st_size) {
            const ssize_t r = ::pread(fd, &n.bytes[size_t(got)], size_t(st.st_size - got), got);
            if (r <= 0)
                break;
            got += r;
        }
        n.bytes.resize(size_t(got));
    }
    return n;
}

void synced(Noted n)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (n.folder)
        g_namesAtSync[n.path] = std::move(n.names);
    else if (n.log)
        g_logAtSync[n.path] = std::move(n.bytes);
}

int syncThrough(const char* name, int fd)
{
    using Sync = int (*)(int);
    const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, name));
    Noted n = look(fd);
    const int rc = real(fd);
    if (rc == 0)
        synced(std::move(n));
    return rc;
}

std::string canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath().toStdString();
}

// Copies the data root as a power cut now would leave it into `to`: the store as it is, its log as it was
// synced last (none: no log), the message files whose names are on the disk.
bool powerCutCopy(const QString& to)
{
    const QString root = GetDataRoot();
    // Taken at once: the copies below sync too (QFile::copy does), and that must not change what is taken.
    std::map<std::string, std::string> logs;
    std::map<std::string, std::set<std::string>> names;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        logs = g_logAtSync;
        names = g_namesAtSync;
    }
    if (!QDir().mkpath(to + QStringLiteral("/marrow/mails")))
        return false;
    const QString store = root + QStringLiteral("/marrow/store.db");
    if (!QFile::copy(store, to + QStringLiteral("/marrow/store.db")))
        return false;
    const auto log = logs.find(canonical(store + QStringLiteral("-wal")));
    if (log != logs.end()) {
        QFile f(to + QStringLiteral("/marrow/store.db-wal"));
        if (!f.open(QIODevice::WriteOnly)
            || f.write(log->second.data(), qint64(log->second.size())) != qint64(log->second.size()))
            return false;
    }
    const QString mails = root + QStringLiteral("/marrow/mails");
    const std::set<std::string> folders = names[canonical(mails)];
    for (const QString& folder : QDir(mails).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!folders.count(folder.toStdString()))
            continue;
        const std::set<std::string> files = names[canonical(mails + QLatin1Char('/') + folder)];
        QDir().mkpath(to + QStringLiteral("/marrow/mails/") + folder);
        for (const QString& file : QDir(mails + QLatin1Char('/') + folder).entryList(QDir::Files))
            if (files.count(file.toStdString())
                && !QFile::copy(mails + QLatin1Char('/') + folder + QLatin1Char('/') + file,
                                to + QStringLiteral("/marrow/mails/") + folder + QLatin1Char('/') + file))
                return false;
    }
    return true;
}

}

extern "C" int fsync(int fd)
{
    return Disk::syncThrough("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return Disk::syncThrough("fdatasync", fd);
}

namespace {

// The warnings a failed receive shows the person (EV_OPT_RESULT_WARNING), raised on the engine's threads.
EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

// pop3_relay.py in front of the fixture's Dovecot: POP3 over implicit TLS whose answer to UIDL is refused or
// spoilt as setMode() says (see the script for the modes). Stopped by its process when the test ends.
class Pop3Relay {
public:
    explicit Pop3Relay(const TestServers& servers)
    {
        if (!m_dir.isValid())
            return;
        setMode(QStringLiteral("whole"));
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/marrow_sync/pop3_relay.py"),
                         portFile, QString::number(servers.port(QStringLiteral("pop3"))),
                         servers.runtime() + QStringLiteral("/tls/cert.pem"),
                         servers.runtime() + QStringLiteral("/tls/key.pem"), m_dir.filePath(QStringLiteral("mode"))});
        if (!m_process.waitForStarted())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile) || m_process.state() == QProcess::NotRunning, 30000);
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            m_port = f.readAll().trimmed().toInt();
    }
    ~Pop3Relay()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }
    // A file the relay writes beside its mode file (dele-seen), or the test does (dele-go).
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool release()
    {
        QSaveFile f(m_dir.filePath(QStringLiteral("dele-go")));
        return f.open(QIODevice::WriteOnly) && f.write("go\n") > 0 && f.commit();
    }
    // Written under another name and renamed: the relay reads it whole or as it was.
    bool setMode(const QString& mode)
    {
        QSaveFile f(m_dir.filePath(QStringLiteral("mode")));
        return f.open(QIODevice::WriteOnly) && f.write(mode.toUtf8() + '\n') > 0 && f.commit();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

}

class TestImapFetch : public SyncTestBase {
    Q_OBJECT

    // A POP3 account of the user on the relay; -1 when it could not be added.
    int relayedPop3Account(const QString& user, int port, bool deleteOnServer)
    {
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("POP"),
                                                  port);
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        if (account > 0)
            NetTransport::setPop3DeleteAfterFetch(account, deleteOnServer);
        return account;
    }

    // The messages the user's maildrop holds, as Dovecot hands them (not through the relay), in its order;
    // {"<failed>"} when they could not be read.
    QList<QByteArray> serverMessages(const QString& user)
    {
        Pop3Session pop(servers.config("pop3s", Security::ImplicitTls, user));
        QList<QByteArray> out;
        if (!pop.connect().ok()
            || !pop.fetchNew({}, [&](const FetchedMessage& m) { out << m.raw; return !m.unavailable; }).ok())
            return {QByteArrayLiteral("<failed>")};
        pop.disconnect();
        return out;
    }

    // The messages stored in a folder here, sorted.
    static QList<QByteArray> storedMessages(int folder)
    {
        QList<QByteArray> out;
        for (int id : MarrowCore::get()->viewIds(folder))
            out << MarrowCore::get()->rawMessage(id);
        std::sort(out.begin(), out.end());
        return out;
    }

    static QList<QByteArray> sorted(QList<QByteArray> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    // The rows of poisonMessageNeverStopsReceiving for one protocol.
    static void poisonRows(bool imap)
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QString>("poison");
        QTest::addColumn<QByteArray>("marker");      // a line of the poison message's source
        QTest::addColumn<QString>("subject");       // what the list shows for it (a pattern: Dovecot's IMAP
                                                    // hands out a NUL as the byte 0x80)
        const char* protocol = imap ? "IMAP" : "POP3";
        QTest::newRow(qPrintable(QStringLiteral("%1, NUL in a header").arg(protocol)))
            << imap << "poison_nul_header.eml" << QByteArray("The body after a NUL byte in a header.")
            << QStringLiteral("^Nul.in the subject$");
        QTest::newRow(qPrintable(QStringLiteral("%1, no header at all").arg(protocol)))
            << imap << "poison_no_header.eml" << QByteArray("this message came without any header line at all.")
            << QStringLiteral("^\\(no subject\\)$");
        QTest::newRow(qPrintable(QStringLiteral("%1, binary junk").arg(protocol)))
            << imap << "not_mail.bin" << QByteArray() << QStringLiteral("^\\(no subject\\)$");
    }

private slots:
    void initTestCase()
    {
        setUp();
        AddNotify(NOTIFY_RESULT, onResult, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onResult, this);
        tearDown();
    }

    void draftsAreStoredOnTheServer()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        MAIL_INFO info = draftInfo(account, user, QStringLiteral("First version"));
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        QHash<quint32, int> drafts = serverFlags(user, {"Drafts"});
        QCOMPARE(drafts.size(), 1);
        QVERIFY(serverMessage(user, {"Drafts"}, drafts.keys().first()).contains("First version"));
        // Saving again replaces the server copy.
        info.subject = QStringLiteral("Second version");
        QVERIFY(Singleton<IMailSender>::instance()->saveDraft(info));
        QVERIFY(drainWorker());
        drafts = serverFlags(user, {"Drafts"});
        QCOMPARE(drafts.size(), 1);
        const quint32 uid = drafts.keys().first();
        QVERIFY(serverMessage(user, {"Drafts"}, uid).contains("Second version"));
        QVERIFY(drafts.value(uid) & FlagDraft);
        QCOMPARE(uidOf(info.mailId), uid);
        // Receiving does not bring the draft back as a second mail.
        QVERIFY(receive(account));
        QCOMPARE(count(MarrowCore::get()->systemFolder(account, MF_DRAFTS)), 1);
    }

    void newUidValidityGivesNoDuplicates()
    {
        const QString user = freshUser();
        const int account = receivedAccount(user);
        QVERIFY(account > 0);
        const int work = childNamed(account, QStringLiteral("Work"));
        QCOMPARE(count(work), 2);
        const QVector<int> before = MarrowCore::get()->viewIds(work);
        const QHash<quint32, int> old = serverFlags(user, {"Work"});
        // The folder is made again on the server with the same messages: every UID is new.
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QList<QPair<QByteArray, int>> saved;
            for (auto it = old.cbegin(); it != old.cend(); ++it) {
                FetchedMessage m;
                QVERIFY(imap.fetchMessage({"Work"}, it.key(), &m).ok());
                saved.append({m.raw, m.flags});
            }
            QVERIFY(imap.deleteFolder(anotherClientsWord(), {"Work"}).ok());
            QVERIFY(imap.createFolder({"Work"}).ok());
            // One more message than before: that one is new.
            saved.append({MarrowTest::makeMail(QStringLiteral("After the move"), QStringLiteral("a@example.org"),
                                               user + QStringLiteral("@example.com"), QDateTime::currentDateTime(),
                                               QStringLiteral("new")),
                          0});
            saved[0].second |= FlagFlagged;
            for (const auto& s : qAsConst(saved))
                QVERIFY(imap.appendMessage({"Work"}, s.first, s.second).ok());
        }
        QVERIFY(receive(account));
        QCOMPARE(count(work), 3);
        const QHash<quint32, int> now = serverFlags(user, {"Work"});
        for (int id : before) {
            QVERIFY(MarrowCore::get()->hasMail(id));
            QVERIFY(now.contains(uidOf(id)));
        }
        int starred = 0;
        for (int id : before)
            starred += mailApi()->isStar(id) ? 1 : 0;
        QCOMPARE(starred, 1);
        QVERIFY(receive(account));
        QCOMPARE(count(work), 3);
    }

    void olderMailIsCollectedOnRequest()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QStringLiteral("2"));
        const int account = addAccount(user);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        IMailReceiver* receiver = Singleton<IMailReceiver>::instance();
        QCOMPARE(receiver->unSyncOldNumber(inbox), -1);   // not counted before the first receive
        QVERIFY(!receiver->syncOld(inbox, 2, false));
        QVERIFY(receive(account));
        MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString());
        // The newest two came first.
        QCOMPARE(count(inbox), 2);
        QVERIFY(idOf(inbox, QStringLiteral("Lunch on Friday?")) > 0);
        QVERIFY(idOf(inbox, QStringLiteral("Your invoice INV-20931")) > 0);
        QCOMPARE(receiver->unSyncOldNumber(inbox), 3);
        QVERIFY(!AccountMgr::Instance()->isAccountHistoryFinished(account));
        g_history.clear();
        g_progressEvents = 0;
        QVERIFY(receiver->syncOld(inbox, 2, false));
        QVERIFY(drainWorker());
        QCOMPARE(count(inbox), 4);
        QVERIFY(idOf(inbox, QStringLiteral("Re: Budget 2027 draft")) > 0);   // newest first
        QCOMPARE(idOf(inbox, QStringLiteral("Welcome to the November newsletter")), -1);
        QCOMPARE(receiver->unSyncOldNumber(inbox), 1);
        QCOMPARE(g_history.size(), 1);
        QCOMPARE(g_history.first().nAccountID, account);
        QVERIFY(!g_history.first().bAllFinished);
        QVERIFY(!g_history.first().bRetry);
        QVERIFY(g_progressEvents >= 2);
        QVERIFY(receiver->syncOld(inbox, -1, false));
        QVERIFY(drainWorker());
        QCOMPARE(count(inbox), 5);
        QCOMPARE(receiver->unSyncOldNumber(inbox), 0);
        QCOMPARE(g_history.size(), 2);
        QVERIFY(g_history.last().bAllFinished);
        QVERIFY(AccountMgr::Instance()->isAccountHistoryFinished(account));
        // Receiving afterwards fetches none of it again.
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5);
    }

    void historyReceiveCollectsEveryFolder()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QStringLiteral("1"));
        const int account = addAccount(user);
        IMailList* list = Singleton<IMailList>::instance();
        QCOMPARE(list->startAutoHistoryReceive(account, -1), -1);   // never received: nothing is counted
        QVERIFY(receive(account));
        MarrowCore::get()->setSetting(QStringLiteral("imap/initialWindow"), QString());
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const int work = childNamed(account, QStringLiteral("Work"));
        QCOMPARE(count(inbox), 1);
        QCOMPARE(count(work), 1);
        QVERIFY(!AccountMgr::Instance()->isAccountHistoryFinished(account));
        g_history.clear();
        // The inbox (4 older) and Work (1 older) are collected; Sent and Spam hold one each, all local.
        QCOMPARE(list->startAutoHistoryReceive(account, -1), 2);
        QVERIFY(drainWorker());
        QCOMPARE(count(inbox), 5);
        QCOMPARE(count(work), 2);
        QVERIFY(!g_history.isEmpty());
        QVERIFY(g_history.last().bAllFinished);
        QCOMPARE(g_history.last().nAccountID, account);
        QVERIFY(AccountMgr::Instance()->isAccountHistoryFinished(account));
        // Nothing left: complete at once, and said so.
        g_history.clear();
        QCOMPARE(list->startAutoHistoryReceive(account, -1), 0);
        QTRY_COMPARE(g_history.size(), 1);
        QVERIFY(g_history.first().bAllFinished);
    }

    // A received message's rows (the mail, its server copy's UID, the folder's progress) commit together:
    // while the UID cannot be stored, the mail is not kept either; once it can, the next receive brings
    // each message once, with its UID.
    void mailComesWithItsServerUidOrNotAtAll()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const int account = addAccount(user);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QVERIFY(EngineTest::rawSql({QStringLiteral("CREATE TRIGGER refuse_uids BEFORE INSERT ON imap_uids"
                                                   " BEGIN SELECT RAISE(ABORT, 'no room for the UID'); END")}));
        receive(account);   // fails: no message can be kept
        QCOMPARE(count(inbox), 0);
        QVERIFY(EngineTest::rawSql({QStringLiteral("DROP TRIGGER refuse_uids")}));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5);
        for (int id : MarrowCore::get()->viewIds(inbox))
            QVERIFY(uidOf(id) > 0);
    }

    void junkOnTheServerDoesNotStopTheFolder()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        {
            ImapSession imap(config(user));
            QVERIFY(imap.connect().ok());
            QVERIFY(imap.appendMessage({"Work"}, QByteArray("\x01\x02\x03 no headers at all\r\n\x7f\xfe\r\n"), 0).ok());
            QVERIFY(imap.appendMessage({"Work"},
                                       MarrowTest::makeMail(QStringLiteral("After the junk"), QStringLiteral("a@example.org"),
                                                            user + QStringLiteral("@example.com"),
                                                            QDateTime::currentDateTime(), QStringLiteral("fine")),
                                       0)
                        .ok());
        }
        const int account = addAccount(user);
        QVERIFY(receive(account));
        // The junk is kept as its source (seed 2 + junk + the mail after it), and never fetched twice.
        const int work = childNamed(account, QStringLiteral("Work"));
        QCOMPARE(count(work), 4);
        QVERIFY(idOf(work, QStringLiteral("After the junk")) > 0);
        int kept = 0;
        for (int id : MarrowCore::get()->viewIds(work))
            kept += MarrowCore::get()->rawMessage(id).contains("no headers at all") ? 1 : 0;
        QCOMPARE(kept, 1);
        QVERIFY(receive(account));
        QCOMPARE(count(work), 4);
    }

    // Three new messages, the middle one poison: all three arrive, the poison one with its source kept, and
    // the next receive neither stops at it nor brings anything twice.
    // The rows of each protocol are a function of their own, so that each runs in its share of the program.
    void pop3PoisonMessageNeverStopsReceiving_data() { poisonRows(false); }
    void pop3PoisonMessageNeverStopsReceiving() { poisonMessageNeverStopsReceiving(); }
    void poisonMessageNeverStopsReceiving_data() { poisonRows(true); }
    void poisonMessageNeverStopsReceiving()
    {
        QFETCH(bool, imap);
        QFETCH(QString, poison);
        QFETCH(QByteArray, marker);
        QFETCH(QString, subject);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const QString data = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow/");
        QVERIFY(servers.run(QStringLiteral("add-mail"),
                            {user, QStringLiteral("INBOX"), data + QStringLiteral("gbk_chinese.eml"), data + poison,
                             data + QStringLiteral("utf8_chinese.eml")}));
        const int account = addAccount(user, imap);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5 + 3);
        QVERIFY(idOf(inbox, QStringLiteral("关于项目进度的会议通知")) > 0);
        QVERIFY(idOf(inbox, QStringLiteral("Q1季度财务报告")) > 0);
        int poisonId = -1;
        for (int id : MarrowCore::get()->viewIds(inbox)) {
            const QByteArray raw = MarrowCore::get()->rawMessage(id);
            if (marker.isEmpty() ? MarrowCore::get()->mail(id).has(MAIL_PARSE_FAILED) : raw.contains(marker))
                poisonId = id;
        }
        QVERIFY(poisonId > 0);
        QVERIFY2(mailApi()->Subject(poisonId).contains(QRegularExpression(subject)), qPrintable(mailApi()->Subject(poisonId)));
        QVERIFY(!mailApi()->message(poisonId).isEmpty());
        QByteArray html;
        QString charset;
        QCOMPARE(mailApi()->htmlText(poisonId, html, charset), 0);
        QVERIFY(!html.isEmpty());
        if (!marker.isEmpty())
            QVERIFY2(html.contains(marker), html.constData());
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5 + 3);
    }

    void pop3LeavesMailUnlessAskedToDelete()
    {
        const QString keep = freshUser();
        const QString drop = freshUser();
        QVERIFY(!keep.isEmpty() && !drop.isEmpty());
        const int kept = addAccount(keep, false);
        const int dropped = addAccount(drop, false);
        QVERIFY(!NetTransport::pop3DeleteAfterFetch(kept));
        NetTransport::setPop3DeleteAfterFetch(dropped, true);
        QVERIFY(receive(kept));
        QVERIFY(receive(dropped));
        QCOMPARE(count(MarrowCore::get()->systemFolder(kept, MF_INBOX)), 5);
        QCOMPARE(count(MarrowCore::get()->systemFolder(dropped, MF_INBOX)), 5);
        auto onServer = [this](const QString& user) {
            Pop3Session pop(servers.config("pop3s", Security::ImplicitTls, user));
            Pop3Listing entries;
            if (!pop.connect().ok() || !pop.listMessages(&entries).ok())
                return -1;
            pop.disconnect();
            return int(entries.rows.size());
        };
        QCOMPARE(onServer(keep), 5);
        QCOMPARE(onServer(drop), 0);
        // What is gone from the server is no longer remembered; what stays there is never fetched twice.
        QVERIFY(receive(kept));
        QVERIFY(receive(dropped));
        QCOMPARE(count(MarrowCore::get()->systemFolder(kept, MF_INBOX)), 5);
        QCOMPARE(count(MarrowCore::get()->systemFolder(dropped, MF_INBOX)), 5);
        QCOMPARE(MarrowCore::get()->store().setting(QStringLiteral("pop3/%1/uidls").arg(dropped)), QString());
        QCOMPARE(MarrowCore::get()->store().setting(QStringLiteral("pop3/%1/uidls").arg(kept)).split('\n').size(), 5);
        QCOMPARE(Singleton<IMailReceiver>::instance()->unSyncOldNumber(MarrowCore::get()->systemFolder(kept, MF_INBOX)), 0);
    }

    // A POP3 listing not read whole says nothing about which mail is gone or new: the receive fails and the
    // person is told, every UIDL known here is kept, and the next sound receive brings the one new message
    // the server holds and nothing twice.
    void pop3ListingNotReadWholeForgetsNothing_data()
    {
        QTest::addColumn<QString>("fault");   // how the relay answers UIDL (pop3_relay.py)
        QTest::newRow("UIDL refused") << "refuse";
        QTest::newRow("a line left out") << "drop 3";
        QTest::newRow("a line without its UIDL") << "bare 3";
        QTest::newRow("a control byte in a UIDL") << "control 3";
        QTest::newRow("a number beyond the maildrop") << "renumber 3";
        QTest::newRow("a message listed twice") << "twice 3";
        QTest::newRow("a tab after a message number") << "tab 3";
        QTest::newRow("a NUL byte after a message number") << "nul 3";
        QTest::newRow("the new message's line left out") << "drop 6";
    }
    void pop3ListingNotReadWholeForgetsNothing()
    {
        QFETCH(QString, fault);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"), QStringLiteral("POP"),
                                                  relay.port());
        a.recvInterval = 0;
        const int account = EngineTest::addServerAccount(servers, a, user);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QString uidlKey = QStringLiteral("pop3/%1/uidls").arg(account);
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        const QString known = MarrowCore::get()->store().setting(uidlKey);
        QCOMPARE(known.split(QLatin1Char('\n')).size(), 5);

        const QString data = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow/");
        QVERIFY(servers.run(QStringLiteral("add-mail"), {user, QStringLiteral("INBOX"), data + QStringLiteral("utf8_chinese.eml")}));
        QVERIFY(relay.setMode(fault));
        QVERIFY(receive(account));
        QCOMPARE(count(inbox), 5);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.first().contains(a.address), qPrintable(g_warnings.first()));
        QCOMPARE(MarrowCore::get()->store().setting(uidlKey), known);

        g_warnings.clear();
        QVERIFY(relay.setMode(QStringLiteral("whole")));
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(count(inbox), 6);
        QVERIFY(idOf(inbox, QStringLiteral("Q1季度财务报告")) > 0);
        QCOMPARE(MarrowCore::get()->store().setting(uidlKey).split(QLatin1Char('\n')).size(), 6);
    }

    // A RETR that brings nothing, or less than LIST (and "+OK n octets") said, is no message: nothing of it is
    // stored, it stays on the server although the account deletes there, the receive says so once, and the
    // next sound receive brings it, once.
    void pop3MessageNotHandedWholeStaysOnServer_data()
    {
        QTest::addColumn<QString>("fault");   // how the relay answers RETR of the third message (pop3_relay.py)
        QTest::newRow("empty") << "empty 3";
        QTest::newRow("cut short under +OK n octets") << "short 3";
        QTest::newRow("cut short under a bare +OK") << "shortbare 3";
    }
    void pop3MessageNotHandedWholeStaysOnServer()
    {
        QFETCH(QString, fault);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        const int account = relayedPop3Account(user, relay.port(), true);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QByteArray> onServer = serverMessages(user);
        QCOMPARE(onServer.size(), 5);

        QVERIFY(relay.setMode(fault));
        g_warnings.clear();
        QVERIFY(receive(account));
        QCOMPARE(g_warnings.size(), 1);
        QCOMPARE(serverMessages(user), QList<QByteArray>{onServer.at(2)});
        QList<QByteArray> others = onServer;
        others.removeAt(2);
        QCOMPARE(storedMessages(inbox), sorted(others));
        QCOMPARE(MarrowCore::get()->store().setting(QStringLiteral("pop3/%1/uidls").arg(account)).split('\n').size(), 4);

        QVERIFY(relay.setMode(QStringLiteral("whole")));
        g_warnings.clear();
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(serverMessages(user), QList<QByteArray>{});
        QCOMPARE(storedMessages(inbox), sorted(onServer));
    }

    // RFC 1939 lets a server put more after the size in LIST and after the unique-id in UIDL: it is passed
    // over, and the maildrop is received whole, once.
    void pop3ListingWithMoreAfterTheValue()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        QVERIFY(relay.setMode(QStringLiteral("extra")));
        const int account = relayedPop3Account(user, relay.port(), false);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        g_warnings.clear();
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(storedMessages(inbox), sorted(serverMessages(user)));
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(storedMessages(inbox), sorted(serverMessages(user)));
        const QStringList known =
            MarrowCore::get()->store().setting(QStringLiteral("pop3/%1/uidls").arg(account)).split('\n');
        QCOMPARE(known.size(), 5);
        for (const QString& uidl : known)
            QVERIFY2(!uidl.contains(QLatin1Char(' ')), qPrintable(uidl));
    }

    // The server's copy goes only once ours is on the disk: the relay holds the first DELE back while the
    // data root is copied as a power cut at that moment would leave it (log frames not synced lost, names not
    // synced lost). The copy holds every mail the server then deletes, with its file.
    void pop3DeletesOnlyWhatIsOnTheDisk()
    {
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        const int account = relayedPop3Account(user, relay.port(), true);
        QVERIFY(account > 0);
        const QList<QByteArray> onServer = serverMessages(user);
        QCOMPARE(onServer.size(), 5);
        QVERIFY(relay.setMode(QStringLiteral("pause-dele")));
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(relay.file(QStringLiteral("dele-seen"))), 120000);
        QTemporaryDir cut;
        QVERIFY(cut.isValid());
        const bool copied = Disk::powerCutCopy(cut.path());
        QVERIFY(relay.release());
        QVERIFY(drainWorker());
        QVERIFY(copied);
        QCOMPARE(serverMessages(user), QList<QByteArray>{});

        QList<QByteArray> kept;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut"));
            db.setDatabaseName(cut.filePath(QStringLiteral("marrow/store.db")));
            QVERIFY(db.open());
            // A store whose tables never reached the disk holds none of them.
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT id FROM mails WHERE account=%1").arg(account));
            while (q.next()) {
                QFile f(MessageFiles::pathFor(cut.filePath(QStringLiteral("marrow/mails")), q.value(0).toInt()));
                kept << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("<no file>"));
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cut"));
        QCOMPARE(sorted(kept), sorted(onServer));
    }

    // A listing that gives one unique-id to two messages (RFC 1939 forbids it) says of neither which one is
    // stored here: each arrives, known by its bytes, nothing comes twice, the server's copy goes only for a
    // message stored whole in that session, and the person is told once.
    void pop3SharedUidlDeletesOnlyWhatWasStored_data()
    {
        QTest::addColumn<QString>("fault");   // pop3_relay.py modes, one per line
        QTest::addColumn<bool>("deleteOnServer");
        QTest::addColumn<int>("cut");         // the message whose RETR comes cut short (from 1), 0: none
        QTest::newRow("both whole, delete on") << "sameuid 2 4" << true << 0;
        QTest::newRow("both whole, left on the server") << "sameuid 2 4" << false << 0;
        QTest::newRow("the second twin cut, delete on") << "sameuid 2 4\nshort 4" << true << 4;
        QTest::newRow("the first twin cut, delete on") << "sameuid 2 4\nshort 2" << true << 2;
    }
    void pop3SharedUidlDeletesOnlyWhatWasStored()
    {
        QFETCH(QString, fault);
        QFETCH(bool, deleteOnServer);
        QFETCH(int, cut);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        const int account = relayedPop3Account(user, relay.port(), deleteOnServer);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QByteArray> onServer = serverMessages(user);
        QCOMPARE(onServer.size(), 5);

        QVERIFY(relay.setMode(fault));
        g_warnings.clear();
        QVERIFY(receive(account));
        QList<QByteArray> here = onServer;
        if (cut > 0)
            here.removeAt(cut - 1);
        QCOMPARE(storedMessages(inbox), sorted(here));
        QList<QByteArray> left;
        if (!deleteOnServer)
            left = onServer;
        else if (cut > 0)
            left << onServer.at(cut - 1);
        QCOMPARE(serverMessages(user), left);
        // Told: the shared unique-id, and the message not handed whole.
        QCOMPARE(g_warnings.size(), cut > 0 ? 2 : 1);
        for (const QString& w : g_warnings.items())
            QVERIFY2(w.contains(user), qPrintable(w));

        // The same listing again, whole: what was cut arrives, nothing comes twice, the shared unique-id is
        // not told again.
        QVERIFY(relay.setMode(QStringLiteral("sameuid 2 4")));
        g_warnings.clear();
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(storedMessages(inbox), sorted(onServer));
        QCOMPARE(serverMessages(user), deleteOnServer ? QList<QByteArray>{} : onServer);
    }

    // Courier's POP3 hands a client that did not ask for UTF8 (RFC 6856) a notice in place of a message with
    // 8-bit headers, of another length than LIST gives. Asked for where CAPA offers it, every mail arrives
    // whole and goes from the server; refused, the notice is not taken for the mail and the mail stays there.
    void pop3SpeaksUtf8WhereOffered_data()
    {
        QTest::addColumn<QString>("server");   // pop3_relay.py mode
        QTest::addColumn<bool>("taken");       // the server takes the UTF8 command
        QTest::newRow("UTF8 offered and taken") << "courier" << true;
        QTest::newRow("UTF8 offered, then refused") << "courier-refuse" << false;
    }
    void pop3SpeaksUtf8WhereOffered()
    {
        QFETCH(QString, server);
        QFETCH(bool, taken);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        const QString data = qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/marrow/");
        QVERIFY(servers.run(QStringLiteral("add-mail"),
                            {user, QStringLiteral("INBOX"), data + QStringLiteral("utf8_raw_header.eml")}));
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        QVERIFY(relay.setMode(server));
        const int account = relayedPop3Account(user, relay.port(), true);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QByteArray> onServer = serverMessages(user);
        QCOMPARE(onServer.size(), 6);
        const QByteArray eightBit = onServer.last();
        QVERIFY(eightBit.contains("Subject: \xe5\x91\xa8\xe4\xba\x94"));

        g_warnings.clear();
        QVERIFY(receive(account));
        if (taken) {
            QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
            QCOMPARE(storedMessages(inbox), sorted(onServer));
            QCOMPARE(serverMessages(user), QList<QByteArray>{});
            QVERIFY(idOf(inbox, QStringLiteral("周五的会议改到三点")) > 0);
        } else {
            QCOMPARE(g_warnings.size(), 1);
            QCOMPARE(serverMessages(user), QList<QByteArray>{eightBit});
            QCOMPARE(storedMessages(inbox), sorted(onServer.mid(0, 5)));
        }
    }

    // A deletion the server never took (the line lost at DELE, or QUIT not answered: a server deletes at QUIT)
    // is made at the next receive, for the mail stored whole here, and never brings it twice. A QUIT that is
    // not answered waits a few seconds, not the minute a transfer may stay silent.
    void pop3DeletionLeftUndoneIsDoneNextTime_data()
    {
        QTest::addColumn<QString>("fault");   // pop3_relay.py mode
        QTest::addColumn<int>("told");        // warnings of the first receive
        QTest::newRow("the line lost at DELE") << "cut-dele" << 1;
        QTest::newRow("QUIT never answered") << "stall-quit" << 0;
    }
    void pop3DeletionLeftUndoneIsDoneNextTime()
    {
        QFETCH(QString, fault);
        QFETCH(int, told);
        const QString user = freshUser();
        QVERIFY(!user.isEmpty());
        Pop3Relay relay(servers);
        QVERIFY(relay.port() > 0);
        const int account = relayedPop3Account(user, relay.port(), true);
        QVERIFY(account > 0);
        const int inbox = MarrowCore::get()->systemFolder(account, MF_INBOX);
        const QList<QByteArray> onServer = serverMessages(user);
        QCOMPARE(onServer.size(), 5);

        QVERIFY(relay.setMode(fault));
        g_warnings.clear();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(receive(account));
        const qint64 took = clock.elapsed();
        QCOMPARE(storedMessages(inbox), sorted(onServer));
        QCOMPARE(serverMessages(user), onServer);
        QCOMPARE(g_warnings.size(), told);
        // The idle limit of a transfer is 60 s; the end of a session waits 5 s for each answer.
        QVERIFY2(took < 45000, qPrintable(QString::number(took)));

        QVERIFY(relay.setMode(QStringLiteral("whole")));
        g_warnings.clear();
        QVERIFY(receive(account));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.first()));
        QCOMPARE(serverMessages(user), QList<QByteArray>{});
        QCOMPARE(storedMessages(inbox), sorted(onServer));
    }
};

QTEST_GUILESS_MAIN(TestImapFetch)
#include "tst_fetch.moc"
