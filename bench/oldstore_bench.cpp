// oldstore_bench [N] [M] [--wide] [--keep DIR] [--damaged D]: the migration's reading of the older client's FastDB
// store ("mailDb.fdb"), on stores written as the older client leaves them (the tests' FastDB writer).
//  (a) the reader over every column of every row of every table of an N-mail store (100,000 by
//      default): mail rows per second (target: at least 200,000) and all rows per second;
//  (b) Cistern's dump of each of those N mails (CMailDbExport::dumpMail, as the migration asks for
//      them): mails per second. The bulk of that store sits in POP folders, whose mails get no
//      message-file test, so the store needs no message files;
//  (d) the real Cistern process answering every mail id of the N-mail store, whole and with 5 % of its
//      mail rows damaged (every 20th row in list order, taking turns: a record size beyond the file, a
//      next link skipping a row), as the migration asks: mails/s of each, and what they answered;
//  (c) the whole migration of an M-mail store (10,000 by default) with its message files (realistic
//      mail, about 19 KB each): the real Cistern, the migration and the real engine, as the program
//      runs them; mails per second from the start of the message stage to its end, and overall.
// Row contents are realistic: subjects and senders in several languages, receivers, copy lists, a
// preview of the text, attachment names, labels, extension rows, attachment rows, label references.
//  (e) with --damaged D: the whole migration of a D-mail store as make_old_store writes it, once whole and
//      once with 5 % of its mail rows damaged (every 20th row's subject points beyond its record, so
//      that row cannot be read while the row list stays whole): seconds for each and their ratio
//      (target: the damaged store in at most 1.5 times the whole one's time).
//  (f) with --migrate DIR: the whole migration of an older data folder already written (make_old_store
//      DIR N [--damage 5]), for stores too large to be written in this process beside the migration.
//  (g) with --lasting L: an older data folder of L mails whose store holds none of the older tables (each
//      descriptor renamed), moved at five starts in a row as the program runs them: seconds, log bytes
//      and Cistern starts of each start (damage told once; the starts after it cost next to nothing).
// --wide writes 8-byte offsets; --keep DIR keeps the stores in DIR.
#include "RealisticMail.h"

#include "CMailDbExport.h"
#include "DamagedStore.h"
#include "FastDbFile.h"
#include "OldStoreFile.h"
#include "OldStoreFixture.h"
#include "migrate/OrlenMigrate.h"
#include "marrow/MailRecord.h"
#include "marrow/MailStore.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace OldStore;

