// The reading pane's attachment list over real mails in a real store: names in several charsets and
// RFC 2231 forms, inline images left out, save all writing exactly the expected files, hostile
// names kept inside the chosen folder, the menu by selection, folding, and the hidden reader windows
// that are freed.
#include "../shared/EngineTestEnv.h"
#include "AttachmentList.h"
#include "MailReader.h"
#include "MailReaderWindow.h"
#include "OpenWith.h"
#include "gantry/FileHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IAttachmentManage.h"
#include "marrow/IMail.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

// Qt Test runs the slots in declaration order against one store. store() adds a fresh copy of a
// fixture on every call, so each slot gets mail ids of its own.
class tst_Attachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesInSeveralCharsets();
    void saveAllWritesExactlyTheFiles();
    void programsNeverChangeTheAttachment();
    void hostileNamesStayInside_data();
    void hostileNamesStayInside();
    void savingNeverReplacesAFile();
    void menuFollowsTheSelection();
    void copyPutsFileUrls();
    void manyAttachmentsFold();
    void mailWithoutAttachmentsHidesTheList();
    void paneShowsTheList();
    void hiddenReaderWindowsAreFreed();
    void contentIdPrefixesHideNothing();
    void shownBodyPointsPicturesAtTheirFiles_data();
    void shownBodyPointsPicturesAtTheirFiles();
    void everyAttachmentShows_data();
    void everyAttachmentShows();

private:
    int store(const QString& fixture);
    QByteArray readAll(const QString& path) const;

    std::unique_ptr<EngineTest::Env> m_env;
    int m_inbox = -1;
};

int tst_Attachments::store(const QString& fixture)
{
    // The fixture is read from tests/data/reader below the folder named by ZEDO_SOURCE_DIR. An
    // unreadable file gives -1; otherwise the id from storeMessage is returned, and a non-positive
    // id is logged with the engine's error.
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QString error;
    const int id = MarrowCore::get()->storeMessage(m_inbox, f.readAll(), 0, &error);
    if (id <= 0)
        qWarning() << "store failed:" << error;
    return id;
}

QByteArray tst_Attachments::readAll(const QString& path) const
{
    QFile f(path);
    // An unreadable file gives an empty array, so a comparison fails instead of aborting.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_Attachments::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = EngineTest::Env::addAccount(account);
    QVERIFY(id > 0);
    // The account's inbox receives every mail stored by this test.
    m_inbox = AccountMgr::Instance()->mailFolder(id);
    QVERIFY(m_inbox > 0);
}

void tst_Attachments::cleanupTestCase()
{
    // Reader windows are closed before the engine environment is released.
    MailReaderWindow::closeAll();
    m_env.reset();
}

void tst_Attachments::namesInSeveralCharsets()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    QVERIFY(id > 0);
    AttachmentList list;
    list.resize(600, 100);
    // setMailID fills the items from the mail's attachments.
    list.setMailID(id);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown << list.item(i)->text();
    // The inline image of the body is not an attachment.
    const QStringList expected = {QStringLiteral("notes.txt"), QString::fromUtf8("Привет.txt"),
                                  QString::fromUtf8("报告.doc"), QString::fromUtf8("übersicht Q3.pdf"),
                                  QString::fromUtf8("café menu.bin")};
    QCOMPARE(shown, expected);
    // The mail reports the same number of attachments as the list shows.
    QCOMPARE(Singleton<IMail>::instance()->AttachmentNumber(id), expected.size());
    QVERIFY(!list.isHidden());
    QCOMPARE(list.showButton()->text(), QStringLiteral("Total 5 Attachments"));
    // The fold button holds its whole caption (and the arrow beside it), at least 110 px wide.
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QPushButton* fold = list.showButton();
    QVERIFY(fold->width() >= 110);
    // The button must exceed the text width by at least 28 px, room for the arrow beside the
    // caption.
    QVERIFY2(fold->width() >= fold->fontMetrics().horizontalAdvance(fold->text()) + 28,
             qPrintable(QStringLiteral("%1 < %2 + 28").arg(fold->width()).arg(fold->fontMetrics().horizontalAdvance(fold->text()))));
    // Each item carries a readable size text under SizeTextRole.
    QVERIFY(!list.item(0)->data(AttachmentList::SizeTextRole).toString().isEmpty());
}

