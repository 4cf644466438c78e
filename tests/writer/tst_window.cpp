// Writer windows over the real engine on a temporary data root: find-or-create by mail and mode,
// reply and forward start-up from a stored mail, a hostile original, sending into the outbox, saving
// a draft, the send checks and closing all composers.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"
#include "../shared/BusRecord.h"
#include "../shared/SentPictures.h"
#include "../shared/TypedKeys.h"

#include "gantry/QWebViewEdit.h"
#include "gantry/TitleBar.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMailSender.h"
#include "marrow/MailParsing.h"
#include "marrow/MarrowCore.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "writer/AddressBar.h"
#include "writer/AddressLineEdit.h"
#include "writer/AttachmentEdit.h"
#include "writer/ComposerPictures.h"
#include "writer/CustomTextEdit.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterToolBar.h"
#include "writer/MailWriterWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMimeData>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <QTranslator>

namespace {

QByteArray htmlMail(const QString& subject, const QString& from, const QString& to, const QString& cc,
                    const QByteArray& html)
{
    QByteArray m;
    m += "From: " + from.toUtf8() + "\r\nTo: " + to.toUtf8() + "\r\n";
    if (!cc.isEmpty())
        m += "Cc: " + cc.toUtf8() + "\r\n";
    m += "Subject: " + MarrowTest::encodedWord(subject).toUtf8() + "\r\n";
    m += "Date: " + MarrowTest::rfcDate(QDateTime(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC)).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n";
    return m;
}

// Types a recipient into a bar as a user does: a click into its free area opens a chip editor, the
// text is typed and a key finishes the chip (none: the editor stays open).
void typeRecipient(AddressBar* bar, const QString& text, Qt::Key finish = Qt::Key_Return)
{
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(bar->viewport()->width() - 4, 6));
    auto* editor = qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor, "no chip editor took the focus");
    QTest::keyClicks(editor, text);
    if (finish != Qt::Key_unknown)
        QTest::keyClick(editor, finish);
}

const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// A mail showing two pictures of its own (related parts named by cid:).
QByteArray mailWithPictures(const QByteArray& first, const QByteArray& second)
{
    QByteArray m = "From: Carol <carol@example.org>\r\nTo: me@example.com\r\nSubject: pictures\r\n"
                   "Date: Mon, 14 Dec 2026 06:16:23 +0000\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
                   "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                   "<html><body><p>Look</p><img src=\"cid:one@example.org\"><p>and</p>"
                   "<img src=\"cid:two@example.org\"></body></html>\r\n";
    for (const auto& part : {qMakePair(QByteArray("one"), first), qMakePair(QByteArray("two"), second)})
        m += "--B\r\nContent-Type: image/png\r\nContent-ID: <" + part.first + "@example.org>\r\n"
             "Content-Disposition: inline; filename=\"image.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             + part.second.toBase64() + "\r\n";
    return m + "--B--\r\n";
}

// The warnings the engine raises (EV_OPT_RESULT_WARNING), in order.
EngineTest::BusRecord<QString> g_warnings;

void onResult(int event, void* data, void*)
{
    if (event != EV_OPT_RESULT_WARNING)
        return;
    if (const QString* warning = busPayload<EV_OPT_RESULT_WARNING>(data))
        g_warnings.add(*warning);
}

// Answers every modal box with this button.
std::function<void(QWidget*)> press(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(button);
    };
}

}

class TestWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    ModalCloser* closer = nullptr;
    int account = -1;
    int inbox = -1;
    int drafts = -1;

    void closeAll()
    {
        closer->answer = press(QMessageBox::Discard);
        QVERIFY(MailWriterWindow::closeAllWin());
        closer->answer = nullptr;
        closer->seen.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString tempFile(const QString& name, const QByteArray& data)
    {
        const QString path = env->dir.path() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(data);
        return path;
    }

    MailWriterWindow* openUntouchedRow();

private slots:
    void initTestCase();
    void cleanup() { closeAll(); }
    void cleanupTestCase();
    void openWinFindsTheSameWindow();
    void replyStartsFromTheSource_data();
    void replyStartsFromTheSource();
    void hostileOriginalDoesNotRun();
    void sendQueuesTheMail();
    void sendChecksStopTheSend_data();
    void sendChecksStopTheSend();
    void saveDraftLandsInDrafts();
    void closeAllWin();
    void attachmentsAddAndRemove();
    void ctrlReturnAsksUntilToldNotTo();
    void mailtoLinkFillsANewMail();
    void toolBarLabelsStayWhole_data();
    void toolBarLabelsStayWhole();
    void droppedFilesBecomeAttachments();
    void pastedFilesBecomeAttachments_data();
    void pastedFilesBecomeAttachments();
    void contactsResolveIntoTo();
    void draftKeepsBcc();
    void massToSingleSwitchIsAChange();
    void typedTextSurvivesASenderChange_data();
    void typedTextSurvivesASenderChange();
    void replyLayoutAndThreading();
    void plainTextQuoteKeepsItsLines_data();
    void plainTextQuoteKeepsItsLines();
    void untouchedComposerAsksOnClose_data();
    void untouchedComposerAsksOnClose();
    void autoSaveLeavesAnUntouchedComposer_data() { untouchedComposerAsksOnClose_data(); }
    void autoSaveLeavesAnUntouchedComposer();
    void massToSingleBarAloneIsNoChangeWithoutRecord();
    void refusedSendKeepsTheWindow();
    void failedSaveOnCloseKeepsTheWindow();
    void picturesStayWhenTheSourceGoes_data();
    void picturesStayWhenTheSourceGoes();
    void picturesLeftOutAreToldOnce_data();
    void picturesLeftOutAreToldOnce();
    void keysTypedAtOnce_data();
    void keysTypedAtOnce();
};

void TestWindow::initTestCase()
{
    env.reset(new MarrowTest::Env);
    QVERIFY(env->started);
    account = env->addAccount("me@example.com");
    QVERIFY(account > 0);
    inbox = IMailFolder::Instance()->inboxID(account);
    drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
    QVERIFY(inbox > 0 && drafts > 0);
    closer = new ModalCloser;
    AddNotify(NOTIFY_RESULT, onResult, this);
}

void TestWindow::cleanupTestCase()
{
    DeleteNotify(onResult, this);
    delete closer;
    env.reset();
}