namespace {

const char* const Subjects[] = {
    "Quarterly figures for the board", "Re: Compte rendu de la réunion du comité", "项目进度会议通知（第三季度）",
    "Änderungen im Bericht über die Übersicht", "Fwd: Invoice 2026-0412 overdue", "Re: Re: 关于下周出差安排的确认",
    "Einladung: Jahresabschluss & Planung", "Your order has shipped", "Réservation confirmée — Lyon, 14 mars",
    "周报：研发部第十二周工作总结", "Weekly sync notes and action items", "Aw: Angebot für die neuen Lizenzen",
};
const char* const Names[] = {
    "\"Carol Sender\" <carol@example.net>", "李明 <liming@example.cn>", "François Dupont <f.dupont@example.fr>",
    "Jürgen Müller <juergen.mueller@example.de>", "billing@shop.example.com", "\"王芳\" <wangfang@example.cn>",
    "Newsletter <news@lists.example.org>", "Dave O'Neil <dave@example.net>",
};
const char* const Previews[] = {
    "Please find the figures for the third quarter below. The totals changed after the last review, so check "
    "the lines marked in the summary before Friday.",
    "Les résultats de la réunion sont prêts. Merci de relire le compte rendu et de répondre avant jeudi.",
    "各位同事：本周五下午三点在三楼会议室召开项目进度会议，请准时参加。会议资料已经放在共享目录中。",
    "Die Übersicht über die Änderungen liegt bei. Grüße aus München und schönes Wochenende!",
};

constexpr std::uint32_t Account = 10, Inbox = 11, Sent = 12, Projects = 13, Archive = 14, ImapAccount = 20,
                        ImapInbox = 21;

CMailFolderInfo folder(std::uint32_t id, std::uint32_t parent, std::uint16_t type, std::uint8_t protocol,
                       const std::string& name, const std::string& path)
{
    CMailFolderInfo f;
    f.uFolderId = id;
    f.uParentId = parent;
    f.iFolderType = type;
    f.iProtocol = protocol;
    f.sFolderName = name;
    f.sLocalPath = path;
    f.uAccountId = protocol;
    return f;
}

std::vector<CMailFolderInfo> folders()
{
    return {folder(Account, 1, 1, 1, "alice@example.com", "alice@example.com"),
            folder(Inbox, Account, 0, 1, "Inbox", "alice@example.com/Inbox"),
            folder(Sent, Account, 0, 1, "Sent", "alice@example.com/Sent"),
            folder(Projects, Inbox, 0, 1, "Projects", "alice@example.com/Inbox/Projects"),
            folder(Archive, Account, 0, 1, "归档 2025", "alice@example.com/归档 2025"),
            folder(ImapAccount, 1, 1, 2, "bob@example.org", "bob@example.org"),
            folder(ImapInbox, ImapAccount, 0, 2, "INBOX", "bob@example.org/INBOX")};
}

// The row of mail i (POP folders); its attachments and extension row when it has them.
CMailInfo mailRow(int i, std::uint32_t size, std::vector<CAttachmentInfo>* attachments, CMailExtendInfo* extension,
                  bool* extended, std::uint32_t* attachmentId)
{
    static const std::uint32_t popFolders[] = {Inbox, Inbox, Inbox, Sent, Projects, Archive};
    CMailInfo r;
    r.uDbMailUid = std::uint32_t(i);
    r.uFolderID = popFolders[i % 6];
    r.uAccountFolderID = Account;
    r.uLastFolderID = i % 11 == 0 ? Inbox : 0;
    r.sMailUid = "UIDL" + std::to_string(1000000 + i * 7) + "." + std::to_string(i % 97);
    r.cMailTime = 1700000000 + std::int64_t(i) * 173;
    r.sSubject = std::string(Subjects[i % 12]) + (i % 3 ? "" : " #" + std::to_string(i));
    r.sSender = Names[i % 8];
    r.sReceiver = "alice@example.com" + std::string(i % 4 == 0 ? "; team@example.com; 张伟 <zhangwei@example.cn>" : "");
    r.sCcReceiver = i % 5 == 0 ? Names[(i + 3) % 8] : "";
    r.sBccReceiver = i % 41 == 0 ? "audit@example.com" : "";
    r.rAdudSize = size;
    r.rAdudStar = i % 13 == 0;
    r.iMailStatus = std::uint16_t(i % 3 == 0 ? 0 : 1);
    r.rAdudReplayFlag = i % 9 == 0;
    r.rAdudFwFlag = i % 17 == 0;
    r.sPlainText = Previews[i % 4];
    r.iReceiveStatus = 1;
    r.iFilterStatus = std::uint16_t(i % 19 == 0);
    r.uFileID = std::uint32_t(i);
    r.iMailType = std::uint16_t(r.uFolderID == Sent ? 1 : 0);
    r.uReadReceipt = i % 53 == 0;
    if (i % 10 == 0)
        r.arrayLabel = {1};
    else if (i % 25 == 1)
        r.arrayLabel = {1, 2, 3};
    if (i % 5 == 2) {   // about a fifth carry attachments
        const int count = 1 + i % 3;
        for (int k = 0; k < count; ++k) {
            CAttachmentInfo a;
            a.uAttachmentId = (*attachmentId)++;
            a.uDbMailUid = r.uDbMailUid;
            a.uFolderID = r.uFolderID;
            a.uAttachmentSize = std::uint32_t(20000 + (i * 7919 + k * 104729) % 2000000);
            a.sAttachmentName = k == 0 ? "Bericht Übersicht " + std::to_string(i) + ".pdf"
                                : k == 1 ? "报价单-" + std::to_string(i) + ".xlsx" : "photo_" + std::to_string(k) + ".jpg";
            a.uTime = r.cMailTime;
            a.uAccountId = 1;
            a.sSubject = r.sSubject;
            a.sSender = r.sSender;
            r.sAttachName += (r.sAttachName.empty() ? "" : ";") + a.sAttachmentName;
            attachments->push_back(a);
        }
        r.uHaveAttach = true;
    }
    *extended = i % 4 == 1;
    if (*extended) {
        extension->uDbMailUid = r.uDbMailUid;
        extension->sPCFlag = "PC-" + std::to_string(i % 3);
        extension->sSentList = i % 8 == 1 ? "x@example.net;y@example.net" : "";
        extension->sEncryptedPwd = "";
    }
    return r;
}

// An N-mail store without message files (POP folders only).
bool writeBulkStore(const QString& dir, int n, FastDbWriter::OffsetWidth width, QString* error)
{
    OldStoreFile store(width);
    for (const auto& f : folders())
        store.add(f);
    std::vector<CAttachmentInfo> attachments;
    std::vector<CMailExtendInfo> extensions;
    std::vector<CMailLabelRef> refs;
    std::uint32_t attachmentId = 1;
    for (int i = 1; i <= n; ++i) {
        CMailExtendInfo e;
        bool extended = false;
        const CMailInfo r = mailRow(i, std::uint32_t(12000 + (i * 7919) % 30000), &attachments, &e, &extended,
                                    &attachmentId);
        store.add(r);
        if (extended)
            extensions.push_back(e);
        for (const std::int32_t label : r.arrayLabel)
            refs.push_back({r.uDbMailUid, std::uint32_t(label)});
    }
    for (const auto& a : attachments)
        store.add(a);
    for (const auto& e : extensions)
        store.add(e);
    for (std::uint32_t l = 1; l <= 3; ++l) {
        CMailLabel label;
        label.uLabelID = l;
        label.sLabelName = l == 1 ? "Work" : l == 2 ? "家庭" : "Urgent";
        label.sLabelColor = "#d0021b";
        label.uLabelSeq = l;
        store.add(label);
    }
    for (const auto& r : refs)
        store.add(r);
    store.addVersion(3);
    QDir().mkpath(dir);
    return store.save(dir + QStringLiteral("/mailDb.fdb"), error);
}

// (a): every column of every row of every table; returns false on a read error.
bool readEverything(const QString& path, int* mailRows, qint64* rows, qint64* nsMail, qint64* nsAll,
                    std::uint64_t* checksum)
{
    FastDbFile file;
    QElapsedTimer all;
    all.start();
    if (!file.open(path.toStdString())) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), file.error().c_str());
        return false;
    }
    std::uint64_t sum = 0;
    std::string text;
    std::vector<std::int32_t> array;
    for (const FastDbFile::Table& t : file.tables()) {
        QElapsedTimer one;
        one.start();
        std::vector<std::uint32_t> ids;
        if (!file.rowIds(t, &ids))
            return false;
        for (const std::uint32_t oid : ids) {
            FastDbFile::Row row;
            if (!file.row(t, oid, &row))
                return false;
            for (const FastDbFile::Column& c : t.columns) {
                bool ok = true;
                switch (c.type) {
                case FastDbFile::FieldType::String:
                    ok = file.readString(row, c, &text);
                    sum += text.size();
                    break;
                case FastDbFile::FieldType::Array:
                    ok = file.readInt4Array(row, c, &array);
                    sum += array.size();
                    break;
                case FastDbFile::FieldType::Structure:
                    break;   // read through its components
                default: {
                    std::uint64_t v = 0;
                    ok = file.readUnsigned(row, c, &v);
                    sum += v;
                    break;
                }
                }
                if (!ok) {
                    std::fprintf(stderr, "%s\n", file.error().c_str());
                    return false;
                }
            }
        }
        *rows += qint64(ids.size());
        if (t.name == "CMailInfo") {
            *mailRows = int(ids.size());
            *nsMail = one.nsecsElapsed();
        }
    }
    *nsAll = all.nsecsElapsed();
    *checksum = sum;
    return true;
}