void tst_Attachments::saveAllWritesExactlyTheFiles()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    AttachmentList list;
    list.setMailID(id);
    QTemporaryDir dir;
    QList<int> all;
    for (int i = 0; i < list.count(); ++i)
        all << i;
    // saveRowsTo returns the paths it wrote, one per saved row.
    const QStringList written = list.saveRowsTo(all, dir.path());
    QCOMPARE(written.size(), 5);
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected = {QStringLiteral("notes.txt"), QString::fromUtf8("Привет.txt"), QString::fromUtf8("报告.doc"),
                            QString::fromUtf8("übersicht Q3.pdf"), QString::fromUtf8("café menu.bin")};
    // Sorted so the comparison with the name-sorted listing ignores the order of the list.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(files, expected);
    QCOMPARE(readAll(dir.path() + QStringLiteral("/notes.txt")), QByteArray("plain notes\n"));
    QCOMPARE(readAll(dir.path() + QString::fromUtf8("/Привет.txt")), QString::fromUtf8("кириллица\n").toUtf8());
    // The literal is split so that 'b' is not read as another hex digit of "\x02". The explicit
    // length of 9 keeps the bytes after the NUL.
    QCOMPARE(readAll(dir.path() + QString::fromUtf8("/café menu.bin")), QByteArray("\x00\x01\x02" "binary", 9));
}

void tst_Attachments::programsNeverChangeTheAttachment()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    QVERIFY(id > 0);
    const QByteArray original("plain notes\n");
    // The digest of the attachment as sent, compared after each change.
    const QByteArray digest = QCryptographicHash::hash(original, QCryptographicHash::Sha256);
    // A program that rewrites the file it gets in place, to the same length ("PLAIN NOTES"), and says so.
    QTemporaryDir bin;
    const QString recorder = bin.filePath(QStringLiteral("recorder"));
    const QString log = bin.filePath(QStringLiteral("opened.log"));
    {
        QFile script(recorder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script makes the file writable, upper-cases it into a sibling file and copies it
        // back over the same file at the same length. It then removes the sibling and appends the
        // path to the log; %1 becomes the log path.
        script.write(QStringLiteral("#!/bin/sh\nf=\"$1\"\nchmod u+w \"$f\" 2>/dev/null\ntr a-z A-Z < \"$f\" > \"$f.up\"\n"
                                    "cat \"$f.up\" > \"$f\"\nrm -f \"$f.up\"\necho \"$f\" >> \"%1\"\n").arg(log).toUtf8());
    }
    // Only the owner may read, write and run the script.
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DesktopApps::App app;
    app.id = QStringLiteral("recorder.desktop");
    app.name = QStringLiteral("Recorder");
    // %f in the exec line stands for the file path handed to the program.
    app.exec = recorder + QStringLiteral(" %f");
    AttachmentList list;
    list.setMailID(id);
    QCOMPARE(list.item(0)->text(), QStringLiteral("notes.txt"));
    // Launches the program on the path that the list hands out for row 0.
    QVERIFY(OpenWith::launch(app, list.pathOf(0), &list));
    // Allows up to 10 s for the process to start and write its log.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    const QString handed = QString::fromUtf8(readAll(log)).trimmed();
    // The handed-out file itself was rewritten.
    QTRY_COMPARE(readAll(handed), QByteArray("PLAIN NOTES\n"));
    // Save As afterwards: the mail's attachment, byte for byte.
    QTemporaryDir saved;
    QCOMPARE(list.saveRowsTo({0}, saved.path()).size(), 1);
    QCOMPARE(QCryptographicHash::hash(readAll(saved.filePath(QStringLiteral("notes.txt"))), QCryptographicHash::Sha256), digest);
    // Even a program that got the extracted file itself and changed it to the same length: the content
    // is checked before the file is handed out again.
    const QString extracted = Singleton<IMail>::instance()->GetAttachment(id, 0);
    {
        QFile f(extracted);
        // Made writable first, since the extracted file may be read-only.
        QFile::setPermissions(extracted, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Writes 12 bytes over a 12-byte file: the size stays while the content changes.
        f.write("PLAIN NOTES\n");
    }
    QCOMPARE(QCryptographicHash::hash(readAll(Singleton<IMail>::instance()->GetAttachment(id, 0)), QCryptographicHash::Sha256),
             digest);
}

void tst_Attachments::hostileNamesStayInside_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("parent folders") << 0 << QByteArray("one");
    QTest::newRow("windows parent folders") << 1 << QByteArray("two");
    QTest::newRow("absolute path") << 2 << QByteArray("three");
    QTest::newRow("device name") << 3 << QByteArray("four");
    QTest::newRow("right-to-left override") << 4 << QByteArray("five");
    QTest::newRow("control characters") << 5 << QByteArray("six");
    QTest::newRow("dots only") << 6 << QByteArray("seven");
    // Row 7 is not tested; the fixture holds nine attachments, rows 0 to 8.
    QTest::newRow("same name twice") << 8 << QByteArray("nine");
}