void TestWindow::openWinFindsTheSameWindow()
{
    const int id = env->store(inbox, MarrowTest::makeMail("Hello", "bob@x.org", "me@example.com",
                                                          QDateTime::currentDateTime(), "hi"));
    QVERIFY(id > 0);
    MailWriterWindow* reply = MailWriterWindow::openWin(id, WriterReply);
    QCOMPARE(MailWriterWindow::openWin(id, WriterReply), reply);
    MailWriterWindow* replyAll = MailWriterWindow::openWin(id, WriterReplyAll);
    QVERIFY(replyAll != reply);
    QCOMPARE(MailWriterWindow::findWin(id, WriterReplyAll), replyAll);
    // No mail selected: a composer without source, found again for the same mode.
    MailWriterWindow* none = MailWriterWindow::openWin(-1, WriterForward);
    QCOMPARE(MailWriterWindow::openWin(-1, WriterForward), none);
    QVERIFY(none->mailWriter()->subjectText().isEmpty());
    // New mail windows are never found.
    MailWriterWindow* fresh = MailWriterWindow::newWin();
    QVERIFY(fresh != none);
    QCOMPARE(MailWriterWindow::windows().size(), 4);
    // A composer opens at 768 x 612, centred on its screen, shrunk to fit a smaller one (never off it).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect first = MailWriterWindow::windows().first()->geometry();
    QVERIFY(area.contains(first));
    QCOMPARE(first.size(), QSize(768, 612).boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10)));
    QVERIFY(qAbs(first.center().x() - area.center().x()) <= 1 && qAbs(first.center().y() - area.center().y()) <= 1);
}

void TestWindow::replyStartsFromTheSource_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<int>("attachments");
    QTest::newRow("reply") << 1 << "Re: Plan" << QStringList{"Bob <bob@x.org>"} << QStringList() << 0;
    QTest::newRow("reply with attachments") << 2 << "Re: Plan" << QStringList{"Bob <bob@x.org>"} << QStringList() << 1;
    QTest::newRow("reply all") << 3 << "Re: Plan" << QStringList{"Bob <bob@x.org>", "carl@x.org"}
                               << QStringList{"dan@x.org"} << 0;
    QTest::newRow("reply all with attachments") << 4 << "Re: Plan" << QStringList{"Bob <bob@x.org>", "carl@x.org"}
                                                << QStringList{"dan@x.org"} << 1;
    QTest::newRow("forward") << 5 << "Fw: Plan" << QStringList() << QStringList() << 1;
}

void TestWindow::replyStartsFromTheSource()
{
    QFETCH(int, mode);
    QFETCH(QString, subject);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(int, attachments);
    QByteArray m;
    m += "From: Bob <bob@x.org>\r\nTo: me@example.com, carl@x.org\r\nCc: dan@x.org, Me <me@example.com>\r\n";
    m += "Subject: Plan\r\nDate: " + MarrowTest::rfcDate(QDateTime::currentDateTime()).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
    m += "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>The original words</p>\r\n";
    m += "--B\r\nContent-Type: application/octet-stream; name=\"plan.txt\"\r\n";
    m += "Content-Disposition: attachment; filename=\"plan.txt\"\r\n\r\nstep one\r\n--B--\r\n";
    const int id = env->store(inbox, m);
    QVERIFY(id > 0);

    MailWriterWindow* window = MailWriterWindow::openWin(id, mode);
    MailWriter* writer = window->mailWriter();
    QCOMPARE(writer->subjectText(), subject);
    QCOMPARE(Composer::parseRecipients(writer->toEdit()->text()), to);
    QCOMPARE(Composer::parseRecipients(writer->ccEdit()->text()), cc);
    QCOMPARE(writer->attachmentList()->count(), attachments);
    if (attachments)
        QVERIFY(writer->attachmentPaths().first().endsWith("plan.txt"));
    const QString html = writer->bodyEdit()->getContent();
    QVERIFY2(html.contains("The original words"), qPrintable(html));   // the quoted source body
    QVERIFY(html.contains("mailto:bob@x.org"));                          // the quote header
    QVERIFY(html.contains("SIGNNAME"));                                  // the signature block
    // The reply composes its own record (made for the signature block), never the source mail;
    // the window keeps the source's key until its first draft save.
    QVERIFY(writer->currentMailId() != -1 && writer->currentMailId() != id);
    QVERIFY(html.contains(QString("SIGNNAME%1").arg(writer->currentMailId())));
    QCOMPARE(window->mailId(), id);
    // An untouched reply is made again from its source at any time: closing it asks nothing.
    QVERIFY(!writer->isModify());
    QCOMPARE(window->windowTitle(), subject);
}

void TestWindow::hostileOriginalDoesNotRun()
{
    const QByteArray hostile =
        "<html><body><p id=\"text\">Look</p>"
        "<script>document.body.setAttribute('data-pwned','script')</script>"
        "<img src=\"nowhere.png\" onerror=\"document.body.setAttribute('data-pwned','img')\">"
        "<a href=\"javascript:document.body.setAttribute('data-pwned','link')\">x</a></body></html>";
    const int id = env->store(inbox, htmlMail("<script>document.title='pwned'</script>", "\"<b>Eve</b>\" <eve@x.org>",
                                              "me@example.com", QString(), hostile));
    QVERIFY(id > 0);
    MailWriterWindow* window = MailWriterWindow::openWin(id, WriterReply);
    window->show();
    QTest::qWait(200);
    QWebFrame* frame = window->mailWriter()->bodyEdit()->getWebView()->page()->mainFrame();
    QVERIFY(frame->toPlainText().contains("Look"));
    QVERIFY(frame->findFirstElement("body").attribute("data-pwned").isEmpty());
    QVERIFY(frame->title() != "pwned");
    const QString html = frame->toHtml();
    QVERIFY2(!html.contains("<script", Qt::CaseInsensitive), qPrintable(html));
    QVERIFY(!html.contains("onerror", Qt::CaseInsensitive));
    QVERIFY(!html.contains("javascript:", Qt::CaseInsensitive));
    // The subject stays text in the quote header and in the title bar.
    QVERIFY(frame->toPlainText().contains("<script>document.title='pwned'</script>"));
    QVERIFY2(window->titleBar()->leftTitle().contains("&lt;script&gt;"), qPrintable(window->titleBar()->leftTitle()));
    QVERIFY(!window->titleBar()->leftTitle().contains("<script"));
}

