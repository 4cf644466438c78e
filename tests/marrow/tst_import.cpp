// .eml import as a work, bad input, opening outside files, bodies, attachments and export.
#include "MarrowTestEnv.h"
#include "../shared/BusRecord.h"

#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "marrow/IWork.h"
#include "marrow/MessageFiles.h"
#include "tessel/Notify.h"
#include "tessel/SafeText.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QDir>
#include <QtTest>

using namespace MarrowTest;

namespace {
// Raised on the import's threads, read on the test's.
EngineTest::BusRecord<int> g_workKinds;   // WorkEventKind
// Texts carried by import progress and finished events, in the order they arrive; the test below
// reads the last one as stored count over total.
EngineTest::BusRecord<QString> g_importTexts;
// Keeps only work-changed events, recording their kind so the test can check the order added,
// progress, finished.
void onWork(int event, void* data, void*)
{
    if (event != EV_WORK_CHANGED)
        return;
    if (const WorkEvent* work = busPayload<EV_WORK_CHANGED>(data))
        g_workKinds.add(work->kind);
}
// Records the text of import progress and finished events only; other mail events pass by.
void onMail(int event, void* data, void*)
{
    if (event != EV_IMPORT_PROGRESS && event != EV_IMPORT_FINISHED)
        return;
    if (const QString* text = busPayloadAs<QString>(event, data))
        g_importTexts.add(*text);
}
}

// Each test gets a fresh engine with one account from init; importOne wraps a single-file import
// and finds the mail it stored.
class TestImport : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    int account = -1, inbox = -1;
    IMail* mail() { return Singleton<IMail>::instance(); }

    // Returns -2 when the import could not start or the work did not go idle within 60 s, -1 when
    // the inbox count did not change, else the highest id in the inbox, which relies on the new
    // mail having the largest id there.
    int importOne(const QString& file, int* work = nullptr)
    {
        const int before = IMailFolder::Instance()->mailNumber(inbox);
        const int w = Singleton<IWork>::instance()->startImport({file}, inbox);
        if (work)
            *work = w;
        if (w < 0 || !Singleton<IWork>::instance()->waitForIdle(60000))
            return -2;
        if (IMailFolder::Instance()->mailNumber(inbox) == before)
            return -1;
        int newest = -1;
        for (int id : MarrowCore::get()->viewIds(inbox))
            newest = std::max(newest, id);
        return newest;
    }