void tst_Attachments::hostileNamesStayInside()
{
    QFETCH(int, row);
    QFETCH(QByteArray, content);
    const int id = store(QStringLiteral("attach-hostile.eml"));
    AttachmentList list;
    list.setMailID(id);
    QCOMPARE(list.count(), 9);
    QTemporaryDir outer;
    // A nested target, so anything written above it, into "chosen" or the temporary folder, shows
    // in the listings below.
    const QString dir = outer.path() + QStringLiteral("/chosen/inner");
    QVERIFY(QDir().mkpath(dir));
    // Save every row, then the one under test again: nothing may land anywhere but in the folder.
    QList<int> all;
    for (int i = 0; i < list.count(); ++i)
        all << i;
    QCOMPARE(list.saveRowsTo(all, dir).size(), 9);
    // Saving a row a second time writes a new file beside the first one.
    const QStringList again = list.saveRowsTo({row}, dir);
    QCOMPARE(again.size(), 1);
    const QFileInfo saved(again.first());
    // The parent folder of the saved file must be the canonical path of the chosen folder.
    QCOMPARE(saved.absolutePath(), QFileInfo(dir).canonicalFilePath());
    QCOMPARE(readAll(saved.absoluteFilePath()), content);
    const QString name = saved.fileName();
    QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    for (const QChar c : name)
        QVERIFY2(c.unicode() >= 0x20 && c.category() != QChar::Other_Format, qPrintable(name));
    QVERIFY2(!name.startsWith(QStringLiteral("CON."), Qt::CaseInsensitive), qPrintable(name));
    // Nothing was written beside or above the folder.
    QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList("chosen"));
    QCOMPARE(QDir(outer.path() + QStringLiteral("/chosen")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList("inner"));
    // Nine files from saving all, plus the row saved again: 10.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 10);
}

void tst_Attachments::savingNeverReplacesAFile()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    AttachmentList list;
    list.setMailID(id);
    QTemporaryDir dir;
    QFile old(dir.path() + QStringLiteral("/notes.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    const QStringList written = list.saveRowsTo({0}, dir.path());
    // The existing file is kept, and the new one gets the numbered name "notes (1).txt".
    QCOMPARE(written, QStringList(dir.path() + QStringLiteral("/notes (1).txt")));
    QCOMPARE(readAll(dir.path() + QStringLiteral("/notes.txt")), QByteArray("mine"));
    QCOMPARE(readAll(written.first()), QByteArray("plain notes\n"));
}

void tst_Attachments::menuFollowsTheSelection()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    AttachmentList list;
    list.resize(600, 100);
    list.setMailID(id);
    QVERIFY(!list.prepareContextMenu());   // nothing selected: no menu
    list.setCurrentRow(0);
    QVERIFY(list.prepareContextMenu());
    // The open action is found by its object name among the list's children.
    QAction* open = list.findChild<QAction*>(QStringLiteral("openAction"));
    QVERIFY(open);
    QVERIFY(open->isEnabled());
    QVERIFY(list.openWithMenu()->isEnabled());
    // The chooser entry ends the "Open with" list.
    QCOMPARE(list.openWithMenu()->actions().last()->objectName(), QStringLiteral("selectProgramAction"));
    // Adds row 1 to the current row; selectedRows comes back in ascending order.
    list.item(1)->setSelected(true);
    QCOMPARE(list.selectedRows(), QList<int>({0, 1}));
    QVERIFY(list.prepareContextMenu());
    // Open and the Open with submenu need exactly one row.
    QVERIFY(!open->isEnabled());
    QVERIFY(!list.openWithMenu()->isEnabled());
}