void TestWindow::sendQueuesTheMail()
{
    const QVector<int> before = Singleton<IMailSender>::instance()->outbox();
    const QString file = tempFile("report.txt", "numbers");
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    writer->toEdit()->setText("Ann <ann@x.org>; bob@x.org");
    writer->ccEdit()->setText("carl@x.org");
    writer->bccEdit()->setText("hidden@x.org");
    writer->subjectEdit()->setPlainText("Quarterly");
    writer->bodyEdit()->insertHtml("<p>Dear all</p>");
    QStringList files{file};
    writer->slotAddAttachmentList(files);
    QPointer<MailWriterWindow> guard(window);
    writer->slotSendLetter();
    QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));
    // Handed over: the window closes without asking and the mail waits in the outbox (no server).
    QVERIFY(!MailWriterWindow::windows().contains(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    const QVector<int> after = Singleton<IMailSender>::instance()->outbox();
    QCOMPARE(after.size(), before.size() + 1);
    const int id = after.last();
    IMail* mail = Singleton<IMail>::instance();
    QCOMPARE(mail->Subject(id), QString("Quarterly"));
    QCOMPARE(mail->Recipients(id).size(), 2);
    QVERIFY(mail->Recipients(id).join(",").contains("ann@x.org"));
    QVERIFY(mail->CCRecipients(id).join(",").contains("carl@x.org"));
    QVERIFY(mail->Sender(id).contains("me@example.com"));
    QStringList names;
    mail->Attachment(id, names);
    QCOMPARE(names, QStringList{"report.txt"});
    QByteArray body;
    QString charset;
    QCOMPARE(mail->htmlText(id, body, charset), 0);
    QVERIFY(body.contains("Dear all"));
    // Bcc travels beside the message, never inside it.
    QVERIFY(!mail->message(id).contains("hidden@x.org"));
}

void TestWindow::sendChecksStopTheSend_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::newRow("no recipient") << "" << "S" << "x" << int(QMessageBox::Ok) << "The email address is Empty" << false;
    // The box names the entry it refuses.
    QTest::newRow("invalid address") << "bob@x.org; nobody" << "S" << "x" << int(QMessageBox::Ok)
                                     << "The mail address nobody is not valid." << false;
    QTest::newRow("second invalid of several") << "ann@[127.0.0.1]; Bob <bob@@x.org>" << "S" << "x"
                                               << int(QMessageBox::Ok)
                                               << "The mail address Bob <bob@@x.org> is not valid." << false;
    // A domain without a dot and an address literal are addresses: only the empty subject is asked about.
    QTest::newRow("domain without a dot") << "bob@localhost" << "" << "x" << int(QMessageBox::Ok)
                                          << "Subject is empty,would you continue to send ? " << true;
    QTest::newRow("address literal") << "Ann <ann@[127.0.0.1]>" << "" << "x" << int(QMessageBox::Ok)
                                     << "Subject is empty,would you continue to send ? " << true;
    QTest::newRow("empty subject, cancel") << "bob@x.org" << "" << "x" << int(QMessageBox::Cancel)
                                           << "Subject is empty,would you continue to send ? " << false;
    QTest::newRow("empty subject, ok") << "bob@x.org" << "" << "x" << int(QMessageBox::Ok)
                                       << "Subject is empty,would you continue to send ? " << true;
    QTest::newRow("mentioned attachment, cancel") << "bob@x.org" << "S" << "see the enclosure" << int(QMessageBox::Cancel)
                                                  << "but you didn't add attachments" << false;
}

void TestWindow::sendChecksStopTheSend()
{
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    writer->toEdit()->setText(to);
    writer->subjectEdit()->setPlainText(subject);
    writer->bodyEdit()->insertHtml("<p>" + body + "</p>");
    closer->seen.clear();
    closer->answer = press(QMessageBox::StandardButton(answer));
    writer->slotSendLetter();
    closer->answer = nullptr;
    QCOMPARE(closer->seen.size(), 1);
    QVERIFY2(closer->seen.first().contains(message), qPrintable(closer->seen.first()));
    QCOMPARE(MailWriterWindow::windows().contains(window), !sent);
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + (sent ? 1 : 0));
}

void TestWindow::saveDraftLandsInDrafts()
{
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    const int before = IMailFolder::Instance()->mailNumber(drafts);
    writer->toEdit()->setText("bob@x.org");
    writer->subjectEdit()->setPlainText("Unfinished");
    writer->bodyEdit()->insertHtml("<p>half a thought</p>");
    QVERIFY(writer->isModify());
    window->slotSaveDraft();
    QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), before + 1);
    const int draft = window->mailId();
    QCOMPARE(Singleton<IMail>::instance()->Folder(draft), drafts);
    QCOMPARE(Singleton<IMail>::instance()->Subject(draft), QString("Unfinished"));
    QCOMPARE(window->mode(), int(WriterOpenDraft));
    QVERIFY(window->titleBar()->middleTitle().startsWith("at "));
    QVERIFY(!writer->isModify());
    // Re-keyed: opening the draft from the list finds this composer.
    QCOMPARE(MailWriterWindow::openWin(draft, WriterOpenDraft), window);
    // A second save after an edit replaces the draft instead of adding one.
    writer->subjectEdit()->setPlainText("Finished");
    window->slotSaveDraft();
    QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), before + 1);
    QCOMPARE(Singleton<IMail>::instance()->Subject(window->mailId()), QString("Finished"));
    // Closed without a change: no question.
    closer->seen.clear();
    QVERIFY(window->close());
    QVERIFY(closer->seen.isEmpty());

    // Reopened from the list, the draft comes back as it was saved.
    MailWriterWindow* reopened = MailWriterWindow::openWin(window->mailId(), WriterOpenDraft);
    QVERIFY(reopened != window);
    QCOMPARE(reopened->mailWriter()->subjectText(), QString("Finished"));
    QCOMPARE(Composer::parseRecipients(reopened->mailWriter()->toEdit()->text()), QStringList{"bob@x.org"});
    QVERIFY(reopened->mailWriter()->bodyEdit()->getContent().contains("half a thought"));
    QVERIFY(!reopened->mailWriter()->isModify());
}

void TestWindow::closeAllWin()
{
    MailWriterWindow* unchanged = MailWriterWindow::newWin();
    MailWriterWindow* changed = MailWriterWindow::newWin();
    changed->mailWriter()->subjectEdit()->setPlainText("Something");
    QVERIFY(!unchanged->mailWriter()->isModify());
    QVERIFY(changed->mailWriter()->isModify());

    closer->seen.clear();
    closer->answer = press(QMessageBox::Cancel);
    QVERIFY(!MailWriterWindow::closeAllWin());
    QCOMPARE(closer->seen.size(), 1);   // only the changed one asks
    QVERIFY(closer->seen.first().contains("The email content had changed,would you want to save?"));
    QCOMPARE(MailWriterWindow::windows(), QList<MailWriterWindow*>{changed});

    // Save answers with a draft and closes.
    const int before = IMailFolder::Instance()->mailNumber(drafts);
    closer->answer = press(QMessageBox::Save);
    QVERIFY(MailWriterWindow::closeAllWin());
    QVERIFY(MailWriterWindow::windows().isEmpty());
    QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), before + 1);
}

void TestWindow::attachmentsAddAndRemove()
{
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    const QString a = tempFile("a.txt", QByteArray(2048, 'a'));
    const QString b = tempFile("b.txt", "b");
    QStringList files{a, "", env->dir.path(), b};
    closer->seen.clear();
    writer->slotAddAttachmentList(files);
    // The files join in order, the empty entry is skipped and the folder is reported.
    QCOMPARE(writer->attachmentPaths(), (QStringList{a, b}));
    QCOMPARE(writer->attachmentList()->item(0)->data(257).toString(), QString("2.0KB"));
    QCOMPARE(writer->subjectText(), QString("a"));
    QTRY_COMPARE(closer->seen.size(), 1);
    QVERIFY(closer->seen.first().contains("is folder,can't as enclosure."));
    writer->attachmentList()->item(0)->setSelected(true);
    writer->slotRemoveSelectedAttachments();
    QCOMPARE(writer->attachmentPaths(), QStringList{b});

    // Over the size limit: nothing of the batch is added.
    Singleton<CConfigMgr>::instance()->set(SET_MAX_MAIL_SIZE, "1");
    MailWriterWindow* small = MailWriterWindow::newWin();
    const QString big = tempFile("big.bin", QByteArray(1024 * 1024 + 1, 'x'));
    QStringList bigFiles{b, big};
    closer->seen.clear();
    small->mailWriter()->slotAddAttachmentList(bigFiles);
    QVERIFY(small->mailWriter()->attachmentPaths().isEmpty());
    QCOMPARE(closer->seen.size(), 1);
    QVERIFY(closer->seen.first().contains("The size of attachments is voer"));
    Singleton<CConfigMgr>::instance()->set(SET_MAX_MAIL_SIZE, "50");
}

