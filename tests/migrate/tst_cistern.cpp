// Cistern against a generated older data folder: every command of the line protocol, the dump
// files, the hostile fields that must come back byte for byte, and a missing or broken store.
#include "CisternAddressSpace.h"
#include "DumpFormat.h"
#include "MailFileStore.h"
#include "OldStoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using DumpFormat::Record;
using namespace OldStoreFixture;

namespace {

// Parses a dump text into records; on a parse failure it only warns and returns `out` as
// `parseRecords` left it, so a broken answer shows up as a failed comparison rather than stopping
// the test here.
std::vector<Record> records(const QByteArray& text)
{
    std::vector<Record> out;
    const bool ok = DumpFormat::parseRecords(text.toStdString(), &out);
    if (!ok)
        qWarning("records do not parse");
    return out;
}

// An unreadable or missing file gives an empty array, so a missing import file compares as empty
// instead of failing inside the helper.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns unsigned fixture values into the decimal text the expected records are compared against.
std::string num(std::uint64_t v) { return std::to_string(v); }

} // namespace

// Starts the `cistern` program beside the test executable as a child process against a data folder
// written by OldStoreFixture, feeds it commands on standard input, and checks its one-line answers
// and the import files those answers name.
class TestCistern : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The standard content written into `m_dir` by initTestCase; expected records are derived from
    // it, so a change to `standard()` moves the expectations with it.
    Content m_content;
    QByteArray m_log;   // standard error of the last run
    // Filled by the first memoryRunsShort row and reused by every later row, so the uncapped
    // reference run happens only once.
    QList<QByteArray> m_wholeAnswers;        // of memoryRunsShort's commands, with memory enough
    QHash<QString, QByteArray> m_wholeFiles; // the import files those answers name

    // The folder that file-producing answers name; `protocol` puts it in place of "{import}" in
    // the expected lines.
    QString importFolder() const { return m_dir.path() + QStringLiteral("/import"); }

    // Runs Cistern on `home` with `input` on its standard input; its output lines.
    QList<QByteArray> run(const QByteArray& input, const QString& home = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Cistern finds its data folder through ZEDO_HOME; without a `home` argument that is the
        // shared standard folder.
        env.insert(QStringLiteral("ZEDO_HOME"), home.isEmpty() ? m_dir.path() : home);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cistern"), QStringList());
        // A child that never starts yields a single "not started" line, which matches no expected
        // answer.
        if (!p.waitForStarted(10000))
            return {"not started"};
        p.write(input);
        // Closing standard input tells Cistern its commands are over, so it can finish; the wait
        // is capped at 60 s.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // Kept so folderNumberFileReadAsItIs can demand that a run wrote nothing to standard
        // error.
        m_log = p.readAllStandardError();
        QByteArray out = p.readAllStandardOutput();
        // A crash or a nonzero exit collapses the output into one "exit N" line, so a test
        // compares that instead of partial output.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {"exit " + QByteArray::number(p.exitCode())};
        // No output gives an empty list; splitting an empty array would give one empty line
        // instead.
        if (out.isEmpty())
            return {};
        // Every answer ends with a line feed, an empty answer included.
        if (out.endsWith('\n'))
            out.chop(1);
        // With the final line feed chopped, "910\n/x/import/910\n" splits into two lines, and an
        // empty answer in the middle stays as an empty element, as the "902" row expects.
        return out.split('\n');
    }

    // Runs Cistern with at most `kib` KiB of address space, as a machine short of memory leaves it; its
    // output lines, also those of a Cistern that ended early.
    QList<QByteArray> runCapped(const QByteArray& input, qint64 kib)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDO_HOME"), m_dir.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        // The shell sets its virtual-memory limit to `$1` (the KiB count) and then execs `$0` (the
        // Cistern path), so both reach the script as positional parameters; the limit is inherited
        // by Cistern itself.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v \"$1\" && exec \"$0\""),
                                            QCoreApplication::applicationDirPath() + QStringLiteral("/cistern"),
                                            QString::number(kib)});
        if (!p.waitForStarted(10000))
            return {"not started"};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // Unlike `run`, exit status is not checked: a Cistern stopped for lack of memory still
        // returns the lines it wrote before ending.
        QByteArray out = p.readAllStandardOutput();
        if (out.isEmpty())
            return {};
        if (out.endsWith('\n'))
            out.chop(1);
        return out.split('\n');
    }

    // The address space (KiB) Cistern takes before it maps a store.
    static qint64 addressSpaceWithoutStore()
    {
        return cisternAddressSpace(QCoreApplication::applicationDirPath() + QStringLiteral("/cistern"));
    }

    // One command, one answer: any other line count comes back as "<N lines>", so the count shows
    // in the failure message.
    QByteArray ask(const QByteArray& command, const QString& home = QString())
    {
        const QList<QByteArray> lines = run(command + '\n', home);
        return lines.size() == 1 ? lines.front() : QByteArray("<" + QByteArray::number(lines.size()) + " lines>");
    }