void tst_Attachments::copyPutsFileUrls()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    AttachmentList list;
    list.setMailID(id);
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    // Puts the selected attachments on the system clipboard as file URLs.
    list.copySelected();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasUrls());
    const QList<QUrl> urls = data->urls();
    QCOMPARE(urls.size(), 2);
    // The URLs follow the rows: row 0 first, then row 2.
    QCOMPARE(readAll(urls[0].toLocalFile()), QByteArray("plain notes\n"));
    QCOMPARE(QFileInfo(urls[1].toLocalFile()).fileName(), QString::fromUtf8("报告.doc"));
}

void tst_Attachments::manyAttachmentsFold()
{
    QByteArray raw = "From: a@example.com\nTo: me@example.com\nSubject: Many\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain\n\nbody\n";
    // 24 attachments, each with a one-byte body.
    for (int i = 0; i < 24; ++i)
        raw += "--m\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"file-"
               + QByteArray::number(i) + ".dat\"\n\nx\n";
    raw += "--m--\n";
    QString error;
    const int id = MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
    QVERIFY(id > 0);
    AttachmentList list;
    list.resize(500, 40);
    // Shown before the mail is set, so the list lays out again when its content changes.
    list.show();
    list.setMailID(id);
    QCOMPARE(list.count(), 24);
    QVERIFY(list.isExpanded());
    // The height settles after layout, so it is polled.
    QTRY_VERIFY(list.expandedHeight() > 104);
    QTRY_COMPARE(list.height(), list.expandedHeight());
    QTRY_VERIFY(list.foldStrip()->isVisible());
    list.hideButton()->click();
    QVERIFY(!list.isExpanded());
    // Folded, the list is the fold strip plus 71 px.
    QCOMPARE(list.height(), list.foldStrip()->height() + 71);
    list.showButton()->click();
    QCOMPARE(list.height(), list.expandedHeight());
}

void tst_Attachments::mailWithoutAttachmentsHidesTheList()
{
    const int id = store(QStringLiteral("pane-meeting.eml"));
    AttachmentList list;
    list.setMailID(id);
    QCOMPARE(list.count(), 0);
    QVERIFY(list.isHidden());
    // Setting no mail (-1) keeps the list hidden.
    list.setMailID(-1);
    QVERIFY(list.isHidden());
}

void tst_Attachments::paneShowsTheList()
{
    const int id = store(QStringLiteral("attach-charsets.eml"));
    MailReader pane;
    pane.resize(800, 600);
    pane.show();
    pane.setMailID(id);
    QVERIFY(pane.attachmentList());
    QCOMPARE(pane.attachmentList()->count(), 5);
    QVERIFY(pane.attachmentList()->isVisible());
    const int other = store(QStringLiteral("pane-meeting.eml"));
    // Switching to a mail without attachments hides the list again.
    pane.setMailID(other);
    QVERIFY(pane.attachmentList()->isHidden());
}

void tst_Attachments::hiddenReaderWindowsAreFreed()
{
    const int a = store(QStringLiteral("attach-charsets.eml"));
    const int b = store(QStringLiteral("pane-meeting.eml"));
    // QPointer becomes null once the window is deleted.
    QPointer<MailReaderWindow> first = MailReaderWindow::openMail(a);
    QVERIFY(first);
    first->hide();
    MailReaderWindow* second = MailReaderWindow::openMail(b);
    QVERIFY(second && second != first);
    // The hidden window leaves the list of open reader windows.
    QVERIFY(!MailReaderWindow::windows().contains(first.data()));
    // The hidden window is deleted, not only forgotten.
    QTRY_VERIFY(first.isNull());
    second->close();
}