void TestWindow::ctrlReturnAsksUntilToldNotTo()
{
    CConfigMgr* config = Singleton<CConfigMgr>::instance();
    config->set(QString("NoRemindAgain"), "false");
    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    MailWriterWindow* first = MailWriterWindow::newWin();
    first->mailWriter()->toEdit()->setText("bob@x.org");
    first->mailWriter()->subjectEdit()->setPlainText("Quick");
    // Cancel: nothing is sent and nothing stored.
    closer->seen.clear();
    closer->answer = press(QMessageBox::Cancel);
    first->slotSendEmail();
    QCOMPARE(closer->seen.size(), 1);
    QVERIFY(closer->seen.first().contains("You enter Ctrl+Enter key"));
    QCOMPARE(config->get(QString("NoRemindAgain")), QString("false"));
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued);
    // Ok with the box checked: stored, and sent.
    closer->answer = [](QWidget* modal) {
        QCheckBox* box = modal->findChild<QCheckBox*>("m_isNoPromptCheckBox");
        QVERIFY(box && !box->isChecked());
        box->setChecked(true);
        static_cast<QDialog*>(modal)->done(QMessageBox::Ok);
    };
    first->slotSendEmail();
    QCOMPARE(config->get(QString("NoRemindAgain")), QString("true"));
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 1);
    // The next Ctrl+Return sends at once.
    closer->answer = nullptr;
    closer->seen.clear();
    MailWriterWindow* second = MailWriterWindow::newWin();
    second->mailWriter()->toEdit()->setText("bob@x.org");
    second->mailWriter()->subjectEdit()->setPlainText("Quicker");
    second->slotSendEmail();
    QVERIFY(closer->seen.isEmpty());
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 2);
    config->set(QString("NoRemindAgain"), "false");
}

void TestWindow::toolBarLabelsStayWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // English labels need about 640 pixels in this font; the Chinese ones fit 600.
    QTest::newRow("en 768 px") << QStringLiteral("en") << 768;
    QTest::newRow("en 660 px") << QStringLiteral("en") << 660;
    QTest::newRow("zh_CN 768 px") << QStringLiteral("zh_CN") << 768;
    QTest::newRow("zh_CN 600 px") << QStringLiteral("zh_CN") << 600;
}

// The composer's tool bar at its usual width and narrower, in the desktop's usual font: every label keeps
// its whole width (the gaps give way first) and no button overlaps another.
void TestWindow::toolBarLabelsStayWhole()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/rs/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    MailWriterWindow* window = MailWriterWindow::newWin();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(width, 500);
    QCoreApplication::processEvents();
    QCOMPARE(window->width(), width);
    const QList<QPushButton*> buttons = window->toolBar()->findChildren<QPushButton*>();
    QVERIFY(buttons.size() >= 7);
    for (QPushButton* b : buttons) {
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        QVERIFY2(r.right() < window->width(), qPrintable(b->text() + QStringLiteral(" lies outside the window")));
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                 qPrintable(QStringLiteral("\"%1\": %2 px for a %3 px label")
                                .arg(b->text()).arg(b->width()).arg(b->fontMetrics().horizontalAdvance(b->text()))));
        for (QPushButton* other : buttons)
            if (other != b)
                QVERIFY2(!r.intersects(QRect(other->mapTo(window, QPoint(0, 0)), other->size())),
                         qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(b->text(), other->text())));
    }
    QCoreApplication::removeTranslator(&translator);
    QApplication::setFont(before);
}

void TestWindow::mailtoLinkFillsANewMail()
{
    MailWriterWindow* window =
        MailWriterWindow::newWinForMailto(QUrl("mailto:ann@x.org?cc=carl@x.org&subject=Tickets&body=%3Cscript%3Ex()%3C/script%3E"));
    MailWriter* writer = window->mailWriter();
    QCOMPARE(writer->fields().to, QStringList{"ann@x.org"});
    QCOMPARE(writer->fields().cc, QStringList{"carl@x.org"});
    QCOMPARE(writer->subjectText(), QString("Tickets"));
    const QString html = writer->bodyEdit()->getContent();
    QVERIFY(!html.contains("<script", Qt::CaseInsensitive));
    QVERIFY(writer->bodyEdit()->getPlainText().contains("<script>x()</script>"));
}

void TestWindow::droppedFilesBecomeAttachments()
{
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    writer->bodyEdit()->insertHtml("<p>keep me</p>");
    const QString a = tempFile("drop-a.txt", "a");
    const QString b = tempFile("drop-b.txt", "b");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl("https://example.org/page"), QUrl::fromLocalFile(b)});
    // On the body: the files join the strip, the web link is skipped, the text stays.
    QWidget* view = writer->bodyEdit()->getWebView();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    QCOMPARE(writer->attachmentPaths(), (QStringList{a, b}));
    QVERIFY(writer->bodyEdit()->getContent().contains("keep me"));
    // On the window itself, and on a recipient field, the same.
    QDragEnterEvent windowEnter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &windowEnter);
    QVERIFY(windowEnter.isAccepted());
    QDropEvent windowDrop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &windowDrop);
    QCOMPARE(writer->attachmentPaths().size(), 4);
    QDragEnterEvent fieldEnter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->toEdit()->viewport(), &fieldEnter);
    QVERIFY(fieldEnter.isAccepted());
    QDropEvent fieldDrop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->toEdit()->viewport(), &fieldDrop);
    QCOMPARE(writer->attachmentPaths().size(), 6);
    QVERIFY(writer->toEdit()->text().isEmpty());
}

void TestWindow::pastedFilesBecomeAttachments_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("files");
    QTest::newRow("uri list") << "text/uri-list" << true;
    QTest::newRow("file manager's copy") << "x-special/gnome-copied-files" << true;
    QTest::newRow("plain text") << "text/plain" << false;
}