private slots:
    // Writes the standard content with 40 ordinary mails once; tests needing other content write
    // their own temporary homes.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_content = standard(40);
        QString error;
        QVERIFY2(write(m_dir.path(), m_content, &error), qPrintable(error));
    }

    void protocol_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");   // "{import}" stands for the import folder
        using L = QList<QByteArray>;
        // 910 is HighestMailId of the standard content.
        QTest::newRow("highest id") << QByteArray("loadMaxMailID\n") << L{"910"};
        QTest::newRow("empty lines give no answer") << QByteArray("\n\nloadMaxMailID\n\n\n") << L{"910"};
        QTest::newRow("carriage return dropped") << QByteArray("loadMaxMailID\r\n") << L{"910"};
        QTest::newRow("last line without line feed") << QByteArray("loadMaxMailID") << L{"910"};
        // The second line "910" is read as a mail id, so it gets that mail's dump path as its
        // answer.
        QTest::newRow("two commands, two lines") << QByteArray("loadMaxMailID\n910\n")
                                                 << L{"910", "{import}/910"};
        // With a trailing blank the word is not the command; it is taken as a mail id and answered
        // like an unknown one.
        QTest::newRow("command word with a blank is a mail id") << QByteArray("loadFolder \n") << L{"delete"};
        QTest::newRow("command words are case-sensitive") << QByteArray("loadmaxmailid\n") << L{"delete"};
        QTest::newRow("deleted for good") << QByteArray("900\n") << L{"delete"};
        QTest::newRow("mail type three") << QByteArray("901\n") << L{"delete"};
        QTest::newRow("folder without account") << QByteArray("902\n") << L{""};
        QTest::newRow("folder missing") << QByteArray("903\n") << L{"fail"};
        // The row of each of these IMAP mails gives 1000 bytes; a 993-byte file is answered
        // "delete", a 994-byte one is dumped.
        QTest::newRow("IMAP file 993 of 1000 bytes") << QByteArray("904\n") << L{"delete"};
        QTest::newRow("IMAP file 994 of 1000 bytes") << QByteArray("905\n") << L{"{import}/905"};
        // With no file at all, the row size decides: 6 is answered "delete", 5 is dumped.
        QTest::newRow("IMAP file missing, size 6") << QByteArray("906\n") << L{"delete"};
        QTest::newRow("IMAP file missing, size 5") << QByteArray("909\n") << L{"{import}/909"};
        QTest::newRow("unknown mail id") << QByteArray("5000\n") << L{"delete"};
        QTest::newRow("ordinary mail") << QByteArray("7\n") << L{"{import}/7"};
        QTest::newRow("no label references yields file") << QByteArray("loadLabelRef\n")
                                                         << L{"{import}/labelRefImport"};
        QTest::newRow("IMAP commands") << QByteArray("loadImapCommand\n") << L{"{import}/imapcommand"};
    }

    // Expected lines are patched with the real import folder before comparing.
    void protocol()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, expected);
        for (QByteArray& line : expected)
            line.replace("{import}", importFolder().toUtf8());
        QCOMPARE(run(input), expected);
    }

    void unknownOrShortMailKeepsItsFile_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("answer");
        // No row says the mail was deleted (a row's id word may be damaged, an IMAP row's too).
        QTest::newRow("a mail id no row holds") << 6000 << QByteArray("crash");
        QTest::newRow("an IMAP file shorter than its row says") << int(OldStoreFixture::MailImapShortFile)
                                                                << QByteArray("delete");
    }

    // A message file that no row holds is no word of the store that the mail was deleted: "crash". The
    // message file stays either way: the older folder keeps every file.
    void unknownOrShortMailKeepsItsFile()
    {
        QFETCH(int, id);
        // The message file of `id` under "storage/all"; for id 6000 the fixture wrote none, so an
        // empty one is made below.
        const QString file = QString::fromStdString(m_dir.path().toStdString() + "/storage/" +
                                                    MailFileStore::getMailRelativePath("all", id));
        if (!QFile::exists(file)) {
            QDir().mkpath(file.left(file.lastIndexOf('/')));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The size before the run; the checks after it require the file to be neither removed nor
        // truncated, whatever the answer.
        const qint64 size = QFileInfo(file).size();
        QTEST(ask(QByteArray::number(id)), "answer");
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFileInfo(file).size(), size);
    }

    // Only folders whose path holds a slash are expected; top-level entries are skipped.
    void folders()
    {
        std::vector<Record> expected;
        for (const auto& f : m_content.folders) {
            const auto slash = f.sLocalPath.rfind('/');
            if (slash == std::string::npos)
                continue;
            const std::string account = f.sLocalPath.substr(0, f.sLocalPath.find('/'));
            expected.push_back({account + (f.iProtocol == 1 ? "_POP" : "_IMAP"), f.sLocalPath.substr(0, slash),
                                f.sFolderName});
        }
        QCOMPARE(records(ask("loadFolder")), expected);
        // Pins the count, so a `standard()` that stopped producing nested folders cannot pass with
        // an empty list.
        QCOMPARE(expected.size(), std::size_t(6));
    }

    // The first rule is compared field by field; the other two are checked only for their account
    // and target, and every rule must have 17 fields.
    void rules()
    {
        const auto got = records(ask("loadFilterRule"));
        QCOMPARE(got.size(), std::size_t(3));
        const Record move{"alice@example.com_POP", "alice@example.com/Inbox/Projects", "Projects to their folder",
                          "1", "1", "", "", "项目;Projekt", "4000000000", "1", "0", "0", "1", "1", "1", "2", "1"};
        QCOMPARE(got[0], move);
        QCOMPARE(got[1][0], std::string("bob@example.org_IMAP"));
        QCOMPARE(got[1][1], std::string());   // move target 1 is the root: no lookup
        QCOMPARE(got[2][0], std::string());   // the rule's account folder is gone
        for (const auto& r : got)
            QCOMPARE(r.size(), std::size_t(17));
    }

    void imapNumbers()
    {
        // The folder's UIDs beside the stored highest UID decide the range.
        auto uidRange = [this](std::uint32_t folder, std::uint32_t imapId) {
            // Both ends start at the stored id and widen over the UIDs of the folder's mails; the
            // pair is returned as (highest, lowest).
            std::uint64_t lo = imapId, hi = imapId;
            bool any = false;
            for (const auto& m : m_content.mails)
                if (m.row.uFolderID == folder) {
                    const std::uint64_t uid = std::stoull(m.row.sMailUid);
                    lo = std::min(lo, uid);
                    hi = std::max(hi, uid);
                    any = true;
                }
            // A folder without mails gives stored id + 1 for both ends.
            return any ? std::make_pair(hi, lo) : std::make_pair(std::uint64_t(imapId) + 1, std::uint64_t(imapId) + 1);
        };
        // Bob's inbox has mail UIDs 98 and 99 beside stored id 100, giving (100, 98).
        const auto inbox = uidRange(BobInbox, 100);
        const auto archive = uidRange(BobArchive, 4000000000u);
        const std::vector<Record> expected{
            {"bob@example.org_IMAP", "bob@example.org/INBOX", "5", num(inbox.first), num(inbox.second)},
            {"bob@example.org_IMAP", "bob@example.org/Archive", "-6", num(archive.first), num(archive.second)},
            {"", "", "9", "8", "8"},
        };
        QCOMPARE(records(ask("loadImapNumberControl")), expected);
        // The archive's high end stays at the stored 4000000000, so that value must come back
        // unsigned, not wrapped negative.
        QCOMPARE(archive.first, std::uint64_t(4000000000u));
        // The inbox's low end lies below its stored id, so the mails' UIDs, not the stored id
        // alone, set the range.
        QVERIFY(inbox.second < 100);
    }

    void labels()
    {
        // Labels come back in id order with name, short name, colour and id.
        const std::vector<Record> expected{{"Work", "W", "#d0021b", "1"}, {"家庭", "", "#4a90e2", "2"}};
        QCOMPARE(records(ask("loadLabel")), expected);

        const QByteArray path = ask("loadLabelRef");
        std::vector<Record> refs;
        // Only references to labels 1 and 2 are expected, named by their label; references to any
        // other label id must be left out of the file.
        for (const auto& r : m_content.labelRefs)
            if (r.uLabelID == 1 || r.uLabelID == 2)
                refs.push_back({r.uLabelID == 1 ? "Work" : "家庭", num(r.rAdudID)});
        const QByteArray file = fileBytes(QString::fromUtf8(path));
        // The reference file, like every dump, ends with a line feed.
        QVERIFY(file.endsWith('\n'));
        QCOMPARE(records(file), refs);
    }

    void imapCommands()
    {
        const QByteArray file = fileBytes(QString::fromUtf8(ask("loadImapCommand")));
        const std::vector<Record> expected{
            {"5", "2", "0", "105", "bob@example.org/INBOX", "bob@example.org/Archive", "bob@example.org_IMAP", "2048"},
            {"6", "1", "0", "106", "", "", "", "0"},
            {"4", "1", "0", "104", "bob@example.org/INBOX", "", "bob@example.org_IMAP", "0"},
        };
        QCOMPARE(records(file), expected);
    }

    void mailDump_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("with attachment and extension row") << 1;
        QTest::newRow("plain, no extension row") << 2;
        QTest::newRow("gbk, cc") << 10;
        QTest::newRow("IMAP") << 5;
        QTest::newRow("tabs, breaks, form feeds and zero bytes") << int(MailHostile);
        QTest::newRow("2 MB subject") << int(MailHugeSubject);
    }

    void mailDump()
    {
        QFETCH(int, id);
        // The row, folder and extension row of the mail; when several extension rows match, the
        // last one wins.
        const Mail* mail = m_content.mail(std::uint32_t(id));
        QVERIFY(mail);
        const auto& m = mail->row;
        const auto* folder = m_content.folder(m.uFolderID);
        const std::string account = folder->sLocalPath.substr(0, folder->sLocalPath.find('/'));
        const OldStore::CMailExtendInfo* ext = nullptr;
        for (const auto& e : m_content.extends)
            if (e.uDbMailUid == m.uDbMailUid)
                ext = &e;
        // The 27 fields of the dump's first record, in order; the extension fields are empty when
        // the mail has no extension row, and the file path is the mail's message file under
        // "storage/all".
        const Record expected{account + (folder->iProtocol == 1 ? "_POP" : "_IMAP"), folder->sLocalPath,
                              m.sSubject, m.sSender, m.sReceiver, m.sCcReceiver, m.sBccReceiver,
                              std::to_string(m.cMailTime), num(m.rAdudSize), num(m.rAdudStar), num(m.iMailStatus),
                              num(m.iDelFalg), m.sMailUid, num(m.iFilterStatus), m.sAttachName, num(m.uHaveAttach),
                              num(m.rAdudGroup), num(m.uEncrypt), num(m.iSendStatus), num(m.iMailType),
                              num(m.uReadReceipt), "",
                              m_dir.path().toStdString() + "/storage/" + MailFileStore::getMailRelativePath("all", id),
                              num(m.uDbMailUid), ext ? ext->sSentList : "", ext ? ext->sEncryptedPwd : "",
                              ext ? ext->sPCFlag : ""};
        const QByteArray path = ask(QByteArray::number(id));
        QCOMPARE(path, (importFolder() + '/' + QString::number(id)).toUtf8());
        const QByteArray file = fileBytes(QString::fromUtf8(path));
        // Exactly one line feed even for MailHostile, whose fields hold breaks: line feeds inside
        // fields must not appear raw in the file.
        QCOMPARE(file.count('\n'), 1);
        const auto got = records(file);
        QVERIFY(!got.empty());
        QCOMPARE(got.front(), expected);
        std::vector<Record> attachments;
        // Each attachment follows as a (size, name) record, in the fixture's order.
        for (const auto& a : m_content.attachments)
            if (a.uDbMailUid == m.uDbMailUid)
                attachments.push_back({num(a.uAttachmentSize), a.sAttachmentName});
        QCOMPARE(std::vector<Record>(got.begin() + 1, got.end()), attachments);
    }

    void brokenStores_data()
    {
        QTest::addColumn<QByteArray>("storeBytes");   // empty: no store file at all
        QTest::newRow("missing store") << QByteArray();
        QTest::newRow("not a database") << QByteArray(8192, '\x5a');
        QTest::newRow("database without the tables") << QByteArray("create");
    }

    void brokenStores()
    {
        QFETCH(QByteArray, storeBytes);
        QTemporaryDir home;
        // "create" marks a store written from empty content and then cut to zero bytes.
        if (storeBytes == "create") {
            Content empty;
            QVERIFY(write(home.path(), empty, nullptr));
            QFile::resize(home.path() + QStringLiteral("/mailDb.fdb"), 0);
        } else if (!storeBytes.isEmpty()) {
            QFile f(home.path() + QStringLiteral("/mailDb.fdb"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(storeBytes);
        }
        // Three commands against each broken store.
        const QList<QByteArray> lines = run("loadMaxMailID\nloadFolder\n12\n", home.path());
        // Every command answers "crash" in exactly one line, and nothing else is written: with a line
        // more, every answer would be taken for the command before it.
        QCOMPARE(lines, (QList<QByteArray>{"crash", "crash", "crash"}));
    }

    void highestIdOrdersSigned_data()
    {
        QTest::addColumn<QList<quint32>>("ids");
        QTest::addColumn<QByteArray>("highest");
        using L = QList<quint32>;
        QTest::newRow("ids below 2^31") << L{3, 910, 17} << QByteArray("910");
        // "order by uDbMailUid desc" orders the int4 column as signed: 2^31 + 5 comes last.
        QTest::newRow("one id of 2^31 or more") << L{3, 2147483653u, 910} << QByteArray("910");
        QTest::newRow("id 2^32 - 1 (-1)") << L{4294967295u, 0, 2} << QByteArray("2");
        // All three are negative as signed; 4294967295 is -1, the largest, and is printed
        // unsigned.
        QTest::newRow("only ids of 2^31 or more") << L{2147483653u, 4294967295u, 2147483648u}
                                                  << QByteArray("4294967295");
        // 2147483648 is the smallest signed value, so 2147483647 wins.
        QTest::newRow("2^31 - 1 and 2^31") << L{2147483647u, 2147483648u} << QByteArray("2147483647");
    }

    void highestIdOrdersSigned()
    {
        QFETCH(QList<quint32>, ids);
        // Keeps the standard folders but replaces every mail with bare rows holding only the given
        // ids, in Alice's inbox, with no message files.
        Content c = standard(0);
        c.mails.resize(ids.size());
        for (int i = 0; i < ids.size(); ++i) {
            c.mails[std::size_t(i)].row.uDbMailUid = ids[i];
            c.mails[std::size_t(i)].row.uFolderID = AliceInbox;
            c.mails[std::size_t(i)].writeFile = false;
        }
        QTemporaryDir home;
        QVERIFY(write(home.path(), c, nullptr));
        QTEST(ask("loadMaxMailID", home.path()), "highest");
    }

    void folderNumberFileReadAsItIs_data()
    {
        QTest::addColumn<int>("size");   // -1: no file
        QTest::addColumn<QList<QByteArray>>("answer");
        QTest::newRow("missing") << -1 << QList<QByteArray>{"fail"};
        QTest::newRow("empty") << 0 << QList<QByteArray>{"fail"};
        // Key 21 (Bob's inbox) in slot 0; its number lies beyond the file's end: 0. Its mails' UIDs are
        // 98 and 99, its row's uImapID 100.
        QTest::newRow("100 bytes") << 100 << QList<QByteArray>{"bob@example.org_IMAP\fbob@example.org/INBOX\f0\f100\f98\t"};
        QTest::newRow("4097 bytes") << 4097 << QList<QByteArray>{"bob@example.org_IMAP\fbob@example.org/INBOX\f0\f100\f98\t"};
    }

    // A missing or short folder-number table is read as it is: no message, and the file stays as it was.
    void folderNumberFileReadAsItIs()
    {
        QFETCH(int, size);
        QTemporaryDir home;
        Content c = standard(0);
        // No table from the fixture; the test writes its own below, or none when `size` is -1.
        c.writeFolderNumbers = false;
        QVERIFY(write(home.path(), c, nullptr));
        const QString path = home.path() + QStringLiteral("/config/marrow.conf");
        QDir().mkpath(home.path() + QStringLiteral("/config"));
        if (size >= 0) {
            QByteArray bytes(size, '\0');
            // The first four bytes are 0x15 little-endian, key 21 (Bob's inbox) in slot 0; the
            // rest stays zero.
            if (size >= 4)
                bytes.replace(0, 4, QByteArray("\x15\0\0\0", 4));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QTEST(run("loadImapNumberControl\n", home.path()), "answer");
        QCOMPARE(m_log, QByteArray());
        // The table's size, or -1 when it is missing, must be what the test left.
        QCOMPARE(QFileInfo(path).exists() ? int(QFileInfo(path).size()) : -1, size);
    }

    void memoryRunsShort_data()
    {
        QTest::addColumn<qint64>("kib");
        // From too little to map the store, through reading it, to enough: every 32 KiB.
        const qint64 base = addressSpaceWithoutStore();
        const qint64 store = QFileInfo(m_dir.filePath(QStringLiteral("mailDb.fdb"))).size() / 1024;
        QVERIFY(base > 0 && store > 0);
        for (qint64 kib = base + store - 512; kib <= base + store + 2048; kib += 32)
            QTest::newRow(qPrintable(QStringLiteral("%1 KiB").arg(kib))) << kib;
    }

    // A Cistern short of memory answers each command whole or "crash", and "loadDamage" tells why about
    // the store as a whole: never a list without its rows, never a mail's records in place of its dump.
    void memoryRunsShort()
    {
        QFETCH(qint64, kib);
        const QList<QByteArray> commands{"loadFolder",  "loadFilterRule", "loadLabel", "loadLabelRef", "loadImapCommand",
                                         "loadImapNumberControl", "loadMaxMailID", "7"};
        const QByteArray input = commands.join('\n') + "\nloadDamage\n";
        const QStringList files{QStringLiteral("labelRefImport"), QStringLiteral("imapcommand"), QStringLiteral("7")};
        // The uncapped reference answers and their files, taken once on the first row.
        if (m_wholeAnswers.isEmpty()) {
            m_wholeAnswers = run(input);
            for (const QString& name : files)
                m_wholeFiles.insert(name, fileBytes(importFolder() + '/' + name));
        }
        QCOMPARE(m_wholeAnswers.size(), commands.size() + 1);
        // Import files are removed before each capped run, so a file left by an earlier run cannot
        // pass the byte check.
        for (const QString& name : files)
            QFile::remove(importFolder() + '/' + name);
        const QList<QByteArray> lines = runCapped(input, kib);
        // A Cistern that ended early answered the rest with no answer (it is started again).
        QVERIFY(lines.size() <= commands.size() + 1);
        std::vector<Record> told;
        // The "loadDamage" answer is present only when Cistern answered every command.
        if (lines.size() == commands.size() + 1)
            told = records(lines.back());
        for (int i = 0; i < lines.size() && i < commands.size(); ++i) {
            const QByteArray context = commands[i] + " at " + QByteArray::number(kib) + " KiB: " + lines[i].left(60);
            if (lines[i] == "crash") {
                // A "crash" goes unchecked only when the run ended before reaching "loadDamage";
                // with a full answer list, the damage report must explain it.
                if (told.empty() && lines.size() <= commands.size())
                    continue;
                // An explaining record has four fields, "store" first, and either "not opened",
                // the command's name, or "mail " and the command (e.g. "mail 7").
                const bool aboutStore = std::any_of(told.begin(), told.end(), [&](const Record& r) {
                    return r.size() == 4 && r[0] == "store" &&
                           (r[1] == "not opened" || r[1] == commands[i].toStdString() ||
                            r[1] == "mail " + commands[i].toStdString());
                });
                QVERIFY2(aboutStore, context.constData());
                continue;
            }
            // Any answer other than "crash" must equal the uncapped one, and a named import file
            // must match its bytes.
            QVERIFY2(lines[i] == m_wholeAnswers[i], context.constData());
            const QString name = QFileInfo(QString::fromUtf8(lines[i])).fileName();
            if (files.contains(name) && lines[i].startsWith(importFolder().toUtf8()))
                QVERIFY2(fileBytes(importFolder() + '/' + name) == m_wholeFiles.value(name), context.constData());
        }
    }

    void emptyFolderNumberTable()
    {
        QTemporaryDir home;
        // Standard content with three mails and an empty folder-number map, which the fixture
        // leaves unwritten.
        Content c = standard(3);
        c.folderNumbers.clear();
        QVERIFY(write(home.path(), c, nullptr));
        QCOMPARE(run("loadImapNumberControl\n", home.path()), QList<QByteArray>{"fail"});
        c.writeFolderNumbers = false;
        c.labelRefs.clear();
        c.imapCommands.clear();
        QTemporaryDir bare;
        // A home with no folder-number table, no label references and no IMAP commands: all three
        // commands answer "fail" and no reference file is made.
        QVERIFY(write(bare.path(), c, nullptr));
        QCOMPARE(run("loadImapNumberControl\nloadLabelRef\nloadImapCommand\n", bare.path()),
                 (QList<QByteArray>{"fail", "fail", "fail"}));
        QVERIFY(!QFile::exists(bare.path() + QStringLiteral("/import/labelRefImport")));
    }
};

QTEST_GUILESS_MAIN(TestCistern)
#include "tst_cistern.moc"