void tst_Attachments::contentIdPrefixesHideNothing()
{
    // The body shows the picture "ab_1234"; the invoice "ab_1" and the program "ab_12" are attachments.
    const int id = store(QStringLiteral("attach-cid-prefix.eml"));
    QVERIFY(id > 0);
    IMail* mail = Singleton<IMail>::instance();
    const QStringList expected = {QStringLiteral("invoice.pdf"), QStringLiteral("setup.exe")};
    QStringList names;
    QCOMPARE(mail->Attachment(id, names), 2);
    QCOMPARE(names, expected);
    QCOMPARE(mail->AttachmentNumber(id), 2);

    MailReader pane;
    pane.resize(800, 600);
    pane.show();
    pane.setMailID(id);
    AttachmentList* list = pane.attachmentList();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), expected.at(0));
    QCOMPARE(list->item(1)->text(), expected.at(1));
    QCOMPARE(list->showButton()->text(), QStringLiteral("Total 2 Attachments"));
    QTemporaryDir dir;
    QCOMPARE(list->saveRowsTo({0, 1}, dir.path()).size(), 2);

    // The body points at the picture's own file, the reference replaced whole.
    QByteArray html;
    QString charset;
    // htmlText returns 0 on success and fills the HTML bytes and its charset.
    QCOMPARE(mail->htmlText(id, html, charset), 0);
    const QString body = QString::fromUtf8(html);
    QVERIFY2(!body.contains(QLatin1String("cid:"), Qt::CaseInsensitive), qPrintable(body));
    const int src = body.indexOf(QLatin1String("src=\"file:"));
    QVERIFY2(src > 0, qPrintable(body));
    // src + 5 skips `src="`: with src at 40 the URL starts at 45 and runs up to the next double
    // quote.
    const QString url = body.mid(src + 5, body.indexOf(QLatin1Char('"'), src + 5) - src - 5);
    QVERIFY2(url.endsWith(QLatin1String("/logo.png")), qPrintable(url));
    // The file behind the URL must hold exactly the picture's bytes from the fixture.
    QCOMPARE(readAll(QUrl(url).toLocalFile()), QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUg=="));

    // The attachment manager lists both.
    IAttachmentManage* index = IAttachmentManage::instance();
    QCOMPARE(index->search(m_inbox, QStringLiteral("invoice.pdf")), 1);
    QCOMPARE(index->search(m_inbox, QStringLiteral("setup.exe")), 1);
    // The picture shown by the body is not an attachment, so the index does not list it.
    QCOMPARE(index->search(m_inbox, QStringLiteral("logo.png")), 0);
}

void tst_Attachments::shownBodyPointsPicturesAtTheirFiles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("ids");     // Content-IDs of the pictures, in order ("<" in one: the header as written)
    QTest::addColumn<QStringList>("names");   // their file names; empty: "pic0.png", "pic1.png", ...
    QTest::addColumn<QString>("shown");       // the body shown, {N}: the URL of picture N's own file
    QTest::addColumn<int>("listed");          // attachments the list shows
    // A link does not load the picture, so the reference stays and the picture counts as an
    // attachment.
    QTest::newRow("a link to a picture opens nothing and lists it")
        << "<a href=\"cid:pic0@x\">the picture</a>" << QStringList{"pic0@x"} << QStringList()
        << "<a href=\"cid:pic0@x\">the picture</a>" << 1;
    QTest::newRow("an https path stays as written")
        << "<img src=\"https://img.example/cid:pic0@x\">" << QStringList{"pic0@x"} << QStringList()
        << "<img src=\"https://img.example/cid:pic0@x\">" << 1;
    QTest::newRow("named in text and loaded twice")
        << "<p>cid:pic0@x</p><img src=\"cid:pic0@x\"><img src='CID:pic0@x'>" << QStringList{"pic0@x"}
        << QStringList() << "<p>cid:pic0@x</p><img src=\"{0}\"><img src='{0}'>" << 0;
    // The picture with id "o" is a decoy: a URL cut at the quote would point at picture 0, so {1}
    // shows that the whole id was used. The unused "o" stays listed.
    QTest::newRow("a quote in the id") << "<img src=\"cid:o'brien@x.example\">"
                                       << QStringList{"o", "o'brien@x.example"} << QStringList()
                                       << "<img src=\"{1}\">" << 1;
    // &#64; must be read as '@' before the id is matched.
    QTest::newRow("a character reference in the id") << "<img src=\"cid:logo&#64;x.example\">"
                                                     << QStringList{"logo@x.example"} << QStringList()
                                                     << "<img src=\"{0}\">" << 0;
    // The id is matched after percent-decoding its UTF-8 bytes.
    QTest::newRow("an id in UTF-8") << "<img src=\"cid:caf%C3%A9@x\">" << QStringList{QStringLiteral("caf\u00e9@x")}
                                    << QStringList() << "<img src=\"{0}\">" << 0;
    QTest::newRow("a space in a style sheet's url()")
        << "<style>p{background:url( \"cid:bg 1@x\" )}</style><p>x</p>" << QStringList{"bg 1@x"} << QStringList()
        << "<style>p{background:url( \"{0}\" )}</style><p>x</p>" << 0;
    QTest::newRow("quote entities around a style attribute's url()")
        << "<div style=\"background:url(&quot;cid:bg&#64;x&quot;)\">x</div>" << QStringList{"bg@x"} << QStringList()
        << "<div style=\"background:url(&quot;{0}&quot;)\">x</div>" << 0;
    QTest::newRow("two pictures of a srcset") << "<img srcset=\"cid:a@x 1x, cid:b&#64;x 2x\">"
                                              << QStringList{"a@x", "b@x"} << QStringList()
                                              << "<img srcset=\"{0} 1x, {1} 2x\">" << 0;
    // The file name holds characters that would end a URL. Its URL must escape them, or the
    // pattern in the test would cut it short and read no picture.
    QTest::newRow("a file name that would end the URL")
        << "<style>p{background:url('cid:bg@x')}</style><img src=cid:bg@x>" << QStringList{"bg@x"}
        << QStringList{"it's (1) & more.png"} << "<style>p{background:url('{0}')}</style><img src={0}>" << 0;
    // What a browser loads nothing from stays as written, and its pictures stay listed.
    QTest::newRow("a space in an unquoted url()") << "<div style=\"background:url(cid:my photo.png)\">x</div>"
                                                  << QStringList{"my", "my photo.png"} << QStringList()
                                                  << "<div style=\"background:url(cid:my photo.png)\">x</div>" << 2;
    // The unquoted url() closes at the first bracket, so nothing is loaded; both pictures stay
    // listed.
    QTest::newRow("a bracket in an unquoted url()") << "<style>p{background:url(cid:x(y)@z)}</style><p>x</p>"
                                                    << QStringList{"x(y", "x(y)@z"} << QStringList()
                                                    << "<style>p{background:url(cid:x(y)@z)}</style><p>x</p>" << 2;
    // The candidate with a space is left as written; only b@x points at its file.
    QTest::newRow("a space in a srcset candidate") << "<img srcset=\"cid:my photo.png 2x, cid:b@x 1x\">"
                                                   << QStringList{"my", "my photo.png", "b@x"} << QStringList()
                                                   << "<img srcset=\"cid:my photo.png 2x, {2} 1x\">" << 2;
    // The Content-ID header is written as given, with a comment after the angle brackets, and must
    // still match cid:logo@x.
    QTest::newRow("a comment after the Content-ID") << "<img src=\"cid:logo@x\">"
                                                    << QStringList{"<logo@x> (the company's logo)"} << QStringList()
                                                    << "<img src=\"{0}\">" << 0;
}