// Ctrl+V in the text of the mail: files copied in a file manager join the attachments and the text
// stays as it was; copied text is pasted as text.
void TestWindow::pastedFilesBecomeAttachments()
{
    QFETCH(QString, format);
    QFETCH(bool, files);
    MailWriterWindow* window = MailWriterWindow::newWin();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    MailWriter* writer = window->mailWriter();
    const QString a = tempFile("paste-a.txt", "a");
    const QString b = tempFile("paste-b.txt", "b");
    const QByteArray uris = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    auto* data = new QMimeData;
    if (format == "text/uri-list")
        data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    else if (format == "x-special/gnome-copied-files")
        data->setData(format, "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());
    data->setText(QString::fromLatin1(files ? uris : QByteArray("pasted words")));
    QApplication::clipboard()->setMimeData(data);

    QWebView* body = writer->bodyEdit()->getWebView();
    QTRY_VERIFY(window->isActiveWindow());
    QTest::mouseClick(body, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTRY_VERIFY(body->hasFocus());
    QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QString text = writer->bodyEdit()->getPlainText();
    if (files) {
        QCOMPARE(writer->attachmentPaths(), (QStringList{a, b}));
        QVERIFY2(!text.contains("file://"), qPrintable(text));
    } else {
        QVERIFY(writer->attachmentPaths().isEmpty());
        QTRY_VERIFY2(writer->bodyEdit()->getPlainText().contains("pasted words"), qPrintable(text));
    }
    QApplication::clipboard()->clear();
}

void TestWindow::contactsResolveIntoTo()
{
    IContactInfo* contacts = IContactInfo::instance();
    const int ann = contacts->addContact("Ann", "ann@book.org");
    const int bob = contacts->addContact("Bob", "bob@book.org");
    const int carl = contacts->addContact("Carl", "carl@book.org");
    const int team = contacts->addGroup("Team");
    const int inner = contacts->addGroup("Inner");
    // Fresh addresses: the book also collects the recipients of the mail sent above.
    QVERIFY(ann > 0 && bob > 0 && carl > 0 && team > 0 && inner > 0);
    QVERIFY(contacts->setGroupMembers(inner, {carl, ann}));
    QVERIFY(contacts->setGroupMembers(team, {bob, inner}));
    MailWriterWindow* window = MailWriterWindow::newWin();
    window->setAddressee("first@book.org");
    // A contact and a group with a sub-group: each address once, the one added last wins the place.
    window->addContacts({ann, team, 999999});
    QStringList addresses;
    for (const QString& entry : window->mailWriter()->fields().to)
        addresses << Composer::addressToCheck(entry);
    QCOMPARE(addresses, (QStringList{"first@book.org", "bob@book.org", "carl@book.org", "ann@book.org"}));
    QVERIFY(window->mailWriter()->fields().to.contains("Carl <carl@book.org>"));
    // The address book learns which account is composing.
    QCOMPARE(contacts->curWriteMailPageAddress(), QString("me@example.com"));
}

void TestWindow::draftKeepsBcc()
{
    MailWriterWindow* window = MailWriterWindow::newWin();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    MailWriter* writer = window->mailWriter();
    window->toolBar()->button("m_addBCCToolbarBtn")->click();
    QVERIFY(writer->bccEdit()->isVisible());
    typeRecipient(writer->toEdit(), "bob@x.org");
    typeRecipient(writer->bccEdit(), "secret@x.org");
    QCOMPARE(writer->bccEdit()->entries(), QStringList{"secret@x.org"});
    QTest::keyClicks(writer->subjectEdit(), "With a blind copy");
    window->slotSaveDraft();
    const int draft = window->mailId();
    QCOMPARE(Singleton<IMail>::instance()->Folder(draft), drafts);
    QVERIFY(window->close());
    // Reopened, the draft shows its Bcc, and the Bcc travels with the send.
    MailWriterWindow* reopened = MailWriterWindow::openWin(draft, WriterOpenDraft);
    MailWriter* again = reopened->mailWriter();
    QCOMPARE(again->fields().bcc, QStringList{"secret@x.org"});
    QVERIFY(again->bccEdit()->isVisibleTo(again));
    QVERIFY(!again->isModify());
    // The message itself never names the Bcc recipient.
    QVERIFY(!Singleton<IMail>::instance()->message(draft).contains("secret@x.org"));
}

void TestWindow::massToSingleSwitchIsAChange()
{
    MailWriterWindow* window = MailWriterWindow::newWin();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    MailWriter* writer = window->mailWriter();
    typeRecipient(writer->toEdit(), "bob@x.org");
    QTest::keyClicks(writer->subjectEdit(), "One copy each");
    window->slotSaveDraft();
    const int draft = window->mailId();
    QVERIFY(draft > 0);
    QVERIFY(!writer->isModify());
    QVERIFY(!Singleton<IMail>::instance()->isGroupSingleSend(draft));
    // Switched on after the save: a change, which the auto-save stores.
    QPushButton* mass = window->toolBar()->button("m_massToolbarBtn");
    QVERIFY(mass);
    QTest::mouseClick(mass, Qt::LeftButton);
    QVERIFY(writer->isMassToSingle());
    QVERIFY(writer->isModify());
    writer->slotAddSaveMail();
    QVERIFY(Singleton<IMail>::instance()->isGroupSingleSend(window->mailId()));
    QVERIFY(!writer->isModify());
    // Switched off again: closing asks, and Save stores the plain mail.
    QTest::mouseClick(mass, Qt::LeftButton);
    QVERIFY(!writer->isMassToSingle());
    QVERIFY(writer->isModify());
    const int saved = window->mailId();
    closer->seen.clear();
    closer->answer = press(QMessageBox::Save);
    QVERIFY(window->close());
    closer->answer = nullptr;
    QCOMPARE(closer->seen.size(), 1);
    QVERIFY(!Singleton<IMail>::instance()->isGroupSingleSend(saved));
}

void TestWindow::typedTextSurvivesASenderChange_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("new mail") << int(WriterNew);
    QTest::newRow("reply") << int(WriterReply);
}

void TestWindow::typedTextSurvivesASenderChange()
{
    QFETCH(int, mode);
    static int second = -1;
    if (second < 0)
        second = env->addAccount("other@example.org");
    QVERIFY(second > 0);
    MailWriterWindow* window = nullptr;
    if (mode == WriterNew) {
        window = MailWriterWindow::newWin();
    } else {
        const int id = env->store(inbox, MarrowTest::makeMail("Question", "bob@x.org", "me@example.com",
                                                              QDateTime::currentDateTime(), "what now"));
        window = MailWriterWindow::openWin(id, mode);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MailWriter* writer = window->mailWriter();
    QWebView* view = writer->bodyEdit()->getWebView();
    view->setFocus();
    // Typed at the starting caret, with real key events.
    QTest::keyClicks(view, "Typed answer");
    QTRY_VERIFY(writer->bodyEdit()->getPlainText().contains("Typed answer"));
    writer->setAddresserAccount(second);
    const QString text = writer->bodyEdit()->getPlainText();
    QVERIFY2(text.contains("Typed answer"), qPrintable(text));
    QVERIFY2(text.contains("other@example.org"), qPrintable(text));   // the new sender's signature
    QVERIFY(!text.contains("me@example.com\n") || mode != WriterNew);
    // The answer stands before the signature.
    QVERIFY(text.indexOf("Typed answer") < text.indexOf("other@example.org"));
}

void TestWindow::replyLayoutAndThreading()
{
    QByteArray m;
    m += "From: Alice <alice@x.org>\r\nTo: me@example.com\r\nSubject: Re: Invoice\r\n";
    m += "Message-ID: <orig-2@x.org>\r\nReferences: <orig-1@x.org>\r\nIn-Reply-To: <orig-1@x.org>\r\n";
    m += "Date: " + MarrowTest::rfcDate(QDateTime::currentDateTime()).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Dear customer, pay now</p>\r\n";
    const int id = env->store(inbox, m);
    QVERIFY(id > 0);
    MailWriterWindow* window = MailWriterWindow::openWin(id, WriterReply);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MailWriter* writer = window->mailWriter();
    QCOMPARE(writer->subjectText(), QString("Re: Invoice"));   // no "Re: Re:"
    QWebView* view = writer->bodyEdit()->getWebView();
    view->setFocus();
    QTest::keyClicks(view, "Paid yesterday");
    QTRY_VERIFY(writer->bodyEdit()->getPlainText().contains("Paid yesterday"));
    const QString text = writer->bodyEdit()->getPlainText();
    // Answer, signature, quote header, quoted original; the answer is not glued to the original.
    const int answer = text.indexOf("Paid yesterday");
    const int sign = text.indexOf("me@example.com");
    const int header = text.indexOf("Alice");
    const int original = text.indexOf("Dear customer");
    QVERIFY2(answer >= 0 && sign > answer && header > sign && original > header, qPrintable(text));
    QVERIFY(!text.contains("Paid yesterdayDear"));
    QVERIFY(!text.contains("Dear customer, pay nowPaid"));
    QWebFrame* frame = view->page()->mainFrame();
    QVERIFY(frame->findFirstElement("blockquote").toPlainText().contains("Dear customer"));
    QVERIFY(!frame->findFirstElement("blockquote").toPlainText().contains("Paid yesterday"));

    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    writer->slotSendLetter();
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 1);
    const QString raw = Singleton<IMail>::instance()->message(Singleton<IMailSender>::instance()->outbox().last());
    QVERIFY2(raw.contains("In-Reply-To: <orig-2@x.org>"), qPrintable(raw.left(800)));
    QVERIFY2(raw.contains(QRegularExpression("References: <orig-1@x.org>\\s+<orig-2@x.org>")), qPrintable(raw.left(800)));
    QVERIFY(raw.contains("Subject: Re: Invoice"));
}

void TestWindow::plainTextQuoteKeepsItsLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("reply") << int(WriterReply);
    QTest::newRow("forward") << int(WriterForward);
}