// The M-mail store of (c): realistic messages in message files, in POP and IMAP folders.
bool writeMigrationStore(const QString& home, int m, FastDbWriter::OffsetWidth width, qint64* bytes, QString* error)
{
    OldStoreFixture::Content c;
    c.offsetWidth = width;
    c.folders = folders();
    RealisticMail corpus;
    std::uint32_t attachmentId = 1;
    *bytes = 0;
    for (int i = 1; i <= m; ++i) {
        OldStoreFixture::Mail mail;
        const QByteArray message = corpus.message(i - 1);
        mail.message = message.toStdString();
        *bytes += message.size();
        CMailExtendInfo e;
        bool extended = false;
        std::vector<CAttachmentInfo> attachments;
        mail.row = mailRow(i, std::uint32_t(message.size()), &attachments, &e, &extended, &attachmentId);
        if (i % 4 == 3) {   // a quarter in the IMAP account, where the message file's size is checked
            mail.row.uFolderID = ImapInbox;
            mail.row.uAccountFolderID = ImapAccount;
            mail.row.sMailUid = std::to_string(1000 + i);
            for (auto& a : attachments)
                a.uFolderID = ImapInbox;
        }
        c.mails.push_back(std::move(mail));
        c.attachments.insert(c.attachments.end(), attachments.begin(), attachments.end());
        if (extended)
            c.extends.push_back(e);
        for (const std::int32_t label : c.mails.back().row.arrayLabel)
            c.labelRefs.push_back({std::uint32_t(i), std::uint32_t(label)});
    }
    for (std::uint32_t l = 1; l <= 3; ++l) {
        CMailLabel label;
        label.uLabelID = l;
        label.sLabelName = l == 1 ? "Work" : l == 2 ? "家庭" : "Urgent";
        label.uLabelSeq = l;
        c.labels.push_back(label);
    }
    c.imapNumbers = {{ImapInbox, 1000}};
    c.folderNumbers = {{ImapInbox, 5}};
    OldStoreFixture::OldAccount pop;
    pop.name = "alice@example.com";
    pop.uid = 1;
    pop.password = "alice-secret";
    OldStoreFixture::OldAccount imap;
    imap.name = "bob@example.org";
    imap.imap = true;
    imap.uid = 2;
    imap.password = "bob-secret";
    c.accounts = {pop, imap};
    return OldStoreFixture::write(home, c, error);
}