// The body the reader shows points each picture a browser would load at the picture's own file, and leaves
// every other "cid:" as the mail wrote it.
void tst_Attachments::shownBodyPointsPicturesAtTheirFiles()
{
    QFETCH(QString, html);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);
    QFETCH(int, listed);
    // The HTML part is sent in base64 with CRLF line ends, inside multipart/related.
    QByteArray raw = "From: a@example.com\r\nTo: me@example.com\r\nSubject: pictures\r\nMIME-Version: 1.0\r\n"
                     "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n"
                     "--r\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                     + html.toUtf8().toBase64() + "\r\n";
    QList<QByteArray> pictures;
    for (int i = 0; i < ids.size(); ++i) {
        // Each picture is the fixture's bytes followed by its own index, so their contents differ
        // and indexOf tells which picture a file holds.
        pictures << QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUg==") + QByteArray::number(i);
        // names.value falls back to "picN.png" when no name is given for index N.
        const QByteArray name = names.value(i, QStringLiteral("pic%1.png").arg(i)).toUtf8();
        // An id that already holds '<' is written as the whole header value; any other is wrapped
        // in angle brackets.
        const QByteArray contentId = ids.at(i).contains(QLatin1Char('<')) ? ids.at(i).toUtf8() : "<" + ids.at(i).toUtf8() + ">";
        raw += "--r\r\nContent-Type: image/png\r\nContent-ID: " + contentId + "\r\n"
               "Content-Disposition: inline; filename=\"" + name + "\"\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\n" + pictures.last().toBase64() + "\r\n";
    }
    raw += "--r--\r\n";
    QString error;
    const int id = MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
    QVERIFY2(id > 0, qPrintable(error));
    IMail* mail = Singleton<IMail>::instance();
    // Only pictures the body does not load count as attachments.
    QCOMPARE(mail->AttachmentNumber(id), listed);

    QByteArray bytes;
    QString charset;
    QCOMPARE(mail->htmlText(id, bytes, charset), 0);
    QString body = QString::fromUtf8(bytes).trimmed();
    // Each file URL in the body: which picture its file holds. A URL that a quote, a bracket, a blank or "&"
    // of the file name cut short reads no picture.
    const QRegularExpression fileUrl(QStringLiteral("file://[^\"'()\\s&<>]*"));
    // Matching starts again from the top after each replacement, since the body changes. "{N}"
    // holds no file URL, so the loop ends once every URL is replaced.
    for (QRegularExpressionMatch m = fileUrl.match(body); m.hasMatch(); m = fileUrl.match(body)) {
        const QByteArray data = readAll(QUrl(m.captured()).toLocalFile());
        const int picture = pictures.indexOf(data);
        QVERIFY2(picture >= 0, qPrintable(m.captured()));
        body.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("{%1}").arg(picture));
    }
    QCOMPARE(body, shown);
}