// A plain-text original keeps its lines in the quote: in the composer, in the HTML part and, marked
// with ">", in the text part of what is sent; the quote header names the sender with the address.
void TestWindow::plainTextQuoteKeepsItsLines()
{
    QFETCH(int, mode);
    QByteArray m;
    m += "From: Bob Smith <bob@x.org>\r\nTo: me@example.com\r\nSubject: Numbers\r\n";
    m += "Date: " + MarrowTest::rfcDate(QDateTime::currentDateTime()).toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    m += "First line\r\nsecond line\r\n\r\nThe price is too high.\r\n> Earlier:\r\n> old offer\r\n-- \r\nBob\r\n";
    const int id = env->store(inbox, m);
    QVERIFY(id > 0);
    MailWriterWindow* window = MailWriterWindow::openWin(id, mode);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MailWriter* writer = window->mailWriter();
    writer->toEdit()->setText("carl@x.org");
    const QString shown = writer->bodyEdit()->getPlainText();
    QVERIFY2(shown.contains("First line\nsecond line\n\nThe price is too high.\nEarlier:\nold offer\n-- \nBob"),
             qPrintable(shown));

    writer->slotSendLetter();
    QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));
    const MailParsing::Parsed sent =
        MailParsing::parse(Singleton<IMail>::instance()->message(Singleton<IMailSender>::instance()->outbox().last()).toUtf8());
    QVERIFY(sent.ok);
    QVERIFY2(sent.text.contains("> First line\n> second line\n>\n> The price is too high.\n>> Earlier:\n>> old offer\n> -- \n> Bob"),
             qPrintable(sent.text));
    QVERIFY2(sent.text.contains("Bob Smith <bob@x.org>"), qPrintable(sent.text));
    // The HTML part shows the same lines.
    QWebPage page;
    page.mainFrame()->setHtml(sent.html);
    QVERIFY2(page.mainFrame()->toPlainText().contains("First line\nsecond line\n\nThe price is too high.\nEarlier:"),
             qPrintable(page.mainFrame()->toPlainText()));
}

void TestWindow::untouchedComposerAsksOnClose_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fromDrafts");     // the source mail lies in the drafts folder
    QTest::addColumn<bool>("signature");      // the signature block (it creates a reply's own record)
    QTest::addColumn<bool>("asks");           // closing the untouched composer asks the save question
    QTest::addColumn<int>("draftsAdded");     // what one auto-save adds to the drafts folder
    QTest::addColumn<bool>("withAttachment"); // the source mail carries an attachment
    QTest::newRow("0 new mail") << int(WriterNew) << false << true << false << 0 << false;
    // A reply, forward or mail edited again that nobody touched is made again from its source at any time:
    // closing it asks nothing, and the auto-save adds nothing to Drafts.
    QTest::newRow("1 reply") << int(WriterReply) << false << true << false << 0 << false;
    QTest::newRow("2 reply with attachments") << int(WriterReplyWithAttachments) << false << true << false << 0 << true;
    QTest::newRow("3 reply all") << int(WriterReplyAll) << false << true << false << 0 << false;
    QTest::newRow("4 reply all with attachments") << int(WriterReplyAllWithAttachments) << false << true << false << 0
                                                  << true;
    QTest::newRow("5 forward") << int(WriterForward) << false << true << false << 0 << true;
    // Edited again inside the drafts folder: the composer edits that draft itself.
    QTest::newRow("6 edit again, a draft") << int(WriterEditAgain) << true << true << false << 0 << false;
    // Edited again elsewhere: no record of its own until the first save, so nothing asks; untouched, it
    // is not kept by the auto-save either.
    QTest::newRow("6 edit again, a received mail") << int(WriterEditAgain) << false << true << false << 0 << false;
    QTest::newRow("1 reply without signature") << int(WriterReply) << false << false << false << 0 << false;
    QTest::newRow("7 open draft") << int(WriterOpenDraft) << true << true << false << 0 << false;
}

// Opens the untouched composer of an untouchedComposerAsksOnClose row: a new mail, or the row's mode
// over a freshly stored mail, with or without the signature block.
MailWriterWindow* TestWindow::openUntouchedRow()
{
    QFETCH(int, mode);
    QFETCH(bool, fromDrafts);
    QFETCH(bool, signature);
    QFETCH(bool, withAttachment);
    if (mode == WriterNew)
        return MailWriterWindow::newWin();
    const QByteArray source = withAttachment ? MarrowTest::makeMailWithAttachment("Note", "notes.txt", "fyi")
                                             : MarrowTest::makeMail("Note", "bob@x.org", "me@example.com",
                                                                    QDateTime::currentDateTime(), "fyi");
    const int id = env->store(fromDrafts ? drafts : inbox, source);
    if (id <= 0)
        return nullptr;
    CConfigMgr* config = Singleton<CConfigMgr>::instance();
    config->set(SET_USE_SIGN, signature ? "true" : "false");
    MailWriterWindow* window = MailWriterWindow::openWin(id, mode);
    config->set(SET_USE_SIGN, "true");
    return window;
}