// Every `every`-th mail row's subject is made to point beyond its record: that row cannot be read, the
// list stays whole. Returns the rows damaged, -1 when the store cannot be read.
int damageMailRows(const QString& path, int every)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return -1;
    QByteArray bytes = f.readAll();
    FastDbFile file;
    if (!file.openBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())))
        return -1;
    const FastDbFile::Table* t = file.table("CMailInfo");
    const FastDbFile::Column* subject = t ? t->column("sSubject") : nullptr;
    std::vector<std::uint32_t> oids;
    if (!subject || !file.rowIds(*t, &oids))
        return -1;
    int damaged = 0;
    for (std::size_t i = 0; i < oids.size(); i += std::size_t(every)) {
        const DamagedStore::Place row = DamagedStore::recordOf(file, oids[i]);
        if (row.offset < 0)
            continue;
        // The varying pair's offset (its second half) leads far past the record's end.
        DamagedStore::put32(bytes, row.offset + qint64(subject->offset) + 4, row.size + 0x100000u);
        ++damaged;
    }
    return f.seek(0) && f.write(bytes) == bytes.size() ? damaged : -1;
}

struct MigrationRun {
    int finished = 0, failed = 0, stored = 0;
    qint64 msList = 0, msMessages = 0, msAll = 0;
    bool ok = false;
};