void tst_Attachments::everyAttachmentShows_data()
{
    QTest::addColumn<int>("attachments");
    QTest::addColumn<bool>("window");
    // Each count runs once in a bare reading pane and once in a reader window.
    for (int n : {100, 101, 500, 998}) {
        QTest::addRow("%d, reading pane", n) << n << false;
        QTest::addRow("%d, reader window", n) << n << true;
    }
}

// However many attachments a mail has, the strip grows to hold them all and the last one can be clicked.
void tst_Attachments::everyAttachmentShows()
{
    QFETCH(int, attachments);
    QFETCH(bool, window);
    QByteArray raw = "From: a@example.com\nTo: me@example.com\nSubject: Many\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain\n\nbody\n";
    for (int i = 0; i < attachments; ++i)
        raw += "--m\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"scan-"
               + QByteArray::number(i).rightJustified(3, '0') + ".dat\"\n\nx\n";
    raw += "--m--\n";
    QString error;
    const int id = MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
    QVERIFY2(id > 0, qPrintable(error));

    std::unique_ptr<MailReader> pane;
    QPointer<MailReaderWindow> readerWindow;
    // Points at the reader inside the window or at the bare pane, whichever this row uses.
    MailReader* reader = nullptr;
    if (window) {
        // openMail creates the window for the mail and returns it.
        readerWindow = MailReaderWindow::openMail(id);
        QVERIFY(readerWindow);
        readerWindow->resize(900, 700);
        readerWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(readerWindow));
        reader = readerWindow->mailReader();
    } else {
        pane.reset(new MailReader);
        pane->resize(900, 700);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
        pane->setMailID(id);
        reader = pane.get();
    }
    AttachmentList* list = reader->attachmentList();
    QCOMPARE(list->count(), attachments);
    QVERIFY(list->isVisible());
    QCOMPARE(list->showButton()->text(), QStringLiteral("Total %1 Attachments").arg(attachments));
    // At most one row of the narrowest names fits per 900 px: the strip holds many rows of 26 px.
    const int rows = attachments * 100 / 900;
    // For 998 attachments, 998 * 100 / 900 = 110 rows, so the strip must be taller than 2860 px.
    QTRY_VERIFY2(list->height() > rows * 26, qPrintable(QStringLiteral("height %1").arg(list->height())));
    QTRY_COMPARE(list->height(), list->expandedHeight());
    QListWidgetItem* last = list->item(attachments - 1);
    const QRect rect = list->visualItemRect(last);
    // The last item lies wholly inside the viewport: the strip grew to hold everything, with no
    // scrolling.
    QVERIFY2(rect.isValid() && list->viewport()->rect().contains(rect),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5 px").arg(rect.x()).arg(rect.y()).arg(rect.width())
                            .arg(rect.height()).arg(list->viewport()->height())));
    // The pane gives the strip its whole height, above the body.
    QTRY_VERIFY2(list->geometry().bottom() < list->parentWidget()->height(),
                 qPrintable(QStringLiteral("strip %1..%2 in %3 px").arg(list->geometry().top())
                                .arg(list->geometry().bottom()).arg(list->parentWidget()->height())));
    // A real click on the last item must select it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(list->currentRow(), attachments - 1);
    QVERIFY(last->isSelected());
    // Folding and unfolding keep working.
    list->hideButton()->click();
    // Folded, the list is the fold strip plus 71 px, as with fewer attachments.
    QCOMPARE(list->height(), list->foldStrip()->height() + 71);
    list->showButton()->click();
    QCOMPARE(list->height(), list->expandedHeight());
    if (readerWindow)
        readerWindow->close();
}

QTEST_MAIN(tst_Attachments)
#include "tst_attachments.moc"