private slots:
    void init()
    {
        // Destroys the previous engine before making the next one; reset(new Env()) alone would
        // build the new Env while the old one still exists.
        env.reset();
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        inbox = IMailFolder::Instance()->inboxID(account);
    }
    void cleanupTestCase() { env.reset(); }

    void importRunsAsWorkWithProgress()
    {
        g_workKinds.clear();
        g_importTexts.clear();
        AddNotify(NOTIFY_WORK, onWork, this);
        AddNotify(NOTIFY_MAIL, onMail, this);
        // Three of the six should be stored (both Chinese files and the multipart one) and three
        // fail: the empty file, the binary and the file that does not exist.
        const QStringList files{dataFile("gbk_chinese.eml"), dataFile("utf8_chinese.eml"), dataFile("empty.eml"),
                                dataFile("not_mail.bin"), dataFile("multipart_alternative.eml"), dataFile("no-such-file.eml")};
        const int work = Singleton<IWork>::instance()->startImport(files, inbox);
        QVERIFY(work > 0);
        QVERIFY(Singleton<IWork>::instance()->waitForIdle(30000));
        // The work is idle once its status says so; its closing events follow on the import's thread, the
        // finished text last.
        QTRY_COMPARE_WITH_TIMEOUT(g_importTexts.last(), QStringLiteral("3/6"), 10000);
        // Unhooked here so imports in later tests no longer add to the shared records.
        DeleteNotify(onWork, this);
        DeleteNotify(onMail, this);
        QCOMPARE(g_workKinds.first(), int(WorkAdded));
        QVERIFY(g_workKinds.contains(WorkProgress));
        QCOMPARE(g_workKinds.last(), int(WorkFinished));
        IWork* w = Singleton<IWork>::instance();
        int done = 0, total = 0, failed = 0;
        QString text;
        QVERIFY(w->currentProgress(work, done, total, text, failed));
        QCOMPARE(total, 6);
        QCOMPARE(done, 6);
        QCOMPARE(failed, 3);
        // A finished work reports status 0, and done counts failed files as well as stored ones: 6
        // done, 3 failed.
        QCOMPARE(w->currentWorkStatus(work), 0);
        QCOMPARE(w->account(work), account);
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 3);
        QVERIFY(WorkInfoById(work)->failedDetail().contains(QStringLiteral("empty.eml")));
        // Dropping finished works leaves none, so the total falls to 0.
        w->dropFinished();
        QCOMPARE(w->totalNumber(), 0);
        QCOMPARE(w->startImport({dataFile("gbk_chinese.eml")}, 987654), -1);   // unknown folder
    }

    void badInputGivesClearResults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty") << "empty.eml" << false;
        QTest::newRow("binary junk") << "not_mail.bin" << false;
        // Damaged input that still parses is kept as a mail; only empty and non-mail input is
        // refused.
        QTest::newRow("truncated multipart") << "truncated.eml" << true;
        QTest::newRow("unknown charset and encoding") << "broken_charset.eml" << true;
        QTest::newRow("NUL in a header") << "poison_nul_header.eml" << true;
        QTest::newRow("no header at all") << "poison_no_header.eml" << true;
    }
    void badInputGivesClearResults()
    {
        QFETCH(QString, file);
        QFETCH(bool, stored);
        const int id = importOne(dataFile(file));
        // -2 means the import itself never finished, which fails every row whatever it expects.
        QVERIFY(id != -2);
        QCOMPARE(id > 0, stored);
        if (id > 0) {
            // listed, readable as source, its body request answers
            QVERIFY(!mail()->message(id).isEmpty());
            QByteArray html;
            QString charset;
            // Even an unknown charset must come back with some charset name and status 0.
            QCOMPARE(mail()->htmlText(id, html, charset), 0);
            QVERIFY(!charset.isEmpty());
        }
    }

    void openEmlFileMakesTemporaryMail()
    {
        const int id = mail()->openEmlFile(dataFile("multipart_alternative.eml"));
        QVERIFY(id > 0);
        // An opened file becomes a temporary mail: found in no folder, leaving the inbox at 0, and
        // remembering the absolute path of its source.
        QVERIFY(mail()->isTempMail(id));
        QCOMPARE(mail()->Subject(id), QStringLiteral("Weekly digest"));
        QVERIFY(!IMailFolder::Instance()->exists(id, -1));
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 0);
        QCOMPARE(mail()->emlPath(id), QFileInfo(dataFile("multipart_alternative.eml")).absoluteFilePath());
        QByteArray html;
        QString charset;
        QCOMPARE(mail()->htmlText(id, html, charset), 0);
        QVERIFY2(html.contains("<b>digest</b>"), html.constData());   // HTML preferred over plain text
        // Damaged but readable messages open as well.
        for (const char* damaged : {"poison_nul_header.eml", "poison_no_header.eml"}) {
            const int other = mail()->openEmlFile(dataFile(damaged));
            QVERIFY2(other > 0, damaged);
            QVERIFY(mail()->htmlText(other, html, charset) == 0 && html.contains("header"));
        }
        // Non-mail, empty and missing paths and a directory all give -1 instead of a mail.
        QCOMPARE(mail()->openEmlFile(dataFile("not_mail.bin")), -1);
        QCOMPARE(mail()->openEmlFile(dataFile("empty.eml")), -1);
        QCOMPARE(mail()->openEmlFile(dataFile("missing.eml")), -1);
        QCOMPARE(mail()->openEmlFile(env->dir.path()), -1);
    }

    void hostileAttachmentNamesStayInTheCache()
    {
        const int id = importOne(dataFile("hostile_attachment.eml"));
        QVERIFY(id > 0);
        QVERIFY(mail()->hasAttachment(id));
        QCOMPARE(mail()->AttachmentNumber(id), 2);
        QStringList names;
        QList<qint64> sizes;
        QCOMPARE(mail()->Attachment(id, names, &sizes), 2);
        QCOMPARE(names.first(), QStringLiteral("agenda.pdf"));
        QCOMPARE(sizes.first(), qint64(15));
        for (const QString& n : names)
            QVERIFY2(!n.contains(QLatin1Char('/')) && !n.contains(QStringLiteral("..")), qPrintable(n));
        // Both sides are canonical so links and .. are resolved before the prefix check, and the
        // added slash keeps a sibling folder whose name starts the same from passing.
        const QString cache = QDir(MarrowCore::get()->cacheRoot()).canonicalPath();
        for (int i = 0; i < 2; ++i) {
            const QString path = mail()->GetAttachment(id, i);
            QVERIFY(!path.isEmpty());
            QVERIFY2(QFileInfo(path).canonicalFilePath().startsWith(cache + QLatin1Char('/')), qPrintable(path));
        }
        // asking again gives the same file, not a second copy
        QCOMPARE(mail()->GetAttachment(id, 0), mail()->GetAttachment(id, 0));
        // Index 5 is beyond the two attachments and gives an empty path.
        QCOMPARE(mail()->GetAttachment(id, 5), QString());
        QList<QString> all;
        QCOMPARE(mail()->GetAttachment(id, all), 2);
        // The hostile name must not have written a file into the engine's folder.
        QVERIFY(!QFile::exists(env->dir.path() + QStringLiteral("/evil.sh")));
    }

    // Five parts of one name and size: each is its own file with its own bytes, asked for in any order,
    // once or again (what forward and edit-again send).
    void attachmentsAlikeInNameAndSizeStayApart()
    {
        const int id = importOne(dataFile("../marrow_mime/attachments_alike.eml"));
        QVERIFY(id > 0);
        QCOMPARE(mail()->AttachmentNumber(id), 5);
        // Indices come out of order, with 2 and 0 asked twice; index i must give report #(i+1),
        // e.g. 2 gives report #3, so no two alike parts are handed the same file.
        for (const int i : {2, 0, 4, 1, 3, 2, 0}) {
            const QString path = mail()->GetAttachment(id, i);
            QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("report.txt"));
            QCOMPARE(MessageFiles::read(path), QByteArray("report #") + QByteArray::number(i + 1));
        }
        QList<QString> all;
        QCOMPARE(mail()->GetAttachment(id, all), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(MessageFiles::read(all.at(i)), QByteArray("report #") + QByteArray::number(i + 1));
    }

    // "Save all" of a mail with many attachments: one reading of the message, every file whole and in
    // the order asked; an index out of range gives an empty path in its place.
    void manyAttachmentsFromOneReading()
    {
        // One plain text part followed by 120 base64 attachments named f0.bin to f119.bin holding
        // bytes of 0 to bytes of 119; the text part is not counted.
        QByteArray raw = "From: a@example.com\r\nTo: me@example.com\r\nSubject: many\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nhi\r\n";
        for (int i = 0; i < 120; ++i)
            raw += "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"f"
                + QByteArray::number(i) + ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + (QByteArray("bytes of ") + QByteArray::number(i)).toBase64() + "\r\n";
        raw += "--B--\r\n";
        const int id = env->store(inbox, raw);
        QVERIFY(id > 0);
        QCOMPARE(mail()->AttachmentNumber(id), 120);
        // 500 is out of range and gives an empty path in its slot; the repeated 7 gives the same
        // path as the first.
        const QStringList some = mail()->GetAttachments(id, {7, 3, 500, 7});
        QCOMPARE(some.size(), 4);
        QCOMPARE(MessageFiles::read(some.at(0)), QByteArray("bytes of 7"));
        QCOMPARE(MessageFiles::read(some.at(1)), QByteArray("bytes of 3"));
        QCOMPARE(some.at(2), QString());
        QCOMPARE(some.at(3), some.at(0));
        QList<int> rows;
        // Asked from 119 down to 0, so entry k belongs to rows[k]: entry 0 is f119.bin with bytes
        // of 119.
        for (int i = 119; i >= 0; --i)
            rows << i;
        const QStringList all = mail()->GetAttachments(id, rows);
        QCOMPARE(all.size(), 120);
        for (int k = 0; k < 120; ++k) {
            QCOMPARE(QFileInfo(all.at(k)).fileName(), QStringLiteral("f%1.bin").arg(rows.at(k)));
            QCOMPARE(MessageFiles::read(all.at(k)), QByteArray("bytes of ") + QByteArray::number(rows.at(k)));
        }
    }

    void exportWritesSafeNamesWithoutOverwriting()
    {
        // Both subjects try to climb out of the folder and are alike, so the export must make two
        // different safe names.
        const int a = env->store(inbox, makeMail(QStringLiteral("../../etc/passwd"), QStringLiteral("a@b.c"),
                                                 QStringLiteral("me@example.com"), QDateTime::currentDateTime(), QStringLiteral("one")));
        const int b = env->store(inbox, makeMail(QStringLiteral("../../etc/passwd"), QStringLiteral("a@b.c"),
                                                 QStringLiteral("me@example.com"), QDateTime::currentDateTime().addSecs(5), QStringLiteral("two")));
        QTemporaryDir out;
        // A file already in the folder, which the export must leave as it is.
        QFile existing(out.filePath(QStringLiteral("keep.eml")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        IMailList* list = Singleton<IMailList>::instance();
        QCOMPARE(list->exportTo({a, b}, out.path()), 2);
        QStringList files = QDir(out.path()).entryList(QDir::Files);
        files.sort();
        // Three files: keep.eml plus one per exported mail, so neither export reused or replaced a
        // name.
        QCOMPARE(files.size(), 3);
        for (const QString& f : files)
            QVERIFY2(!f.contains(QLatin1Char('/')) && !f.startsWith(QLatin1Char('.')), qPrintable(f));
        QCOMPARE(MessageFiles::read(out.filePath(QStringLiteral("keep.eml"))), QByteArray("mine"));
        // exported files open again as mail
        for (const QString& f : files)
            if (f != QLatin1String("keep.eml"))
                QVERIFY(mail()->openEmlFile(out.filePath(f)) > 0);
        // A folder that does not exist gives 0 exported.
        QCOMPARE(list->exportTo({a}, out.filePath(QStringLiteral("missing-dir"))), 0);
    }

    // A subject that turns its own direction: shown without the controls, exported under a name whose
    // suffix is the one shown.
    void hostileSubjectShownAndExportedSafely_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        // U+202E reverses what follows, so the raw subject can show an .exe suffix; with it
        // removed the shown name ends in .txt.
        QTest::newRow("override") << QStringLiteral("txt\u202Eexe.txt") << QStringLiteral("txtexe.txt");
        // U+2067 is a right-to-left isolate and is dropped; U+0085, a C1 line break, becomes a
        // space.
        QTest::newRow("isolate and C1") << QStringLiteral("a\u2067b\u0085c") << QStringLiteral("ab c");
        // U+200F, a right-to-left mark, and U+200B, a zero width space, are dropped so no hidden
        // character splits the word.
        QTest::newRow("marks and zero width") << QStringLiteral("\u200Fpay\u200Bpal") << QStringLiteral("paypal");
    }
    void hostileSubjectShownAndExportedSafely()
    {
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        const QString sender = QStringLiteral("\u202Eevil <a@b.c>");
        const int id = env->store(inbox, makeMail(subject, sender, QStringLiteral("me@example.com"),
                                                  QDateTime::currentDateTime(), QStringLiteral("x")));
        QVERIFY(id > 0);
        QCOMPARE(mail()->Subject(id), shown);
        QVERIFY(!mail()->Sender(id).contains(QChar(0x202E)));
        QTemporaryDir out;
        QCOMPARE(Singleton<IMailList>::instance()->exportTo({id}, out.path()), 1);
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        // The file name is built from the shown subject, so its suffix is the one the user saw.
        QCOMPARE(files, QStringList{SafeFileName(shown) + QStringLiteral(".eml")});
    }

    void reparseAndDelIfInvalid()
    {
        const int id = importOne(dataFile("utf8_chinese.eml"));
        // Re-reading the stored source gives back the decoded subject.
        QVERIFY(mail()->ReparseMime(id));
        QCOMPARE(mail()->Subject(id), QStringLiteral("Q1季度财务报告"));
        // delIfInvalid leaves a stored, valid mail in its folder.
        QVERIFY(!mail()->delIfInvalid(id));   // a stored mail is kept
        QVERIFY(IMailFolder::Instance()->exists(id, inbox));
        // An id that names no mail cannot be reparsed.
        QVERIFY(!mail()->ReparseMime(424242));
    }

    void largeAttachment()
    {
        // A 50 MB attachment: both the listed size and the extracted file must equal the decoded
        // 52428800 bytes.
        const QByteArray big(50 * 1024 * 1024, 'z');
        const QByteArray raw = makeMailWithAttachment(QStringLiteral("big"), QStringLiteral("big.bin"), big);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.eml"));
        QVERIFY(MessageFiles::writeAtomically(path, raw, false, nullptr));
        const int id = importOne(path);
        QVERIFY(id > 0);
        QStringList names;
        QList<qint64> sizes;
        QCOMPARE(mail()->Attachment(id, names, &sizes), 1);
        QCOMPARE(sizes.first(), qint64(big.size()));
        QCOMPARE(QFileInfo(mail()->GetAttachment(id, 0)).size(), qint64(big.size()));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