void TestWindow::untouchedComposerAsksOnClose()
{
    QFETCH(bool, asks);
    MailWriterWindow* window = openUntouchedRow();
    QVERIFY(window);
    window->showWin();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    MailWriter* writer = window->mailWriter();
    QCOMPARE(writer->isModify(), asks);
    // Escape where the person may press it (the text, where the composer opens, the subject, To) changes
    // nothing: the text stays as it was and closing asks no more than before.
    const QString text = writer->bodyEdit()->getContent();
    TypedKeys::press(Qt::Key_Escape);
    for (QWidget* field : {static_cast<QWidget*>(writer->bodyEdit()->getWebView()),
                           static_cast<QWidget*>(writer->subjectEdit()), static_cast<QWidget*>(writer->toEdit())}) {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QCOMPARE(writer->bodyEdit()->getContent(), text);
    QCOMPARE(writer->isModify(), asks);
    // Cancel keeps an asking composer open (and the program from quitting); one that does not ask
    // closes at once.
    closer->seen.clear();
    closer->answer = press(QMessageBox::Cancel);
    QCOMPARE(window->close(), !asks);
    QCOMPARE(closer->seen.size(), asks ? 1 : 0);
    QCOMPARE(MailWriterWindow::windows().contains(window), asks);
    if (asks) {
        QVERIFY(closer->seen.first().contains("The email content had changed,would you want to save?"));
        QVERIFY(!MailWriterWindow::closeAllWin());
        // Discard closes it.
        closer->seen.clear();
        closer->answer = press(QMessageBox::Discard);
        QVERIFY(window->close());
        QCOMPARE(closer->seen.size(), 1);
        QVERIFY(!MailWriterWindow::windows().contains(window));
    }
    closer->answer = nullptr;
}

void TestWindow::autoSaveLeavesAnUntouchedComposer()
{
    QFETCH(int, draftsAdded);
    MailWriterWindow* window = openUntouchedRow();
    QVERIFY(window);
    MailWriter* writer = window->mailWriter();
    auto* timer = writer->findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 5 * 60000);
    const int before = IMailFolder::Instance()->mailNumber(drafts);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), before + draftsAdded);
    // Saved or not, the composer is an open draft now and nothing counts as changed until an edit.
    QCOMPARE(window->mode(), int(WriterOpenDraft));
    QCOMPARE(writer->mode(), int(WriterOpenDraft));
    QVERIFY(window->titleBar()->middleTitle().startsWith("at "));
    QVERIFY(!writer->isModify());
    if (draftsAdded)
        QCOMPARE(Singleton<IMail>::instance()->Folder(window->mailId()), drafts);
    closer->seen.clear();
    QVERIFY(window->close());
    QVERIFY(closer->seen.isEmpty());
}

void TestWindow::massToSingleBarAloneIsNoChangeWithoutRecord()
{
    // No mail selected: a forward composer without a record, where only the field flags count.
    MailWriterWindow* window = MailWriterWindow::openWin(-1, WriterForward);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    MailWriter* writer = window->mailWriter();
    QCOMPARE(writer->currentMailId(), -1);
    QVERIFY(!writer->isModify());
    QPushButton* mass = window->toolBar()->button("m_massToolbarBtn");
    QVERIFY(mass);
    QTest::mouseClick(mass, Qt::LeftButton);
    QVERIFY(writer->isMassToSingle());
    typeRecipient(writer->massSingleEdit(), "bob@x.org");
    QVERIFY(!writer->isModify());
    // A subject is a change.
    QTest::keyClicks(writer->subjectEdit(), "Hello");
    QVERIFY(writer->isModify());
}

void TestWindow::refusedSendKeepsTheWindow()
{
    const int gone = env->addAccount("leaving@example.net");
    QVERIFY(gone > 0);
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    writer->setAddresserAccount(gone);
    writer->toEdit()->setText("bob@x.org");
    writer->subjectEdit()->setPlainText("Will it go");
    writer->bodyEdit()->insertHtml("<p>precious words</p>");
    QVERIFY(AccountMgr::Instance()->Delete(gone) >= 0);
    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    const QString titleBefore = window->titleBar()->middleTitle();
    closer->seen.clear();
    closer->answer = press(QMessageBox::Ok);
    writer->slotSendLetter();
    closer->answer = nullptr;
    // Its account is gone, so there are no Drafts to keep it in either: the box says so, and why.
    QVERIFY2(closer->seen.join("\n").contains(
                 "neither sent nor kept in Drafts: the account it is written from no longer exists"),
             qPrintable(closer->seen.join("\n")));
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued);
    // The reason is the box's: the window's title is not overwritten by it.
    QCOMPARE(window->titleBar()->middleTitle(), titleBefore);
    // The window stays with the mail in it, and closing it still asks.
    QVERIFY(MailWriterWindow::windows().contains(window));
    QVERIFY(writer->bodyEdit()->getPlainText().contains("precious words"));
    QVERIFY(writer->isModify());
    // With a sender that exists again, the kept mail goes out.
    writer->setAddresserAccount(account);
    writer->slotSendLetter();
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 1);
    QVERIFY(!MailWriterWindow::windows().contains(window));
}

void TestWindow::failedSaveOnCloseKeepsTheWindow()
{
    const QString file = tempFile("vanishing.txt", "soon gone");
    MailWriterWindow* window = MailWriterWindow::newWin();
    MailWriter* writer = window->mailWriter();
    writer->toEdit()->setText("bob@x.org");
    writer->subjectEdit()->setPlainText("Attachment gone");
    QStringList files{file};
    writer->slotAddAttachmentList(files);
    QVERIFY(QFile::remove(file));
    const int before = IMailFolder::Instance()->mailNumber(drafts);
    closer->seen.clear();
    // "Save" to the save question; the failure box that follows is just closed.
    closer->answer = [](QWidget* modal) {
        bool saveQuestion = false;
        for (QLabel* label : modal->findChildren<QLabel*>())
            saveQuestion = saveQuestion || label->text().contains("would you want to save");
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(saveQuestion ? QMessageBox::Save : QMessageBox::Ok);
    };
    QVERIFY(!window->close());
    closer->answer = nullptr;
    QVERIFY2(closer->seen.join("\n").contains("vanishing.txt"), qPrintable(closer->seen.join("\n")));
    QVERIFY(MailWriterWindow::windows().contains(window));
    QCOMPARE(IMailFolder::Instance()->mailNumber(drafts), before);
    QVERIFY(writer->isModify());
}

// Opened as the program opens a composer (showWin, activateWindow), the text typed at once goes into
// the body, where the answer starts: before the signature and the quote.
// The mail a composer comes from is deleted for good while it is open (its inline part folder goes with
// it): the draft saved afterwards still carries the pictures the composer shows, as parts of its own,
// and so does the draft opened again and saved once more. The composer's own copies go when it closes.
void TestWindow::picturesStayWhenTheSourceGoes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("reply") << int(WriterReply);
    QTest::newRow("reply all") << int(WriterReplyAll);
    QTest::newRow("forward") << int(WriterForward);
    QTest::newRow("draft opened again") << int(WriterOpenDraft);
}

