// Cistern on the older client's own stores (written by the FastDB library, both offset widths, one left
// dirty, one with removed mails): every command of the line protocol answers from the real format; a
// row the store cannot give answers "crash" each time it is asked for and is logged once. Stores the
// FastDB writer wrote and byte edits damaged: what is damaged fails only the commands that need it.
#include "DamagedStore.h"
#include "EarlierDescriptor.h"
#include "DumpFormat.h"
#include "FastDbFile.h"
#include "FastDbFixtures.h"
#include "MailFileStore.h"
#include "OldStoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using DumpFormat::Record;

namespace {

struct Answer {
    QList<QByteArray> lines;   // standard output, line by line
    QByteArray log;            // standard error
};

std::vector<Record> records(const QByteArray& text)
{
    std::vector<Record> out;
    if (!DumpFormat::parseRecords(text.toStdString(), &out))
        qWarning("records do not parse");
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().toStdString(); }
std::string number(const QJsonObject& o, const char* key)
{
    return std::to_string(qint64(o.value(QLatin1String(key)).toDouble()));
}

// The folder-number table of the outside engine: keys at 0, values at 4096, free slots -1.
bool writeFolderNumbers(const QString& path, const QList<QPair<qint32, qint32>>& pairs)
{
    QByteArray table(16384, '\0');
    for (int slot = 0; slot < 1024; ++slot) {
        const qint32 key = slot < pairs.size() ? pairs[slot].first : -1;
        const qint32 value = slot < pairs.size() ? pairs[slot].second : 0;
        std::memcpy(table.data() + slot * 4, &key, 4);
        std::memcpy(table.data() + 4096 + slot * 4, &value, 4);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(table) == table.size();
}

// What "loadDamage" told of a whole store beside message files that no row holds (mail 99999's; in
// "large" those of the removed rows, which the older client left), less the records of those mails: no
// row says they were deleted, so each answers "crash" and is told, the store itself whole. `mails` gets
// their ids. Left out as well: the records of IMAP mails whose message file is shorter than their row says
// (the standard content holds one), which answer "delete" and are told, since no word of the store says so.
QByteArray toldBesideTheFileWithoutRow(const QByteArray& told, QSet<QByteArray>* mails = nullptr)
{
    std::vector<DumpFormat::Record> records;
    DumpFormat::parseRecords(told.toStdString(), &records);
    DumpFormat::RecordWriter rest;
    for (const DumpFormat::Record& r : records) {
        const bool ofMail = r.size() == 4 && r[0] == "CMailInfo" && r[1].compare(0, 5, "mail ") == 0;
        if (ofMail && r[2].compare(0, 28, "no row holds this id while i") == 0) {
            if (mails)
                mails->insert(QByteArray::fromStdString(r[1].substr(5)));
            continue;
        }
        if (ofMail && r[2].compare(0, 46, "its message file is shorter than its row says ") == 0)
            continue;
        for (const std::string& field : r)
            rest.text(field);
        rest.endRecord();
    }
    return records.empty() ? told.trimmed() : QByteArray::fromStdString(rest.result());
}

// How the tests damage a store the FastDB writer wrote.
enum class Harm {
    ExtensionBeyondFile, MailBeyondFile, FolderBeyondFile, AttachmentBeyondFile, LabelListLoops, CutInsideMail,
    NoRuleTable, RuleColumnMissing, RuleColumnRetyped
};

// Every command word, then every mail of the content by id.
QList<QByteArray> everyCommand(const OldStoreFixture::Content& c)
{
    QList<QByteArray> commands{"loadFolder",   "loadFilterRule",  "loadImapNumberControl", "loadLabel",
                               "loadLabelRef", "loadImapCommand", "loadMaxMailID"};
    for (const auto& m : c.mails)
        commands << QByteArray::number(m.row.uDbMailUid);
    return commands;
}


// How the tests break a row list of a store the FastDB library or the FastDB writer wrote.
enum class Link { SkipForward, SkipBack, IntoOtherTable, CountHigher, CountLower, LabelRefsSkipForward };

// How the tests make a table's descriptor or the table list lose rows that are still in the file.
enum class Lost { StaleDescriptor, Unlinked, Renamed, TableListBefore, Emptied, CountAbsurd };

// How the tests hide a mail's row from its id, or give a mail a reason to be answered "delete".
enum class Spoil {
    IdWord,               // one mail row's id overwritten with an id no message file has
    LastEntryPastTheEnd,  // the mail descriptor one row back, the last row's index entry beyond the file
    LastEntryZero,        // ... that entry 0
    LastEntryFlagBits,    // ... that entry tagged as an object of the library's own
    DirtyLinkElsewhere,   // a dirty file, the descriptor one row back, its lastRow's next naming another
                          // table's row, the last row's entry tagged as the library's own
    StrayCopy,            // a record of the mail table's layout no list holds, with a listed mail's id
    ShortImapFile         // nothing damaged: an IMAP mail's message file is shorter than its row says
};

// The id a mail row holds, read from the row's bytes at the column's stored offset.
quint32 mailIdOf(const QByteArray& store, const DamagedStore::Place& row)
{
    FastDbFile file;
    if (row.offset < 0 ||
        !file.openBytes(reinterpret_cast<const unsigned char*>(store.constData()), std::size_t(store.size())))
        return 0;
    const FastDbFile::Table* t = file.table("CMailInfo");
    const FastDbFile::Column* id = t ? t->column("uDbMailUid") : nullptr;
    return id ? DamagedStore::get32(store, row.offset + id->offset) : 0;
}

// A copy of a data folder (store, message files, configuration); false when it cannot be made.
bool copyFolder(const QString& from, const QString& to)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    return cp.waitForFinished(120000) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
}

// The same without the store, which the caller writes.
bool copyFolderButStore(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QString& part : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (part != QLatin1String("mailDb.fdb") && !copyFolder(from + '/' + part, to + '/' + part))
            return false;
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString messageFile(const QString& root, std::uint32_t id)
{
    return root + QStringLiteral("/storage/") + QString::fromStdString(MailFileStore::getMailRelativePath("all", int(id)));
}

// Where a 4-byte store put its rows, read by the test's own walk of the file's bytes (header, object
// index, metatable, each table's descriptor and row list), not by the reader under test: each mail row's
// end and folder, each folder row's end, and the span of all rows of every table.
struct RowPlaces {
    struct MailRow {
        quint32 id = 0, folder = 0;
        qint64 end = 0;
    };
    QVector<MailRow> mails;
    QHash<quint32, qint64> folderEnds;   // by uFolderId
    qint64 rowsFrom = -1, rowsTo = 0;
};

RowPlaces rowPlaces(const QByteArray& b)
{
    using DamagedStore::get32;
    RowPlaces places;
    const qint64 root = 16 + qint64(get32(b, 4)) * 24;
    const qint64 index = get32(b, root);
    auto at = [&](quint32 oid) { return qint64(get32(b, index + qint64(oid) * 4) & ~7u); };
    auto text = [&](qint64 pair, qint64 base) {
        return QByteArray(b.constData() + base + qint32(get32(b, pair + 4)), int(get32(b, pair)) - 1);
    };
    const qint64 meta = at(1);
    const quint32 lastTable = get32(b, meta + 44);
    for (quint32 table = get32(b, meta + 40); table != 0;) {
        const qint64 d = at(table);
        const QByteArray name = text(d + 12, d);
        QHash<QByteArray, qint64> offsets;
        const qint64 fields = d + qint32(get32(b, d + 24));
        for (quint32 i = 0; i < get32(b, d + 20); ++i) {
            const qint64 f = fields + qint64(i) * 44;
            offsets.insert(text(f, f), qint32(get32(b, f + 28)));
        }
        const quint32 lastRow = get32(b, d + 44);
        for (quint32 row = get32(b, d + 40); row != 0;) {
            const qint64 r = at(row);
            const qint64 end = r + get32(b, r);
            places.rowsFrom = places.rowsFrom < 0 ? r : std::min(places.rowsFrom, r);
            places.rowsTo = std::max(places.rowsTo, end);
            if (name == "CMailInfo")
                places.mails.append({get32(b, r + offsets.value("uDbMailUid")), get32(b, r + offsets.value("uFolderID")), end});
            else if (name == "CMailFolderInfo")
                places.folderEnds.insert(get32(b, r + offsets.value("uFolderId")), end);
            if (row == lastRow)
                break;
            row = get32(b, r + 4);
        }
        if (table == lastTable)
            break;
        table = get32(b, d + 4);
    }
    return places;
}

} // namespace

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Lost)
Q_DECLARE_METATYPE(Harm)
Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(FastDbWriter::OffsetWidth)

class TestCisternStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A data root holding `store` as the older client's mail store, a message file of the size the store
    // records for each mail, and a folder-number table for the IMAP folders 8 and 9.
    QString dataRoot(const QString& store, const QString& kind)
    {
        const QString root = m_dir.filePath(store);
        if (QFile::exists(root + QStringLiteral("/mailDb.fdb")))
            return root;
        QDir().mkpath(root + QStringLiteral("/config"));
        if (!FastDbFixtures::unpack(store + QStringLiteral(".fdb"), root + QStringLiteral("/mailDb.fdb")))
            return QString();
        if (!writeFolderNumbers(root + QStringLiteral("/config/marrow.conf"), {{8, 5}, {9, -6}}))
            return QString();
        for (const QJsonObject& row : FastDbFixtures::expectedRows(kind)) {
            if (row.value(QStringLiteral("table")).toString() != QLatin1String("CMailInfo"))
                continue;
            const int id = int(row.value(QStringLiteral("uDbMailUid")).toDouble());
            // A size no message file here has (beyond 1 MB) gets a short file: the older client kept a
            // file for every mail it kept.
            qint64 size = qint64(row.value(QStringLiteral("rAdudSize")).toDouble());
            if (size > 1 << 20)
                size = 64;
            const QString path =
                root + QStringLiteral("/storage/") + QString::fromStdString(MailFileStore::getMailRelativePath("all", id));
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(int(size), 'm')) != size)
                return QString();
        }
        return root;
    }

    Answer run(const QString& root, const QByteArray& input)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDO_HOME"), root);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::tempPath());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cistern"), QStringList());
        if (!p.waitForStarted(10000))
            return {{"not started"}, {}};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        Answer a;
        a.log = p.readAllStandardError();
        QByteArray out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {{"exit " + QByteArray::number(p.exitCode())}, a.log};
        if (out.endsWith('\n'))
            out.chop(1);
        if (!out.isEmpty())
            a.lines = out.split('\n');
        return a;
    }

    QByteArray ask(const QString& root, const QByteArray& command)
    {
        const Answer a = run(root, command + '\n');
        return a.lines.size() == 1 && a.log.isEmpty() ? a.lines.front() : QByteArray("<unexpected: ") + a.lines.join('|') + a.log + '>';
    }

    // What each command answered, the files it names included, with the data root as "{root}".
    QList<QByteArray> comparable(const QString& root, const QList<QByteArray>& lines)
    {
        QList<QByteArray> out;
        const QByteArray rootBytes = root.toUtf8();
        for (QByteArray line : lines) {
            QByteArray file;
            if (line.startsWith(rootBytes + "/import/"))
                file = fileBytes(QString::fromUtf8(line)).replace(rootBytes, "{root}");
            out << line.replace(rootBytes, "{root}") + (file.isEmpty() ? QByteArray() : "\n" + file);
        }
        return out;
    }

    // The answers of the standard content's store, undamaged, for each width.
    QMap<int, QList<QByteArray>> m_intact;
    OldStoreFixture::Content m_content;

    // An undamaged data folder of each store the link and cut tests break, and what it answers.
    struct Pristine {
        QString root;                   // never asked: each run works on a copy
        QList<QByteArray> commands;     // every mail id of the store, then loadLabelRef
        QList<QByteArray> answers;      // of the undamaged copy, files included, the root as "{root}"
        QSet<QByteArray> dumped;        // the mail ids it dumps
    };
    QMap<QString, Pristine> m_pristine;
    // What the whole store of a pristine folder answers to its commands and to every command word.
    QMap<QString, QList<QByteArray>> m_wholeAnswers;

    // A fixture of tests/data/migrate ("mailDb-32-small"), or a store the FastDB writer wrote of the
    // standard content ("written-4", "written-8"; "written-4-descriptors-last" with its descriptors
    // after its rows, as the library leaves them once tables have grown). Every mail has its message
    // file, and so has mail 99999, which the store does not hold.
    const Pristine* pristine(const QString& store)
    {
        if (m_pristine.contains(store))
            return &m_pristine[store];
        Pristine p;
        p.root = m_dir.filePath(QStringLiteral("pristine-") + store);
        QString error;
        if (store.startsWith(QLatin1String("written"))) {
            OldStoreFixture::Content c = OldStoreFixture::standard(store.endsWith(QLatin1String("last")) ? 777 : 120);
            c.offsetWidth = store.startsWith(QLatin1String("written-8")) ? FastDbWriter::OffsetWidth::Eight
                                                                         : FastDbWriter::OffsetWidth::Four;
            c.descriptorsAfterRows = store.endsWith(QLatin1String("last"));
            // Without its 2 MB subject, whose one row would take most of the rows region, the cuts of
            // the region fall among the mails.
            if (c.descriptorsAfterRows)
                for (auto& m : c.mails)
                    if (m.row.sSubject.size() > 1000)
                        m.row.sSubject.resize(1000);
            if (!OldStoreFixture::write(p.root, c, &error))
                return nullptr;
            for (const auto& m : c.mails)
                p.commands << QByteArray::number(m.row.uDbMailUid);
        } else {
            const QString kind = store.endsWith(QLatin1String("large")) ? QStringLiteral("large") : QStringLiteral("small");
            const QString made = dataRoot(store, kind);
            if (made.isEmpty() || !copyFolder(made, p.root))
                return nullptr;
            for (const QJsonObject& row : FastDbFixtures::expectedRows(kind))
                if (row.value(QStringLiteral("table")).toString() == QLatin1String("CMailInfo"))
                    p.commands << QByteArray::number(qint64(row.value(QStringLiteral("uDbMailUid")).toDouble()));
        }
        if (!OldStoreFixture::writeMessageFile(p.root, 99999, "Subject: no row\r\n\r\nkept\r\n", &error))
            return nullptr;
        p.commands << "99999" << "loadLabelRef";
        const QString copy = m_dir.filePath(QStringLiteral("intact-") + store);
        if (!copyFolder(p.root, copy))
            return nullptr;
        Answer a = run(copy, p.commands.join('\n') + "\nloadDamage\n");
        if (a.lines.size() != p.commands.size() + 1 || !toldBesideTheFileWithoutRow(a.lines.takeLast()).isEmpty() ||
            !a.log.isEmpty())
            return nullptr;
        p.answers = comparable(copy, a.lines);
        for (int i = 0; i < p.answers.size(); ++i)
            if (p.answers[i].startsWith("{root}/import/") && p.commands[i] != "loadLabelRef")
                p.dumped.insert(p.commands[i]);
        QDir(copy).removeRecursively();
        m_pristine.insert(store, p);
        return &m_pristine[store];
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void commands_data()
    {
        QTest::addColumn<QString>("store");
        for (const char* width : {"32", "40"})
            for (const char* kind : {"small", "dirty"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(width), QLatin1String(kind))))
                    << QStringLiteral("mailDb-%1-%2").arg(QLatin1String(width), QLatin1String(kind));
    }

    // The answers the older client's store gives, written out by hand from its rows.
    void commands()
    {
        QFETCH(QString, store);
        const QString root = dataRoot(store, QStringLiteral("small"));
        QVERIFY(!root.isEmpty());
        const std::string alice = "alice@example.com", bob = "bob@example.org";

        QCOMPARE(ask(root, "loadMaxMailID"), QByteArray("12"));
        const std::vector<Record> folders{
            {alice + "_POP", alice, "Inbox"},          {alice + "_POP", alice, "Sent"},
            {alice + "_POP", alice, "Drafts"},         {alice + "_POP", alice, "Deleted"},
            {alice + "_POP", alice + "/Inbox", "项目 2026"}, {bob + "_IMAP", bob, "INBOX"},
            {bob + "_IMAP", bob + "/INBOX", "Team"}};
        QCOMPARE(records(ask(root, "loadFolder")), folders);

        const std::vector<Record> rules{
            {alice + "_POP", alice + "/Inbox/项目 2026", "Boss to 项目", "1", "1", "boss@example.com", "", "", "0", "0",
             "1", "0", "0", "0", "0", "1", "1"},
            {bob + "_IMAP", "", "Big mail", "1", "2", "", "", "报告", "1024", "0", "0", "0", "1", "1", "1", "2", "0"}};
        QCOMPARE(records(ask(root, "loadFilterRule")), rules);

        // INBOX (an account folder) holds no mail of its own account folder id; Team holds mail 6 with
        // an empty UID, read as 0.
        const std::vector<Record> numbers{{bob + "_IMAP", bob + "/INBOX", "5", "4712", "4712"},
                                          {bob + "_IMAP", bob + "/INBOX/Team", "-6", "12", "0"}};
        QCOMPARE(records(ask(root, "loadImapNumberControl")), numbers);

        const std::vector<Record> labels{
            {"Important", "Ctrl+1", "#e53935", "1"}, {"工作", "", "#1e88e5", "2"}, {"Later", "Ctrl+3", "", "3"}};
        QCOMPARE(records(ask(root, "loadLabel")), labels);

        const QByteArray refsPath = ask(root, "loadLabelRef");
        QCOMPARE(refsPath, (root + QStringLiteral("/import/labelRefImport")).toUtf8());
        const char* names[] = {"", "Important", "工作", "Later"};
        const int refs[][2] = {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {4, 1}, {4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2},
                               {5, 3}, {7, 1}, {8, 1}, {8, 2}, {8, 3}, {10, 1}, {11, 1}, {11, 2}, {11, 3}};
        std::vector<Record> expectedRefs;
        for (const auto& r : refs)
            expectedRefs.push_back({names[r[1]], std::to_string(r[0])});
        QCOMPARE(records(fileBytes(QString::fromUtf8(refsPath))), expectedRefs);

        const QByteArray commandsPath = ask(root, "loadImapCommand");
        QCOMPARE(commandsPath, (root + QStringLiteral("/import/imapcommand")).toUtf8());
        const std::vector<Record> commands{
            {"3", "1", "0", "UID-1003@example.com", bob + "/INBOX", "", bob + "_IMAP", "4096"},
            {"6", "2", "0", "UID-1006@example.com", bob + "/INBOX/Team", bob + "/INBOX/Team", bob + "_IMAP", "4096"},
            {"9", "7", "0", "UID-1009@example.com", bob + "/INBOX", "", bob + "_IMAP", "4096"}};
        QCOMPARE(records(fileBytes(QString::fromUtf8(commandsPath))), commands);

        QCOMPARE(ask(root, "13"), QByteArray("delete"));
    }

    void mailDumps_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("kind");
        for (const char* width : {"32", "40"})
            for (const char* kind : {"small", "dirty", "large"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(width), QLatin1String(kind))))
                    << QStringLiteral("mailDb-%1-%2").arg(QLatin1String(width), QLatin1String(kind))
                    << QString::fromLatin1(kind == QByteArray("large") ? "large" : "small");
    }

    // Every mail of the store dumped in one run, each record built from the rows the library wrote.
    void mailDumps()
    {
        QFETCH(QString, store);
        QFETCH(QString, kind);
        const QString root = dataRoot(store, kind);
        QVERIFY(!root.isEmpty());
        QMap<qint64, QJsonObject> folders;
        QMap<qint64, QJsonObject> extensions;
        QMultiMap<qint64, QJsonObject> attachments;
        QList<QJsonObject> mails;
        const QList<QJsonObject> rows = FastDbFixtures::expectedRows(kind);
        for (const QJsonObject& row : rows) {
            const QString table = row.value(QStringLiteral("table")).toString();
            if (table == QLatin1String("CMailFolderInfo"))
                folders.insert(qint64(row.value(QStringLiteral("uFolderId")).toDouble()), row);
            else if (table == QLatin1String("CMailExtendInfo"))
                extensions.insert(qint64(row.value(QStringLiteral("uDbMailUid")).toDouble()), row);
            else if (table == QLatin1String("CAttachmentInfo"))
                attachments.insert(qint64(row.value(QStringLiteral("uDbMailUid")).toDouble()), row);
            else if (table == QLatin1String("CMailInfo"))
                mails.append(row);
        }
        QByteArray input;
        for (const QJsonObject& m : mails)
            input += QByteArray::number(qint64(m.value(QStringLiteral("uDbMailUid")).toDouble())) + '\n';
        const Answer answer = run(root, input);
        QCOMPARE(answer.log, QByteArray());
        QCOMPARE(answer.lines.size(), mails.size());
        int dumped = 0;
        for (int i = 0; i < mails.size(); ++i) {
            const QJsonObject& m = mails[i];
            const qint64 id = qint64(m.value(QStringLiteral("uDbMailUid")).toDouble());
            // A message file whose row was removed: no row says its mail was deleted.
            if (kind == QLatin1String("large") && FastDbFixtures::removedFromLarge(m)) {
                QCOMPARE(answer.lines[i], QByteArray("crash"));
                continue;
            }
            const QString path = root + QStringLiteral("/import/") + QString::number(id);
            QCOMPARE(answer.lines[i], path.toUtf8());
            const QJsonObject f = folders.value(qint64(m.value(QStringLiteral("uFolderID")).toDouble()));
            const std::string local = text(f, "sLocalPath");
            const int protocol = int(f.value(QStringLiteral("iProtocol")).toDouble());
            const QJsonObject e = extensions.value(id);
            Record expected{local.substr(0, local.find('/')) + (protocol == 1 ? "_POP" : protocol == 2 ? "_IMAP" : ""),
                            local, text(m, "sSubject"), text(m, "sSender"), text(m, "sReceiver"),
                            text(m, "sCcReceiver"), text(m, "sBccReceiver"), number(m, "cMailTime"),
                            number(m, "rAdudSize"), number(m, "rAdudStar"), number(m, "iMailStatus"),
                            number(m, "iDelFalg"), text(m, "sMailUid"), number(m, "iFilterStatus"),
                            text(m, "sAttachName"), number(m, "uHaveAttach"), number(m, "rAdudGroup"),
                            number(m, "uEncrypt"), number(m, "iSendStatus"), number(m, "iMailType"),
                            number(m, "uReadReceipt"), "",
                            root.toStdString() + "/storage/" + MailFileStore::getMailRelativePath("all", int(id)),
                            std::to_string(id), text(e, "sSentList"), text(e, "sEncryptedPwd"), text(e, "sPCFlag")};
            std::vector<Record> expectedRecords{expected};
            QList<QJsonObject> own = attachments.values(id);
            std::reverse(own.begin(), own.end());   // QMultiMap gives the latest first
            for (const QJsonObject& a : own)
                expectedRecords.push_back({number(a, "uAttachmentSize"), text(a, "sAttachmentName")});
            const QByteArray file = fileBytes(path);
            QCOMPARE(file.count('\n'), 1);
            QCOMPARE(records(file), expectedRecords);
            ++dumped;
        }
        QCOMPARE(dumped, kind == QLatin1String("large") ? 3000 : 12);
        if (kind == QLatin1String("large"))
            QCOMPARE(ask(root, "loadMaxMailID"), QByteArray("3099"));
        // The 8-byte stores are large: one at a time.
        if (store.startsWith(QLatin1String("mailDb-40")))
            QDir(root).removeRecursively();
    }

    void storeIsNeverChanged()
    {
        const QString root = dataRoot(QStringLiteral("mailDb-32-dirty"), QStringLiteral("small"));
        const QByteArray before = fileBytes(root + QStringLiteral("/mailDb.fdb"));
        const QDateTime modified = QFileInfo(root + QStringLiteral("/mailDb.fdb")).lastModified();
        run(root, "loadFolder\nloadFilterRule\nloadLabel\nloadLabelRef\nloadImapCommand\nloadImapNumberControl\n1\n5\n");
        QCOMPARE(fileBytes(root + QStringLiteral("/mailDb.fdb")), before);
        QCOMPARE(QFileInfo(root + QStringLiteral("/mailDb.fdb")).lastModified(), modified);
    }

    void unreadableRowCrashesEachTime()
    {
        // Mail 4's extension row gets a text that points past its record.
        const QString root = m_dir.filePath(QStringLiteral("broken"));
        QDir().mkpath(root);
        QVERIFY(FastDbFixtures::unpack(QStringLiteral("mailDb-32-small.fdb"), root + QStringLiteral("/mailDb.fdb")));
        qint64 pair = -1;
        quint32 recordSize = 0;
        {
            FastDbFile file;
            QVERIFY(file.open((root + QStringLiteral("/mailDb.fdb")).toStdString()));
            const FastDbFile::Table* t = file.table("CMailExtendInfo");
            std::vector<std::uint32_t> oids;
            QVERIFY(t && file.rowIds(*t, &oids));
            for (const std::uint32_t oid : oids) {
                FastDbFile::Row row;
                std::uint64_t id = 0;
                QVERIFY(file.row(*t, oid, &row) && file.readUnsigned(row, *t->column("uDbMailUid"), &id));
                if (id == 4) {
                    pair = qint64(row.offset + t->column("sEncryptedPwd")->offset);
                    recordSize = row.size;
                }
            }
        }
        QVERIFY(pair > 0);
        QFile f(root + QStringLiteral("/mailDb.fdb"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const quint32 broken[2] = {1, recordSize};
        QVERIFY(f.seek(pair));
        QCOMPARE(f.write(reinterpret_cast<const char*>(broken), 8), qint64(8));
        f.close();
        QDir().mkpath(root + QStringLiteral("/storage"));

        Answer a = run(root, "4\n2\n4\nloadDamage\nloadDamage\n");
        // One answer line per command; the row is told once, however often it is asked for, and the mail
        // that answered "crash" once with why; a second "loadDamage" has nothing new.
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), 5);
        QCOMPARE(a.lines.takeLast(), QByteArray());
        const std::vector<Record> damage = records(a.lines.takeLast());
        const QList<QByteArray> expected{"crash", (root + QStringLiteral("/import/2")).toUtf8(), "crash"};
        QCOMPARE(a.lines, expected);
        QCOMPARE(damage.size(), std::size_t(2));
        QCOMPARE(damage[0].size(), std::size_t(4));
        QCOMPARE(damage[0][0], std::string("CMailExtendInfo"));
        QVERIFY2(damage[0][2].find("CMailExtendInfo, column sEncryptedPwd, oid " + damage[0][1]) != std::string::npos,
                 damage[0][2].c_str());
        QCOMPARE(damage[1][1], std::string("mail 4"));
    }

    void damagedStores_data()
    {
        using OldStoreFixture::Content;
        m_content = OldStoreFixture::standard(40);
        const Content& c = m_content;
        QTest::addColumn<Harm>("harm");
        QTest::addColumn<FastDbWriter::OffsetWidth>("width");
        QTest::addColumn<QList<QByteArray>>("crashing");   // commands that answer "crash"
        QTest::addColumn<QList<QByteArray>>("changed");    // commands that answer otherwise (no "crash")
        QTest::addColumn<QList<QByteArray>>("exact");      // command, answer, command, answer, ...
        QTest::addColumn<QByteArray>("logged");            // one log line holds this

        auto id = [](std::uint32_t v) { return QByteArray::number(v); };
        const std::uint32_t extended = c.extends.front().uDbMailUid;
        const std::uint32_t attached = c.attachments.front().uDbMailUid;
        // Mails in the damaged folder fail, unless their row already says "delete".
        QList<QByteArray> inProjects;
        for (const auto& m : c.mails)
            if (m.row.uFolderID == OldStoreFixture::AliceProjects && m.row.iDelFalg != 2 && m.row.iMailType != 3)
                inProjects << id(m.row.uDbMailUid);
        // The file cut inside the row of the 20th mail: it and every mail after it fail; the mails before
        // it lose their extension and attachment rows (stored after the mails), the tables stored after the
        // mails read as empty.
        QList<QByteArray> cutOff, beforeCutChanged{"loadFilterRule", "loadImapNumberControl", "loadLabel",
                                                  "loadLabelRef", "loadImapCommand", "loadMaxMailID"};
        for (std::size_t i = 0; i < c.mails.size(); ++i) {
            const std::uint32_t mail = c.mails[i].row.uDbMailUid;
            if (i >= 19) {
                cutOff << id(mail);
                continue;
            }
            bool lost = false;
            for (const auto& a : c.attachments)
                lost = lost || a.uDbMailUid == mail;
            for (const auto& e : c.extends)
                lost = lost || e.uDbMailUid == mail;
            if (lost)
                beforeCutChanged << id(mail);
        }
        const QList<QByteArray> none;
        const auto four = FastDbWriter::OffsetWidth::Four, eight = FastDbWriter::OffsetWidth::Eight;
        for (const auto width : {four, eight}) {
            const char* w = width == four ? "4-byte offsets" : "8-byte offsets";
            QTest::newRow(qPrintable(QStringLiteral("extension row beyond the file, %1").arg(QLatin1String(w))))
                << Harm::ExtensionBeyondFile << width << QList<QByteArray>{id(extended)} << none << none
                << QByteArray("CMailExtendInfo row, oid");
            QTest::newRow(qPrintable(QStringLiteral("file cut inside a mail row, %1").arg(QLatin1String(w))))
                << Harm::CutInsideMail << width << cutOff << beforeCutChanged
                << QList<QByteArray>{"loadMaxMailID", id(c.mails[18].row.uDbMailUid), "loadFilterRule", "",
                                     "loadLabelRef", "fail", "loadImapCommand", "fail"}
                << QByteArray("table CMailInfo: list not whole");
        }
        QTest::newRow("mail row beyond the file") << Harm::MailBeyondFile << four << QList<QByteArray>{"7"} << none
                                                  << none << QByteArray("CMailInfo row, oid");
        // A folder missing from a folder table that lost a row may be the lost one: "crash", not "fail".
        QTest::newRow("folder row beyond the file")
            << Harm::FolderBeyondFile << four << (inProjects + QList<QByteArray>{id(OldStoreFixture::MailWithoutFolder)})
            << QList<QByteArray>{"loadFolder", "loadFilterRule", "loadImapNumberControl", "loadImapCommand"} << none
            << QByteArray("CMailFolderInfo row, oid");
        QTest::newRow("attachment row beyond the file") << Harm::AttachmentBeyondFile << four
                                                        << QList<QByteArray>{id(attached)} << none << none
                                                        << QByteArray("CAttachmentInfo row, oid");
        QTest::newRow("label list that loops") << Harm::LabelListLoops << four << none << none << none
                                               << QByteArray("CMailLabel: the row list loops");
        // Its descriptor lost from the table list, its rows are still found by their shape.
        QTest::newRow("store without CRuleInfo")
            << Harm::NoRuleTable << four << none << none << none << QByteArray("table CRuleInfo is missing");
        QTest::newRow("rule column missing") << Harm::RuleColumnMissing << four << QList<QByteArray>{"loadFilterRule"}
                                             << none << none << QByteArray("table CRuleInfo, column sRuleName");
        QTest::newRow("rule column of another type")
            << Harm::RuleColumnRetyped << four << QList<QByteArray>{"loadFilterRule"} << none << none
            << QByteArray("table CRuleInfo, column uEnableRule");
    }

    // A store with damaged rows, tables or columns: every command answers exactly one line, the commands
    // that need what is damaged answer "crash" (or leave the damaged rows out), every other answer is
    // that of the undamaged store, and each fault is logged once.
    void damagedStores()
    {
        QFETCH(Harm, harm);
        QFETCH(FastDbWriter::OffsetWidth, width);
        QFETCH(QList<QByteArray>, crashing);
        QFETCH(QList<QByteArray>, changed);
        QFETCH(QList<QByteArray>, exact);
        QFETCH(QByteArray, logged);
        OldStoreFixture::Content c = m_content;
        c.offsetWidth = width;
        const QList<QByteArray> commands = everyCommand(c);
        QByteArray input;
        for (const QByteArray& command : commands)
            input += command + '\n';
        input += "loadDamage\n";

        const int widthKey = int(width);
        if (!m_intact.contains(widthKey)) {
            QTemporaryDir intact;
            QString error;
            QVERIFY2(OldStoreFixture::write(intact.path(), c, &error), qPrintable(error));
            Answer a = run(intact.path(), input);
            QCOMPARE(a.log, QByteArray());
            QCOMPARE(a.lines.size(), commands.size() + 1);
            // Nothing wrong; the IMAP file shorter than its row says is told.
            QCOMPARE(toldBesideTheFileWithoutRow(a.lines.takeLast()), QByteArray());
            m_intact.insert(widthKey, comparable(intact.path(), a.lines));
        }
        const QList<QByteArray> expected = m_intact.value(widthKey);

        QTemporaryDir home;
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString storePath = home.filePath(QStringLiteral("mailDb.fdb"));
        QByteArray store = fileBytes(storePath);
        using namespace DamagedStore;
        bool damaged = false;
        switch (harm) {
        case Harm::ExtensionBeyondFile:
            damaged = breakRecordSize(store, rowWhere(store, "CMailExtendInfo", "uDbMailUid", c.extends.front().uDbMailUid));
            break;
        case Harm::MailBeyondFile:
            damaged = breakRecordSize(store, rowWhere(store, "CMailInfo", "uDbMailUid", 7));
            break;
        case Harm::FolderBeyondFile:
            damaged = breakRecordSize(store, rowWhere(store, "CMailFolderInfo", "uFolderId", OldStoreFixture::AliceProjects));
            break;
        case Harm::AttachmentBeyondFile:
            damaged = breakRecordSize(store, rowWhere(store, "CAttachmentInfo", "uDbMailUid", c.attachments.front().uDbMailUid));
            break;
        case Harm::LabelListLoops: {
            const std::vector<Place> labels = rowsOf(store, "CMailLabel");
            damaged = labels.size() >= 2 && loopNext(store, labels[0], labels[0]);
            break;
        }
        case Harm::CutInsideMail:
            damaged = cutInside(store, rowWhere(store, "CMailInfo", "uDbMailUid", c.mails[19].row.uDbMailUid), 20);
            break;
        case Harm::NoRuleTable:
            damaged = renameTable(store, "CRuleInfo");
            break;
        case Harm::RuleColumnMissing:
            damaged = renameColumn(store, "CRuleInfo", "sRuleName");
            break;
        case Harm::RuleColumnRetyped:
            damaged = retypeColumn(store, "CRuleInfo", "uEnableRule", quint32(FastDbFile::FieldType::Int1));
            break;
        }
        QVERIFY(damaged);
        {
            QFile f(storePath);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(store), qint64(store.size()));
        }

        Answer a = run(home.path(), input);
        QCOMPARE(a.log, QByteArray());   // what is wrong goes to "loadDamage"
        QCOMPARE(a.lines.size(), commands.size() + 1);   // one line per command, a failed one included
        const std::vector<Record> damage = records(a.lines.takeLast());
        const QList<QByteArray> got = comparable(home.path(), a.lines);
        for (int i = 0; i < commands.size(); ++i) {
            const QByteArray& command = commands[i];
            const QByteArray context = command + " answered " + got[i].left(200);
            if (crashing.contains(command)) {
                QVERIFY2(got[i] == "crash", context.constData());
            } else if (changed.contains(command)) {
                QVERIFY2(got[i] != "crash", context.constData());
                QVERIFY2(got[i] != expected[i], context.constData());
                // A mail still read is still dumped.
                if (command.at(0) >= '0' && command.at(0) <= '9' && expected[i].startsWith("{root}/import/"))
                    QVERIFY2(got[i].startsWith("{root}/import/"), context.constData());
            } else {
                QVERIFY2(got[i] == expected[i], (context + " instead of " + expected[i].left(200)).constData());
            }
        }
        for (int i = 0; i + 1 < exact.size(); i += 2)
            QCOMPARE(got[commands.indexOf(exact[i])], exact[i + 1]);
        // A mail that fails keeps its message file.
        for (const QByteArray& command : crashing) {
            bool isId = false;
            const int mailId = command.toInt(&isId);
            const OldStoreFixture::Mail* m = isId ? c.mail(std::uint32_t(mailId)) : nullptr;
            if (m && m->writeFile)
                QVERIFY(QFile::exists(home.path() + QStringLiteral("/storage/") +
                                      QString::fromStdString(MailFileStore::getMailRelativePath("all", mailId))));
        }
        // Told once, not again by each mail that answered "crash" because of it.
        int mentions = 0;
        QByteArray told;
        for (const Record& r : damage) {
            QCOMPARE(r.size(), std::size_t(4));
            told += QByteArray::fromStdString(r[0] + " | " + r[1] + " | " + r[2] + " | " + r[3] + "\n");
            mentions += QByteArray::fromStdString(r[2]).contains(logged) && r[1].compare(0, 5, "mail ") != 0 ? 1 : 0;
        }
        QVERIFY2(mentions == 1, told.constData());
    }

    void damagedLinks_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<Link>("link");
        QTest::addColumn<QByteArray>("table");   // the table whose list is broken
        const struct {
            const char* name;
            Link link;
            const char* table;
        } links[] = {
            {"a next link skipping forward from a quarter to three quarters", Link::SkipForward, "CMailInfo"},
            {"a next link skipping back from three quarters to a quarter", Link::SkipBack, "CMailInfo"},
            {"a next link into the extension table", Link::IntoOtherTable, "CMailInfo"},
            {"nRows one more than the list", Link::CountHigher, "CMailInfo"},
            {"nRows one less than the list", Link::CountLower, "CMailInfo"},
            {"a label reference's next link skipping forward", Link::LabelRefsSkipForward, "CMailLabelRef"},
        };
        for (const char* store : {"mailDb-32-small", "mailDb-40-small", "mailDb-32-large", "written-4", "written-8"})
            for (const auto& l : links)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(store), QLatin1String(l.name))))
                    << QString::fromLatin1(store) << l.link << QByteArray(l.table);
    }

    // A row list that is not whole never makes a mail look deleted: every mail the undamaged store dumps
    // is still dumped as before or answers "crash", a mail id the store does not hold answers "crash"
    // (not "delete"), no message file goes, the label references are all given, and "loadDamage" tells
    // that the list is not whole.
    void damagedLinks()
    {
        QFETCH(QString, store);
        QFETCH(Link, link);
        QFETCH(QByteArray, table);
        const Pristine* p = pristine(store);
        QVERIFY(p);
        const QString root = m_dir.filePath(QStringLiteral("links"));
        QVERIFY(copyFolderButStore(p->root, root));
        const QString storePath = root + QStringLiteral("/mailDb.fdb");
        QByteArray bytes = fileBytes(p->root + QStringLiteral("/mailDb.fdb"));
        using namespace DamagedStore;
        const std::vector<Place> rows = rowsOf(bytes, link == Link::LabelRefsSkipForward ? "CMailLabelRef" : "CMailInfo");
        const std::size_t n = rows.size();
        QVERIFY(n >= 8);
        switch (link) {
        case Link::SkipForward:
        case Link::LabelRefsSkipForward:
            QVERIFY(loopNext(bytes, rows[n / 4], rows[3 * n / 4]));
            break;
        case Link::SkipBack:
            QVERIFY(loopNext(bytes, rows[3 * n / 4], rows[n / 4]));
            break;
        case Link::IntoOtherTable: {
            const std::vector<Place> extensions = rowsOf(bytes, "CMailExtendInfo");
            QVERIFY(!extensions.empty() && loopNext(bytes, rows[n / 2], extensions.front()));
            break;
        }
        case Link::CountHigher:
        case Link::CountLower: {
            const Place d = descriptorOf(bytes, "CMailInfo");
            QVERIFY(d.offset > 0);
            put32(bytes, d.offset + 32, get32(bytes, d.offset + 32) + (link == Link::CountHigher ? 1 : -1));
            break;
        }
        }
        QVERIFY(writeBytes(storePath, bytes));
        QSet<quint32> hadFile;
        for (const QByteArray& command : p->commands)
            if (QFile::exists(messageFile(root, command.toUInt())))
                hadFile.insert(command.toUInt());

        Answer a = run(root, p->commands.join('\n') + "\nloadDamage\n");
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), p->commands.size() + 1);
        const std::vector<Record> damage = records(a.lines.takeLast());
        const QList<QByteArray> got = comparable(root, a.lines);
        int stillDumped = 0;
        for (int i = 0; i < got.size(); ++i) {
            const QByteArray& command = p->commands[i];
            const QByteArray context = command + " answered " + got[i].left(120) + " instead of " + p->answers[i].left(120);
            if (command == "99999" && table == "CMailInfo") {
                QVERIFY2(got[i] == "crash", context.constData());
            } else if (command == "loadLabelRef") {
                QVERIFY2(got[i] == p->answers[i], context.constData());   // every reference, not half
            } else if (p->dumped.contains(command)) {
                QVERIFY2(got[i] == p->answers[i] || got[i] == "crash", context.constData());
                stillDumped += got[i] == p->answers[i] ? 1 : 0;
            } else {
                // Asked of the whole store "delete" (its row says so, or the id is not in the store) or
                // something else: the same, or "crash" where the store cannot tell.
                QVERIFY2(got[i] == p->answers[i] || got[i] == "crash", context.constData());
            }
            if (got[i] != "delete" && hadFile.contains(command.toUInt()))
                QVERIFY2(QFile::exists(messageFile(root, command.toUInt())), context.constData());
        }
        // The list is followed from both ends: every row is still read.
        QCOMPARE(stillDumped, p->dumped.size());
        bool told = false;
        for (const Record& r : damage)
            told = told || (r.size() == 4 && r[0] == table.toStdString() && r[1].empty() &&
                            r[2].find("not whole") != std::string::npos);
        QVERIFY2(told, "no record says the list is not whole");
        QDir(root).removeRecursively();
    }

    void rowsStillInTheFile_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<Lost>("lost");
        QTest::addColumn<QByteArray>("table");
        const struct {
            const char* name;
            Lost lost;
        } kinds[] = {
            {"descriptor in an earlier state, up to 50 rows short", Lost::StaleDescriptor},
            {"rows unlinked at both ends, nRows made to agree", Lost::Unlinked},
            {"one letter of the table's name changed", Lost::Renamed},
            {"table list as it stood before the table was made", Lost::TableListBefore},
            {"descriptor with no rows", Lost::Emptied},
            {"nRows 2147483647", Lost::CountAbsurd},
        };
        for (const char* store : {"written-4", "written-8"})
            for (const auto& k : kinds)
                for (const char* table : {"CMailInfo", "CMailFolderInfo", "CMailLabelRef", "CAttachmentInfo", "CMailExtendInfo"})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(QLatin1String(store), QLatin1String(table),
                                                                             QLatin1String(k.name))))
                        << QString::fromLatin1(store) << k.lost << QByteArray(table);
    }

    // A descriptor or the table list that lost rows still in the file: every answer is that of the whole
    // store, so every mail it dumps is dumped alike (its rows are read from the file), no mail is
    // answered "delete" or "fail" on the word of the damaged list, and no message file goes; a mail id
    // the store does not hold answers "crash" where the mail table is not whole, and keeps its file.
    // "loadDamage" tells of the table and of each answer that differs, and counts no row as not read.
    void rowsStillInTheFile()
    {
        QFETCH(QString, store);
        QFETCH(Lost, lost);
        QFETCH(QByteArray, table);
        const Pristine* p = pristine(store);
        QVERIFY(p);
        const QList<QByteArray> commands = p->commands + QList<QByteArray>{"loadMaxMailID", "loadFolder", "loadFilterRule",
                                                                           "loadImapNumberControl", "loadLabel",
                                                                           "loadImapCommand"};
        if (!m_wholeAnswers.contains(store)) {
            const QString copy = m_dir.filePath(QStringLiteral("whole-") + store);
            QVERIFY(copyFolder(p->root, copy));
            Answer a = run(copy, commands.join('\n') + "\nloadDamage\n");
            QCOMPARE(a.log, QByteArray());
            QCOMPARE(a.lines.size(), commands.size() + 1);
            QCOMPARE(toldBesideTheFileWithoutRow(a.lines.takeLast()), QByteArray());   // the whole store: nothing to tell
            m_wholeAnswers.insert(store, comparable(copy, a.lines));
            QDir(copy).removeRecursively();
        }
        const QList<QByteArray> whole = m_wholeAnswers.value(store);

        const QString root = m_dir.filePath(QStringLiteral("lost"));
        QVERIFY(copyFolderButStore(p->root, root));
        QByteArray bytes = fileBytes(p->root + QStringLiteral("/mailDb.fdb"));
        using namespace DamagedStore;
        const std::size_t n = rowsOf(bytes, table.constData()).size();
        QVERIFY(n >= 3);
        switch (lost) {
        case Lost::StaleDescriptor:
            QVERIFY(staleDescriptor(bytes, table.constData(), std::min<std::size_t>(50, n / 2)));
            break;
        case Lost::Unlinked:   // the middle half, at most 50 rows
            QVERIFY(unlinkRows(bytes, table.constData(), n / 4 + 1, std::min(n / 4 + 50, n - n / 4 - 1)));
            break;
        case Lost::Renamed:
            QVERIFY(renameTable(bytes, table.constData()));
            break;
        case Lost::TableListBefore:
            QVERIFY(tableListBefore(bytes, table.constData()));
            break;
        case Lost::Emptied:
            QVERIFY(emptyDescriptor(bytes, table.constData()));
            break;
        case Lost::CountAbsurd:
            QVERIFY(setRowCount(bytes, table.constData(), 2147483647u));
            break;
        }
        QVERIFY(writeBytes(root + QStringLiteral("/mailDb.fdb"), bytes));
        QSet<quint32> hadFile;
        for (const QByteArray& command : commands)
            if (command.at(0) >= '0' && command.at(0) <= '9' && QFile::exists(messageFile(root, command.toUInt())))
                hadFile.insert(command.toUInt());

        Answer a = run(root, commands.join('\n') + "\nloadDamage\n");
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), commands.size() + 1);
        const std::vector<Record> damage = records(a.lines.takeLast());
        const QList<QByteArray> got = comparable(root, a.lines);
        // The mail table is not whole when it is the table damaged, or when the table list lost its
        // descriptor too (the list then lacks the tables made after the damaged one).
        auto place = [](const QByteArray& name) {
            int at = 0;
            while (at < 13 && OldStore::TableNames[at] != name)
                ++at;
            return at;
        };
        auto notWhole = [&](const QByteArray& name) {
            return table == name || (lost == Lost::TableListBefore && place(table) <= place(name));
        };
        const bool mailTableLost = notWhole("CMailInfo");
        // A mail whose folder is not in the store is not "fail" either where the folder table lost rows.
        const bool folderTableLost = notWhole("CMailFolderInfo");
        QByteArray told;
        for (const Record& r : damage) {
            QCOMPARE(r.size(), std::size_t(4));
            told += QByteArray::fromStdString(r[0] + " | " + r[1] + " | " + r[2] + " | " + r[3] + "\n");
        }
        QSet<QByteArray> mailsTold, commandsTold;
        bool tableTold = false;
        for (const Record& r : damage) {
            // Every row is in the file and read: none is counted as not read.
            QVERIFY2(r[3].empty() || r[3] == "0", told.constData());
            tableTold = tableTold || r[0] == table.toStdString();
            if (r[1].compare(0, 5, "mail ") == 0)
                mailsTold.insert(QByteArray::fromStdString(r[1].substr(5)));
            commandsTold.insert(QByteArray::fromStdString(r[2].substr(0, r[2].find(':'))));
        }
        QVERIFY2(tableTold, told.constData());
        for (int i = 0; i < got.size(); ++i) {
            const QByteArray& command = commands[i];
            const QByteArray context = command + " answered " + got[i].left(160) + " instead of " + whole[i].left(160);
            const bool mail = command.at(0) >= '0' && command.at(0) <= '9';
            if ((command == "99999" && mailTableLost) || (whole[i] == "fail" && folderTableLost)) {
                QVERIFY2(got[i] == "crash", context.constData());
            } else if (!mail && folderTableLost && got[i] != whole[i]) {
                // A rule or queued command naming a folder the store does not hold is left out (the
                // folder may be among the rows lost); nothing else changes.
                auto recordsOf = [](const QByteArray& answer) {
                    return records(answer.startsWith("{root}/import/") ? answer.mid(answer.indexOf('\n') + 1) : answer);
                };
                const std::vector<Record> now = recordsOf(got[i]), before = recordsOf(whole[i]);
                QVERIFY2(now.size() < before.size(), context.constData());
                for (const Record& r : now)
                    QVERIFY2(std::find(before.begin(), before.end(), r) != before.end(), context.constData());
                QVERIFY2(commandsTold.contains(command), (context + "\n" + told).constData());
            } else {
                QVERIFY2(got[i] == whole[i], context.constData());
            }
            if (mail && got[i] != whole[i])
                QVERIFY2(mailsTold.contains(command), (context + "\n" + told).constData());
            if (got[i] != "delete" && hadFile.contains(command.toUInt()))
                QVERIFY2(QFile::exists(messageFile(root, command.toUInt())), context.constData());
        }
        QDir(root).removeRecursively();
    }

    void messageFilesStay_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QByteArray>("mailAnswer");    // of the mail concerned; "whole": as the whole store dumps it
        QTest::addColumn<QByteArray>("noRowAnswer");   // of mail 99999, whose message file has no row
        QTest::addColumn<QByteArray>("told");          // in "loadDamage"; empty: nothing is told
        for (const char* store : {"written-4", "written-8"}) {
            const QString s = QString::fromLatin1(store);
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(s + QStringLiteral(", ") + QLatin1String(name))); };
            row("one mail row's id overwritten") << s << Spoil::IdWord << QByteArray("crash") << QByteArray("crash")
                                                 << QByteArray("have no message file");
            row("descriptor one row back, last row's index entry beyond the file")
                << s << Spoil::LastEntryPastTheEnd << QByteArray("crash") << QByteArray("crash") << QByteArray("cannot be read");
            row("descriptor one row back, last row's index entry 0")
                << s << Spoil::LastEntryZero << QByteArray("crash") << QByteArray("crash") << QByteArray("cannot be read");
            row("descriptor one row back, last row's index entry with flag bits")
                << s << Spoil::LastEntryFlagBits << QByteArray("crash") << QByteArray("crash")
                << QByteArray("which is no row of the table");
            row("dirty file, lastRow's next names another table's row")
                << s << Spoil::DirtyLinkElsewhere << QByteArray("crash") << QByteArray("crash")
                << QByteArray("which is no row of the table");
            row("a stray copy of a listed mail, deleted") << s << Spoil::StrayCopy << QByteArray("whole") << QByteArray("crash")
                                                          << QByteArray("holds the key of the listed row");
            // No row says mail 99999 was deleted (a row's id word may be damaged): "crash". Nor does a word of
            // the store say the IMAP mail whose file is short was (its size word may be damaged): "delete" as
            // the older version took it, and told, so that the older store stays for it.
            row("an IMAP message file shorter than its row says")
                << s << Spoil::ShortImapFile << QByteArray("delete") << QByteArray("crash")
                << (QByteArray("CMailInfo | mail ") + QByteArray::number(int(OldStoreFixture::MailImapShortFile)) +
                    " | its message file is shorter than its row says (");
        }
    }

    // Cistern never removes a message file. A mail whose row the damage hides from its id answers "crash"
    // (never "delete"), and so does a message file without a row where the mail table is not whole or a
    // row's id may be damaged; a stray record with a listed mail's id does not answer for it; every other
    // answer is the whole store's, and "loadDamage" tells what was met.
    void messageFilesStay()
    {
        QFETCH(QString, store);
        QFETCH(Spoil, spoil);
        QFETCH(QByteArray, mailAnswer);
        QFETCH(QByteArray, noRowAnswer);
        QFETCH(QByteArray, told);
        const Pristine* p = pristine(store);
        QVERIFY(p);
        const QString root = m_dir.filePath(QStringLiteral("spoiled"));
        QDir(root).removeRecursively();
        QByteArray bytes;
        OldStoreFixture::Content c = OldStoreFixture::standard(120);
        c.offsetWidth = store.endsWith(QLatin1String("8")) ? FastDbWriter::OffsetWidth::Eight : FastDbWriter::OffsetWidth::Four;
        // A POP mail the whole store dumps, a third into the list.
        quint32 mail = 0;
        for (int i = p->commands.size() / 3; i < p->commands.size() && mail == 0; ++i) {
            const quint32 id = p->commands[i].toUInt();
            const auto* m = c.mail(id);
            if (m && p->dumped.contains(p->commands[i]) && c.folder(m->row.uFolderID)->iProtocol == 1)
                mail = id;
        }
        QVERIFY(mail != 0);
        using namespace DamagedStore;
        if (spoil == Spoil::StrayCopy) {
            // An earlier state of the mail's row, deleted for good, left in the file before its listed row.
            OldStoreFixture::Mail stray = *c.mail(mail);
            stray.row.iDelFalg = 2;
            stray.row.sSubject = "an earlier state of the row";
            stray.writeFile = false;
            std::size_t at = 0;
            while (c.mails[at].row.uDbMailUid != mail)
                ++at;
            c.mails.insert(c.mails.begin() + std::ptrdiff_t(at), stray);
            QString error;
            QVERIFY2(OldStoreFixture::write(root, c, &error), qPrintable(error));
            QVERIFY2(OldStoreFixture::writeMessageFile(root, 99999, "Subject: no row\r\n\r\nkept\r\n", &error), qPrintable(error));
            bytes = fileBytes(root + QStringLiteral("/mailDb.fdb"));
            const std::vector<Place> rows = rowsOf(bytes, "CMailInfo");
            std::size_t strayAt = 0;
            while (strayAt < rows.size() && !(mailIdOf(bytes, rows[strayAt]) == mail))
                ++strayAt;
            QVERIFY(strayAt + 1 < rows.size() && mailIdOf(bytes, rows[strayAt + 1]) == mail);
            QVERIFY(unlinkRows(bytes, "CMailInfo", strayAt, strayAt));
        } else {
            QVERIFY(copyFolderButStore(p->root, root));
            bytes = fileBytes(p->root + QStringLiteral("/mailDb.fdb"));
            const std::vector<Place> rows = rowsOf(bytes, "CMailInfo");
            QVERIFY(rows.size() > 3);
            const Place last = rows.back();
            switch (spoil) {
            case Spoil::IdWord: {
                const Place row = rowWhere(bytes, "CMailInfo", "uDbMailUid", mail);
                QVERIFY(row.offset >= 0 && mailIdOf(bytes, row) == mail);
                FastDbFile file;
                QVERIFY(file.openBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())));
                put32(bytes, row.offset + file.table("CMailInfo")->column("uDbMailUid")->offset, 77777);
                break;
            }
            case Spoil::LastEntryPastTheEnd:
            case Spoil::LastEntryZero:
            case Spoil::LastEntryFlagBits:
            case Spoil::DirtyLinkElsewhere: {
                mail = mailIdOf(bytes, last);
                QVERIFY(p->dumped.contains(QByteArray::number(mail)));
                QVERIFY(EarlierDescriptor::rewind(bytes, "CMailInfo", 1));
                const SpoiledEntry how = spoil == Spoil::LastEntryPastTheEnd ? SpoiledEntry::PastTheEnd
                                         : spoil == Spoil::LastEntryZero     ? SpoiledEntry::Zero
                                                                             : SpoiledEntry::FlagBits;
                if (spoil == Spoil::DirtyLinkElsewhere) {
                    const std::vector<Place> other = rowsOf(bytes, "CAttachmentInfo");
                    QVERIFY(!other.empty());
                    QVERIFY(markDirty(bytes));
                    put32(bytes, rows[rows.size() - 2].offset + 4, other[other.size() / 2].oid);
                }
                QVERIFY(spoilIndexEntry(bytes, last.oid, how));
                break;
            }
            case Spoil::ShortImapFile:
                mail = OldStoreFixture::MailImapShortFile;
                break;
            case Spoil::StrayCopy:
                break;
            }
        }
        QVERIFY(writeBytes(root + QStringLiteral("/mailDb.fdb"), bytes));
        QStringList files;
        QDirIterator it(root + QStringLiteral("/storage"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        QVERIFY(files.contains(messageFile(root, mail)));
        QVERIFY(files.contains(messageFile(root, 99999)));

        Answer a = run(root, p->commands.join('\n') + "\nloadDamage\n");
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), p->commands.size() + 1);
        const std::vector<Record> damage = records(a.lines.takeLast());
        QByteArray toldText;
        QSet<QByteArray> mailsTold;
        for (const Record& r : damage) {
            QCOMPARE(r.size(), std::size_t(4));
            toldText += QByteArray::fromStdString(r[0] + " | " + r[1] + " | " + r[2] + " | " + r[3] + "\n");
            if (r[1].compare(0, 5, "mail ") == 0)
                mailsTold.insert(QByteArray::fromStdString(r[1].substr(5)));
        }
        if (told.isEmpty())
            QVERIFY2(damage.empty(), toldText.constData());
        else
            QVERIFY2(toldText.contains(told), toldText.constData());
        const QList<QByteArray> got = comparable(root, a.lines);
        // An index entry that names no record which can be read may have held a row of any table: no table
        // is whole, and a mail whose folder is not found is no "fail" either.
        const bool noTableWhole = spoil == Spoil::LastEntryPastTheEnd || spoil == Spoil::LastEntryZero;
        for (int i = 0; i < got.size(); ++i) {
            const QByteArray& command = p->commands[i];
            const QByteArray context = command + " answered " + got[i].left(160) + "\n" + toldText;
            if (command == QByteArray::number(mail))
                QVERIFY2(got[i] == (mailAnswer == "whole" ? p->answers[i] : mailAnswer), context.constData());
            else if (command == "99999")
                QVERIFY2(got[i] == noRowAnswer, context.constData());
            else if (noTableWhole && p->answers[i] == "fail")
                QVERIFY2(got[i] == "crash", context.constData());
            else
                QVERIFY2(got[i] == p->answers[i], context.constData());
            if (got[i] == "crash")
                QVERIFY2(mailsTold.contains(command), context.constData());
        }
        // The older folder keeps every message file.
        for (const QString& file : files)
            QVERIFY2(QFile::exists(file), qPrintable(file));
        QDir(root).removeRecursively();
    }

    void wholeStoresTellNoDamage_data()
    {
        QTest::addColumn<QString>("store");
        for (const char* store : {"mailDb-32-small", "mailDb-40-small", "mailDb-32-dirty", "mailDb-40-dirty",
                                  "mailDb-32-large", "written-4", "written-8"})
            QTest::newRow(store) << QString::fromLatin1(store);
    }

    // The stores the FastDB library and the FastDB writer left whole, and the dirty one (whose last
    // committed label row names a row never committed), have nothing to tell after every command.
    void wholeStoresTellNoDamage()
    {
        QFETCH(QString, store);
        const Pristine* p = pristine(store);
        QVERIFY(p);
        const QString copy = m_dir.filePath(QStringLiteral("no-damage"));
        QVERIFY(copyFolder(p->root, copy));
        const QList<QByteArray> commands = p->commands + QList<QByteArray>{"loadMaxMailID", "loadFolder", "loadFilterRule",
                                                                           "loadImapNumberControl", "loadLabel",
                                                                           "loadImapCommand"};
        Answer a = run(copy, commands.join('\n') + "\nloadDamage\n");
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), commands.size() + 1);
        QSet<QByteArray> withoutRow;
        QCOMPARE(toldBesideTheFileWithoutRow(a.lines.takeLast(), &withoutRow), QByteArray());
        // Only the message files without a row answer "crash".
        QVERIFY(withoutRow.contains("99999"));
        for (int i = 0; i < a.lines.size(); ++i)
            QCOMPARE(a.lines[i] == "crash", withoutRow.contains(commands[i]));
        QDir(copy).removeRecursively();
    }

    void duplicateIdsAnswerInListOrder_data()
    {
        QTest::addColumn<Lost>("lost");
        QTest::addColumn<FastDbWriter::OffsetWidth>("width");
        for (const auto width : {FastDbWriter::OffsetWidth::Four, FastDbWriter::OffsetWidth::Eight}) {
            const QString w = width == FastDbWriter::OffsetWidth::Four ? QStringLiteral("4") : QStringLiteral("8");
            QTest::newRow(qPrintable(w + QStringLiteral("-byte offsets, every row found by shape (renamed table)")))
                << Lost::Renamed << width;
            QTest::newRow(qPrintable(w + QStringLiteral("-byte offsets, the first of the two rows unlinked: the listed one answers")))
                << Lost::Unlinked << width;
            QTest::newRow(qPrintable(w + QStringLiteral("-byte offsets, descriptor with no rows"))) << Lost::Emptied << width;
        }
    }

    // Two mail rows of one id: the one first in the table's order answers, also where the list lost both
    // and they were found through the object index. Where the list holds one of them, that one answers:
    // a record no list holds is no row to prefer over a listed one.
    void duplicateIdsAnswerInListOrder()
    {
        QFETCH(Lost, lost);
        QFETCH(FastDbWriter::OffsetWidth, width);
        OldStoreFixture::Content c = OldStoreFixture::standard(20);
        c.offsetWidth = width;
        OldStoreFixture::Mail later = *c.mail(7);
        later.row.sSubject = "the later row of mail 7";
        later.writeFile = false;
        c.mails.push_back(later);
        const std::string first = c.mail(7)->row.sSubject;
        QTemporaryDir home;
        QString error;
        QVERIFY2(OldStoreFixture::write(home.path(), c, &error), qPrintable(error));
        const QString storePath = home.filePath(QStringLiteral("mailDb.fdb"));
        QByteArray bytes = fileBytes(storePath);
        using namespace DamagedStore;
        const Place earlier = rowWhere(bytes, "CMailInfo", "uDbMailUid", 7);
        const std::vector<Place> rows = rowsOf(bytes, "CMailInfo");
        std::size_t at = 0;
        while (at < rows.size() && rows[at].oid != earlier.oid)
            ++at;
        QVERIFY(at > 0 && at + 1 < rows.size());
        switch (lost) {
        case Lost::Renamed:
            QVERIFY(renameTable(bytes, "CMailInfo"));
            break;
        case Lost::Unlinked:
            QVERIFY(unlinkRows(bytes, "CMailInfo", at, at));
            break;
        case Lost::Emptied:
            QVERIFY(emptyDescriptor(bytes, "CMailInfo"));
            break;
        default:
            QFAIL("not a row of this test");
        }
        QVERIFY(writeBytes(storePath, bytes));
        const QByteArray path = ask(home.path(), "7");
        QCOMPARE(path, (home.path() + QStringLiteral("/import/7")).toUtf8());
        const std::vector<Record> dump = records(fileBytes(QString::fromUtf8(path)));
        QVERIFY(!dump.empty() && dump[0].size() > 2);
        QCOMPARE(dump[0][2], lost == Lost::Unlinked ? later.row.sSubject : first);
    }

    void cutInsideTheRows_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("percent");
        for (const char* store : {"mailDb-32-large", "written-4-descriptors-last"})
            for (const int percent : {10, 30, 50, 70, 90})
                QTest::newRow(qPrintable(QStringLiteral("%1 cut at %2 %").arg(QLatin1String(store)).arg(percent)))
                    << QString::fromLatin1(store) << percent;
    }

    // A 4-byte store cut inside its rows, its object index kept, the table descriptors among the rows
    // lost with them: the mails whose rows (the mail's and its folder's) lie whole before the cut, as the
    // file's bytes show, are dumped as the whole store dumps them, at least 80 % of them; no mail the
    // whole store dumps answers "delete", and no message file goes.
    void cutInsideTheRows()
    {
        QFETCH(QString, store);
        QFETCH(int, percent);
        const Pristine* p = pristine(store);
        QVERIFY(p);
        const QByteArray whole = fileBytes(p->root + QStringLiteral("/mailDb.fdb"));
        const RowPlaces places = rowPlaces(whole);
        QVERIFY(places.rowsFrom > 0 && !places.mails.isEmpty());
        const qint64 cut = places.rowsFrom + (places.rowsTo - places.rowsFrom) * percent / 100;
        QSet<QByteArray> before;
        for (const RowPlaces::MailRow& m : places.mails) {
            const QByteArray id = QByteArray::number(m.id);
            if (m.end <= cut && places.folderEnds.value(m.folder, cut + 1) <= cut && p->dumped.contains(id))
                before.insert(id);
        }
        const QString root = m_dir.filePath(QStringLiteral("cut"));
        QVERIFY(copyFolderButStore(p->root, root));
        QVERIFY(writeBytes(root + QStringLiteral("/mailDb.fdb"), whole.left(int(cut))));

        Answer a = run(root, p->commands.join('\n') + "\nloadDamage\n");
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), p->commands.size() + 1);
        a.lines.removeLast();
        const QList<QByteArray> got = comparable(root, a.lines);
        int arrived = 0;
        for (int i = 0; i < got.size(); ++i) {
            const QByteArray& command = p->commands[i];
            const QByteArray context = command + " answered " + got[i].left(120);
            if (!p->dumped.contains(command))
                continue;
            QVERIFY2(got[i] != "delete", context.constData());
            QVERIFY2(QFile::exists(messageFile(root, command.toUInt())) ||
                         !QFile::exists(messageFile(p->root, command.toUInt())),
                     context.constData());
            if (!got[i].startsWith("{root}/import/"))
                continue;
            // The mail's own record as the whole store gives it (its extension and attachment rows may
            // have been cut off).
            const std::vector<Record> dumpedNow = records(got[i].mid(got[i].indexOf('\n') + 1));
            const std::vector<Record> dumpedWhole = records(p->answers[i].mid(p->answers[i].indexOf('\n') + 1));
            QVERIFY2(!dumpedNow.empty() && !dumpedWhole.empty(), context.constData());
            QVERIFY2(Record(dumpedNow[0].begin(), dumpedNow[0].begin() + 24) ==
                         Record(dumpedWhole[0].begin(), dumpedWhole[0].begin() + 24),
                     context.constData());
            arrived += before.contains(command) ? 1 : 0;
        }
        qInfo("%d of the %d mails whose rows lie whole before the cut arrived", arrived, int(before.size()));
        QVERIFY2(arrived * 5 >= before.size() * 4,
                 qPrintable(QStringLiteral("%1 of %2 mails whose rows lie before the cut arrived").arg(arrived).arg(before.size())));
        QDir(root).removeRecursively();
    }

    void notAStoreOfTheOlderClient_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("logged");
        QByteArray sqlite("SQLite format 3\0", 16);
        sqlite.append(8192, '\0');
        QTest::newRow("SQLite database") << sqlite << QByteArray("SQLite");
        QTest::newRow("zeros") << QByteArray(8192, '\0') << QByteArray("no FastDB store header");
    }

    void notAStoreOfTheOlderClient()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, logged);
        QTemporaryDir root;
        QFile f(root.filePath(QStringLiteral("mailDb.fdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Answer a = run(root.path(), "loadMaxMailID\nloadDamage\n");
        // The command answers "crash", in exactly one line, and nothing else is written; what is wrong
        // with the file is told by "loadDamage", about the store.
        QCOMPARE(a.log, QByteArray());
        QCOMPARE(a.lines.size(), 2);
        const std::vector<Record> damage = records(a.lines.takeLast());
        QCOMPARE(a.lines, (QList<QByteArray>{"crash"}));
        QVERIFY(!damage.empty());
        QCOMPARE(damage[0][0], std::string("store"));
        QVERIFY2(QByteArray::fromStdString(damage[0][2]).contains(logged), damage[0][2].c_str());
    }
};

QTEST_GUILESS_MAIN(TestCisternStore)
#include "tst_cisternstore.moc"