// The whole migration of the older data in `home`: the real Cistern, the migration and the real engine.
MigrationRun migrate(const QString& home)
{
    MigrationRun run;
    qputenv("ZEDO_HOME", home.toLocal8Bit());
    ResetDataRootForTests();
    QElapsedTimer whole;
    whole.start();
    if (!StartupMarrowEnv()) {
        std::fprintf(stderr, "the engine does not start\n");
        return run;
    }
    {
        OrlenMigrate migrate(MigratePaths::standard());
        if (!migrate.waitForStage(3600000) || !migrate.isInitFinished()) {
            std::fprintf(stderr, "the list stage did not end\n");
            ShutdownMarrowEnv();
            return run;
        }
        run.msList = whole.elapsed();
        QElapsedTimer stage;
        stage.start();
        if (!migrate.startMigrate()) {
            std::fprintf(stderr, "the message stage did not start\n");
            ShutdownMarrowEnv();
            return run;
        }
        while (!migrate.waitForStage(20))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        run.msMessages = stage.elapsed();
        run.finished = migrate.finishedCount();
        run.failed = migrate.failedCount();
        run.ok = migrate.isMigrateFinished();
    }
    run.msAll = whole.elapsed();
    MarrowCore::get()->store().loadMails([&run](MailRecord&) { ++run.stored; });
    ShutdownMarrowEnv();
    return run;
}

double perSecond(qint64 count, qint64 ns) { return ns > 0 ? double(count) * 1e9 / double(ns) : 0.0; }