void TestWindow::picturesStayWhenTheSourceGoes()
{
    QFETCH(int, mode);
    const QByteArray first = kPng + "first " + QTest::currentDataTag();
    const QByteArray second = kPng + "second " + QTest::currentDataTag();
    const int source = env->store(mode == WriterOpenDraft ? drafts : inbox, mailWithPictures(first, second));
    QVERIFY(source > 0);
    IMail* mail = Singleton<IMail>::instance();
    MailWriterWindow* window = MailWriterWindow::openWin(source, mode);
    QVERIFY(QFileInfo::exists(mail->inlinePartFolder(source)));
    QVERIFY(MarrowCore::get()->removeMails({source}));
    QTRY_VERIFY(!QFileInfo::exists(mail->inlinePartFolder(source)));

    window->slotSaveDraft();
    const int draft = window->mailId();
    QVERIFY(draft > 0 && draft != source);
    QCOMPARE(mail->Folder(draft), drafts);
    SentPictures::Reading saved = SentPictures::read(MarrowCore::get()->rawMessage(draft));
    QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
    QCOMPARE(saved.named, (QList<QByteArray>{first, second}));
    QCOMPARE(saved.unresolved, 0);
    QVERIFY2(!saved.html.contains("about:blank"), qPrintable(saved.html));

    closer->answer = press(QMessageBox::Discard);
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QDir(ComposerPictures::parentFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    MailWriterWindow* reopened = MailWriterWindow::openWin(draft, WriterOpenDraft);
    reopened->mailWriter()->subjectEdit()->setPlainText("pictures kept");
    reopened->slotSaveDraft();
    QCOMPARE(reopened->mailId(), draft);
    QCOMPARE(mail->Subject(draft), QString("pictures kept"));
    saved = SentPictures::read(MarrowCore::get()->rawMessage(draft));
    QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
    QCOMPARE(saved.named, (QList<QByteArray>{first, second}));
}

// A picture of the composer that cannot be read when its draft is saved is told once, whether the save was the
// person's or the auto-save's; saved again while the same pictures stay missing, it is not told again, and it
// is told again when another one goes missing (or one read again is lost once more). Steps: "save" (by hand)
// or "auto" (the auto-save timer's), after "-N" (picture N lost) or "+N" (picture N back); "!" where the step
// is to be told.
void TestWindow::picturesLeftOutAreToldOnce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("by hand, then the auto-save") << QStringList{"-1 save !", "auto"};
    QTest::newRow("by hand twice") << QStringList{"-1 save !", "save", "auto"};
    QTest::newRow("another picture goes missing") << QStringList{"-1 save !", "auto", "-2 auto !", "save", "auto"};
    QTest::newRow("the auto-save first") << QStringList{"-1 auto !", "auto", "save"};
    QTest::newRow("read again, then lost again") << QStringList{"-1 save !", "+1 auto", "save", "-1 auto !"};
    QTest::newRow("nothing missing") << QStringList{"save", "auto"};
}

void TestWindow::picturesLeftOutAreToldOnce()
{
    QFETCH(QStringList, steps);
    const QByteArray first = kPng + "first told " + QTest::currentDataTag();
    const QByteArray second = kPng + "second told " + QTest::currentDataTag();
    const int source = env->store(inbox, mailWithPictures(first, second));
    QVERIFY(source > 0);
    MailWriterWindow* window = MailWriterWindow::openWin(source, WriterReply);
    MailWriter* writer = window->mailWriter();
    // The composer's own copies of the two pictures, found by their bytes.
    const QList<QByteArray> pictures{first, second};
    QStringList copies{QString(), QString()};
    QDirIterator it(ComposerPictures::parentFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int n = pictures.indexOf(f.readAll());
        if (n >= 0)
            copies[n] = path;
    }
    QVERIFY2(!copies.contains(QString()), qPrintable(copies.join(", ")));

    for (int i = 0; i < steps.size(); ++i) {
        const QStringList words = steps.at(i).split(QLatin1Char(' '));
        for (const QString& w : words) {
            if (!w.startsWith(QLatin1Char('-')) && !w.startsWith(QLatin1Char('+')))
                continue;
            const int n = w.mid(1).toInt() - 1;
            if (w.startsWith(QLatin1Char('-'))) {
                QVERIFY(QFile::remove(copies.at(n)));
            } else {
                QFile f(copies.at(n));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(pictures.at(n)) == pictures.at(n).size());
            }
        }
        writer->subjectEdit()->setPlainText(QStringLiteral("told once, step %1").arg(i));
        g_warnings.clear();
        if (words.contains(QStringLiteral("auto")))
            writer->slotAddSaveMail();
        else
            window->slotSaveDraft();
        QCOMPARE(MarrowCore::get()->mail(window->mailId()).folder, drafts);
        QCOMPARE(Singleton<IMail>::instance()->Subject(window->mailId()), QStringLiteral("told once, step %1").arg(i));
        // The engine tells on this thread, during the save.
        const bool told = words.contains(QStringLiteral("!"));
        QVERIFY2(g_warnings.size() == (told ? 1 : 0),
                 qPrintable(QStringLiteral("step %1: %2").arg(steps.at(i), g_warnings.items().join(" | "))));
        if (told)
            QVERIFY2(g_warnings.first().contains(QStringLiteral("could not be read")), qPrintable(g_warnings.first()));
    }
}

void TestWindow::keysTypedAtOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("new mail") << int(WriterNew);
    QTest::newRow("reply") << int(WriterReply);
    QTest::newRow("forward") << int(WriterForward);
    QTest::newRow("open draft") << int(WriterOpenDraft);
}

void TestWindow::keysTypedAtOnce()
{
    QFETCH(int, mode);
    MailWriterWindow* window = nullptr;
    if (mode == WriterNew) {
        window = MailWriterWindow::newWin();
    } else {
        const int folder = mode == WriterOpenDraft ? drafts : inbox;
        const int id = env->store(folder, MarrowTest::makeMail("Typed", "bob@x.org", "me@example.com",
                                                               QDateTime::currentDateTime(), "the source words"));
        QVERIFY(id > 0);
        window = MailWriterWindow::openWin(id, mode);
    }
    window->showWin();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    TypedKeys::type("Typed at once");
    MailWriter* writer = window->mailWriter();
    QTRY_VERIFY2(writer->bodyEdit()->getPlainText().contains("Typed at once"),
                 qPrintable(QStringLiteral("the focus is on %1").arg(QApplication::focusWidget()
                                                                     ? QApplication::focusWidget()->objectName()
                                                                     : QStringLiteral("nothing"))));
    const QString text = writer->bodyEdit()->getPlainText();
    QVERIFY(writer->subjectText().indexOf("Typed at once") < 0);
    QVERIFY2(text.indexOf("Typed at once") < text.indexOf("the source words") || !text.contains("the source words"),
             qPrintable(text));
    if (mode != WriterOpenDraft)
        QVERIFY2(text.indexOf("Typed at once") < text.indexOf("me@example.com"), qPrintable(text));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"