// (g) The older data in `home`, its store without the older tables, moved at `starts` starts in a row.
bool lastingStarts(const QString& home, int starts)
{
    QByteArray bytes;
    {
        QFile f(home + QStringLiteral("/mailDb.fdb"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
    }
    if (!DamagedStore::renameEveryTable(bytes))
        return false;
    {
        QFile f(home + QStringLiteral("/mailDb.fdb"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return false;
    }
    // Every Cistern start is counted by a starter in front of the real one.
    const QString counted = home + QStringLiteral("/cistern-starts");
    const QString starter = home + QStringLiteral("/cistern-starter");
    {
        QFile f(starter);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\nexec '%2'\n")
                        .arg(counted, MigratePaths::standard().cisternProgram)
                        .toUtf8()) < 0)
            return false;
        f.close();
        QFile::setPermissions(starter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("ZEDO_HOME", home.toLocal8Bit());
    ResetDataRootForTests();
    if (!StartupMarrowEnv())
        return false;
    std::string error;
    LogInit::InitLog(error);
    MigrateLocations where = MigratePaths::standard();
    where.cisternProgram = starter;
    auto sizeOf = [](const QString& path) { return QFileInfo(path).size(); };
    auto lines = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    };
    const QString log = home + QStringLiteral("/log/main.log");
    for (int start = 1; start <= starts; ++start) {
        const qint64 logBefore = sizeOf(log);
        const int cisternsBefore = lines(counted);
        QElapsedTimer t;
        t.start();
        int notMoved = 0;
        {
            OrlenMigrate migrate(where);
            migrate.waitForStage(3600000);
            if (!migrate.isMigrateFinished() && migrate.startMigrate()) {
                while (!migrate.waitForStage(20))
                    QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
            notMoved = migrate.failedCount();
        }
        std::printf("(g) start %d: %.2f s, %lld bytes of log, %d Cistern start(s), %d mail(s) not moved\n", start,
                    double(t.elapsed()) / 1000.0, static_cast<long long>(sizeOf(log) - logBefore),
                    lines(counted) - cisternsBefore, notMoved);
        std::fflush(stdout);
    }
    ShutdownMarrowEnv();
    return true;
}

// What the real Cistern answered to every mail id, highest first, and how long it took from its start.
struct CisternRun {
    qint64 ns = 0;
    int dumped = 0, crashed = 0, deleted = 0, other = 0;
    QByteArray damage;   // its answer to "loadDamage" after the last mail
    QByteArray log;      // what it wrote on its standard error
};

// What a Cistern run told besides its answers: the records of its damage log and its standard error,
// cut to `limit` bytes each.
void printTold(const char* which, const CisternRun& run, int limit)
{
    const int records = run.damage.count('\t');
    std::printf("(d) %s: damage log of %d record(s)%s%s\n", which, records, records ? ": " : "",
                qPrintable(QString::fromUtf8(run.damage.left(limit)).replace(QLatin1Char('\f'), QLatin1String(" | "))
                               .replace(QLatin1Char('\t'), QLatin1String(" // "))));
    if (!run.log.isEmpty())
        std::printf("(d) %s: standard error: %s\n", which, run.log.left(limit).constData());
}

bool runCistern(const QString& home, int n, CisternRun* out)
{
    QByteArray input;
    for (int id = n; id >= 1; --id)
        input += QByteArray::number(id) + '\n';
    input += "loadDamage\n";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEDO_HOME"), home);
    p.setProcessEnvironment(env);
    QDir().mkpath(home + QStringLiteral("/import"));
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cistern"), QStringList());
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    out->ns = t.nsecsElapsed();
    out->log = p.readAllStandardError();
    QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // after the final line end
    if (!lines.isEmpty())
        out->damage = lines.takeLast().trimmed();
    for (const QByteArray& line : qAsConst(lines)) {
        const QByteArray answer = line.trimmed();
        if (answer.startsWith(home.toUtf8()))
            ++out->dumped;
        else if (answer == "crash")
            ++out->crashed;
        else if (answer == "delete")
            ++out->deleted;
        else if (!answer.isEmpty())
            ++out->other;
    }
    QDir(home + QStringLiteral("/import")).removeRecursively();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 100000, m = 10000, damagedMails = 0, lastingMails = 0;
    bool wide = false;
    QString keep, written;
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wide") == 0)
            wide = true;
        else if (std::strcmp(argv[i], "--damaged") == 0 && i + 1 < argc)
            damagedMails = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--lasting") == 0 && i + 1 < argc)
            lastingMails = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--migrate") == 0 && i + 1 < argc)
            written = QString::fromLocal8Bit(argv[++i]);
        else if (plain++ == 0)
            n = std::atoi(argv[i]);
        else
            m = std::atoi(argv[i]);
    }
    if (!written.isEmpty()) {
        // (f) A data folder written beforehand; it is migrated in place.
        const MigrationRun run = migrate(written);
        if (run.msAll == 0)
            return 1;
        std::printf("(f) %s: %d moved, %d not moved; engine start to end %.1f s (list stage %.1f s, message stage "
                    "%.1f s)\n",
                    qPrintable(written), run.stored, run.failed, double(run.msAll) / 1000.0,
                    double(run.msList) / 1000.0, double(run.msMessages) / 1000.0);
        return 0;
    }
    const auto width = wide ? FastDbWriter::OffsetWidth::Eight : FastDbWriter::OffsetWidth::Four;
    QTemporaryDir temp;
    const QString root = keep.isEmpty() ? temp.path() : keep;
    const QString bulk = root + QStringLiteral("/bulk");
    const QString home = root + QStringLiteral("/migration");

    // (a) The reader.
    QElapsedTimer t;
    t.start();
    QString error;
    if (n > 0) {
        if (!writeBulkStore(bulk, n, width, &error)) {
            std::fprintf(stderr, "cannot write the store: %s\n", qPrintable(error));
            return 1;
        }
        const qint64 size = QFile(bulk + QStringLiteral("/mailDb.fdb")).size();
        std::printf("store of %d mails (%d-byte offsets): %.1f MB, written in %.2f s\n", n, int(width),
                    double(size) / 1e6, double(t.elapsed()) / 1000.0);
        int mailRows = 0;
        qint64 rows = 0, nsMail = 0, nsAll = 0;
        std::uint64_t checksum = 0;
        if (!readEverything(bulk + QStringLiteral("/mailDb.fdb"), &mailRows, &rows, &nsMail, &nsAll, &checksum))
            return 1;
        std::printf("(a) reader, every column of every row: %d mail rows in %.1f ms = %.0f mail rows/s "
                    "(target >= 200,000); all %lld rows of all tables in %.1f ms = %.0f rows/s (checksum %llu)\n",
                    mailRows, double(nsMail) / 1e6, perSecond(mailRows, nsMail), static_cast<long long>(rows),
                    double(nsAll) / 1e6, perSecond(rows, nsAll), static_cast<unsigned long long>(checksum));

        // (b) Cistern's dump of every mail, as the migration asks for them.
        qputenv("ZEDO_HOME", bulk.toLocal8Bit());
        ResetDataRootForTests();
        std::ostringstream answers;
        CMailDbExport::setOutput(&answers);
        QElapsedTimer open;
        open.start();
        CMailDbExport* exporter = CMailDbExport::instance();
        if (!exporter->isOpen()) {
            std::fprintf(stderr, "Cistern cannot open the store\n");
            return 1;
        }
        const qint64 nsOpen = open.nsecsElapsed();
        QDir().mkpath(bulk + QStringLiteral("/import"));
        qint64 nsDump = 0;
        int dumped = 0;
        for (int id = n; id >= 1; --id) {   // the migration asks from the highest id down
            QElapsedTimer one;
            one.start();
            const std::string answer = exporter->dumpMail(id);
            nsDump += one.nsecsElapsed();
            if (answer.empty() || answer == "fail" || answer == "delete") {
                std::fprintf(stderr, "mail %d: \"%s\"\n", id, answer.c_str());
                return 1;
            }
            QFile::remove(QString::fromLocal8Bit(answer.c_str()));
            ++dumped;
        }
        std::printf("(b) Cistern dumpMail: %d mails in %.2f s = %.0f mails/s (store opened in %.1f ms)\n", dumped,
                    double(nsDump) / 1e9, perSecond(dumped, nsDump), double(nsOpen) / 1e6);
        CMailDbExport::setOutput(nullptr);

        // (d) The real Cistern, the whole store and a copy with 5 % of its mail rows damaged.
        const QString damagedHome = root + QStringLiteral("/bulk-damaged");
        QDir().mkpath(damagedHome);
        QByteArray bytes;
        {
            QFile whole(bulk + QStringLiteral("/mailDb.fdb"));
            if (whole.open(QIODevice::ReadOnly))
                bytes = whole.readAll();
        }
        const int damagedRows = DamagedStore::damageEvery(bytes, "CMailInfo", 20);
        QFile damagedStore(damagedHome + QStringLiteral("/mailDb.fdb"));
        if (!damagedStore.open(QIODevice::WriteOnly) || damagedStore.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write the damaged store\n");
            return 1;
        }
        damagedStore.close();
        bytes.clear();
        CisternRun whole, damaged;
        if (!runCistern(bulk, n, &whole) || !runCistern(damagedHome, n, &damaged)) {
            std::fprintf(stderr, "Cistern did not run\n");
            return 1;
        }
        std::printf("(d) Cistern process: whole store %.2f s = %.0f mails/s (%d dumped, %d crash, %d delete); "
                    "%d mail rows damaged: %.2f s = %.0f mails/s (%d dumped, %d crash, %d delete)\n",
                    double(whole.ns) / 1e9, perSecond(n, whole.ns), whole.dumped, whole.crashed, whole.deleted,
                    damagedRows, double(damaged.ns) / 1e9, perSecond(n, damaged.ns), damaged.dumped,
                    damaged.crashed, damaged.deleted);
        // Every mail answered "crash" is a store that was not read: what Cistern said then is shown whole.
        printTold("whole store", whole, whole.crashed == n ? 4000 : 300);
        printTold("damaged copy", damaged, damaged.crashed == n ? 4000 : 300);
    }

    // (c) The whole migration through Cistern and the engine.
    if (m > 0) {
        qint64 bytes = 0;
        t.restart();
        if (!writeMigrationStore(home, m, width, &bytes, &error)) {
            std::fprintf(stderr, "cannot write the migration's store: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("older data folder of %d mails: %.1f MB of message files (%.1f KB on average), written in "
                    "%.1f s\n",
                    m, double(bytes) / 1e6, double(bytes) / m / 1024.0, double(t.elapsed()) / 1000.0);
        const MigrationRun run = migrate(home);
        if (run.msAll == 0)
            return 1;
        if (!run.ok || run.failed != 0)
            std::fprintf(stderr, "the migration ended with %d failures\n", run.failed);
        std::printf("(c) migration of %d mails (%d moved, %d in the engine): list stage %.2f s, message stage "
                    "%.2f s = %.0f mails/s; engine start to end %.2f s = %.0f mails/s\n",
                    m, run.finished, run.stored, double(run.msList) / 1000.0, double(run.msMessages) / 1000.0,
                    perSecond(run.finished, run.msMessages * 1000000), double(run.msAll) / 1000.0,
                    perSecond(run.finished, run.msAll * 1000000));
    }

    // (e) The same store whole and with 5 % of its mail rows damaged.
    if (damagedMails > 0) {
        MigrationRun runs[2];
        int damaged = 0;
        for (int k = 0; k < 2; ++k) {
            const QString dir = root + (k == 0 ? QStringLiteral("/whole") : QStringLiteral("/damaged"));
            OldStoreFixture::Content content = OldStoreFixture::standard(damagedMails);
            content.offsetWidth = width;
            t.restart();
            if (!OldStoreFixture::write(dir, content, &error)) {
                std::fprintf(stderr, "cannot write the store: %s\n", qPrintable(error));
                return 1;
            }
            if (k == 1 && (damaged = damageMailRows(dir + QStringLiteral("/mailDb.fdb"), 20)) <= 0) {
                std::fprintf(stderr, "cannot damage the store\n");
                return 1;
            }
            std::printf("older data folder of %d mails%s written in %.1f s\n", damagedMails,
                        k == 0 ? "" : qPrintable(QStringLiteral(", %1 mail rows damaged,").arg(damaged)),
                        double(t.elapsed()) / 1000.0);
            std::fflush(stdout);
            runs[k] = migrate(dir);
            if (runs[k].msAll == 0)
                return 1;
            std::printf("(e) %s store: %d moved, %d not moved; engine start to end %.1f s (list stage %.1f s, "
                        "message stage %.1f s)\n",
                        k == 0 ? "whole" : "damaged", runs[k].stored, runs[k].failed, double(runs[k].msAll) / 1000.0,
                        double(runs[k].msList) / 1000.0, double(runs[k].msMessages) / 1000.0);
            std::fflush(stdout);
        }
        std::printf("(e) the damaged store took %.2f times the whole one's time (target <= 1.5)\n",
                    double(runs[1].msAll) / double(std::max<qint64>(runs[0].msAll, 1)));
    }

    // (g) A store without the older tables, at five starts in a row.
    if (lastingMails > 0) {
        const QString dir = root + QStringLiteral("/lasting");
        qint64 bytes = 0;
        if (!writeMigrationStore(dir, lastingMails, width, &bytes, &error) || !lastingStarts(dir, 5)) {
            std::fprintf(stderr, "the store without tables did not run: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
