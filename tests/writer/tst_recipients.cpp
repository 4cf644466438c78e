// Recipient chips, completion, the contact picker, mass-to-single and the sensitive-word step, in the
// real composer over the real engine on a temporary data root, driven with real input events.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"

#include "gantry/QWebViewEdit.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailSender.h"
#include "pinfold/WSelectContactDialog.h"
#include "tessel/Singleton.h"
#include "writer/AddressBar.h"
#include "writer/AddressLineEdit.h"
#include "writer/AddressListModel.h"
#include "writer/ComposerRules.h"
#include "writer/FileDropLineEdit.h"
#include "writer/InputEncrptyPwdDlg.h"
#include "writer/CustomTextEdit.h"
#include "writer/MailWriter.h"
#include "writer/MailWriterToolBar.h"
#include "writer/MailWriterWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QPushButton>
#include <QWebView>
#include <QtTest>

namespace {
IContactInfo* book()
{
    return IContactInfo::instance();
}

QStringList keys(const QStringList& entries)
{
    QStringList out;
    for (const QString& e : entries)
        out << Composer::addressKey(e);
    return out;
}
}

class TestRecipients : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    ModalCloser* closer = nullptr;
    int account = -1;
    int inbox = -1;
    MailWriterWindow* window = nullptr;

    MailWriter* shownComposer()
    {
        window = MailWriterWindow::newWin();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->activateWindow();
        return window->mailWriter();
    }

    // A click into the free area of a bar opens a chip editor, which takes the focus.
    AddressLineEdit* openEditor(AddressBar* bar)
    {
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(bar->viewport()->width() - 4, 6));
        return qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
    }

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void typedAndPastedTextBecomesChips_data();
    void typedAndPastedTextBecomesChips();
    void chipsAreOnePerAddressKey();
    void addressListFormatsRoundTrip();
    void chipsDroppedOnAnotherBarMove();
    void ctrlReturnCommitsTheChipBeingTyped();
    void completionRanksTheAddressBook();
    void completedGroupExpandsOnce();
    void contactPickerFillsTheBars();
    void massToSingleSendsOneCopyEach();
    void sensitiveWordsAreMasked();
    void subjectFieldIsOneLineAndTakesFiles();
    void tabWalksBarsSubjectAndBody();
    void pressAndMoveSelectsChipsBackwards();
    void leavingABarDropsItsSelectionButItsMenuDoesNot();
    void ccCaptionLeadsIntoItsBar();
    void massToSingleRowTexts();
    void passwordDialogTakesLettersAndDigits();
    void fileDropLineEditAttachesFiles();
};

void TestRecipients::initTestCase()
{
    env.reset(new MarrowTest::Env);
    QVERIFY(env->started);
    account = env->addAccount("me@example.com");
    QVERIFY(account > 0);
    inbox = IMailFolder::Instance()->inboxID(account);
    closer = new ModalCloser;
    Singleton<CConfigMgr>::instance()->set(QString("NoRemindAgain"), "true");
}

void TestRecipients::cleanup()
{
    closer->answer = [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QMessageBox::Discard);
    };
    MailWriterWindow::closeAllWin();
    closer->answer = nullptr;
    closer->seen.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = nullptr;
}

void TestRecipients::cleanupTestCase()
{
    delete closer;
    env.reset();
}

void TestRecipients::typedAndPastedTextBecomesChips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QList<bool>>("valid");
    QTest::newRow("names and semicolons") << "Ann <ann@x.org>; bob@x.org" << QStringList{"Ann <ann@x.org>", "bob@x.org"}
                                          << QList<bool>{true, true};
    QTest::newRow("quoted name with comma") << "\"Doe, John\" <j@d.org>, k@d.org"
                                            << QStringList{"\"Doe, John\" <j@d.org>", "k@d.org"} << QList<bool>{true, true};
    QTest::newRow("plus tag") << "ann+shop@x.org" << QStringList{"ann+shop@x.org"} << QList<bool>{true};
    QTest::newRow("internationalised domain") << QString::fromUtf8("jo@bücher.de")
                                              << QStringList{QString::fromUtf8("jo@bücher.de")} << QList<bool>{true};
    QTest::newRow("invalid kept and marked") << "nobody; carl@x.org; bad@" << QStringList{"nobody", "carl@x.org", "bad@"}
                                             << QList<bool>{false, true, false};
    QTest::newRow("empty entries dropped") << "a@b.com;; ;\nc@d.org" << QStringList{"a@b.com", "c@d.org"}
                                           << QList<bool>{true, true};
}

void TestRecipients::typedAndPastedTextBecomesChips()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chips);
    QFETCH(QList<bool>, valid);
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    // Pasted with Ctrl+V into the chip editor.
    QApplication::clipboard()->setText(text);
    AddressLineEdit* editor = openEditor(writer->toEdit());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    writer->toEdit()->commitEditing();
    QCOMPARE(writer->toEdit()->entries(), chips);
    QList<bool> shownValid;
    for (const QString& chip : writer->toEdit()->entries())
        shownValid << Composer::isValidAddress(Composer::addressToCheck(chip));
    QCOMPARE(shownValid, valid);

    // Typed into the Cc bar, each entry finished with ";" (a blank finishes a chip too, so the entries
    // with names are pasted only).
    QStringList typed;
    for (const QString& entry : chips) {
        if (entry.contains(' ') || entry.toLatin1() != entry.toUtf8())
            continue;
        typed << entry;
        AddressLineEdit* typing = openEditor(writer->ccEdit());
        QVERIFY(typing);
        QTest::keyClicks(typing, entry);
        QTest::keyClick(typing, Qt::Key_Semicolon);
    }
    writer->ccEdit()->commitEditing();
    QCOMPARE(writer->ccEdit()->entries(), typed);
}

void TestRecipients::chipsAreOnePerAddressKey()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    AddressBar* to = writer->toEdit();
    for (const QString& entry : {QString("bob@x.org"), QString("ann@x.org"), QString("Bob <bob@X.ORG>")}) {
        AddressLineEdit* editor = openEditor(to);
        QVERIFY(editor);
        QTest::keyClicks(editor, entry);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    to->commitEditing();
    // The same address (its domain in any case) stands once, as typed last.
    QCOMPARE(to->entries(), (QStringList{"ann@x.org", "Bob <bob@X.ORG>"}));
    // A name without "@" finished with Return gets the sender's domain; with ";" it stays as typed.
    AddressLineEdit* editor = openEditor(to);
    QTest::keyClicks(editor, "carl");
    QTest::keyClick(editor, Qt::Key_Return);
    editor = openEditor(to);
    QTest::keyClicks(editor, "dora");
    QTest::keyClick(editor, Qt::Key_Semicolon);
    to->commitEditing();
    QCOMPARE(to->entries().mid(2), (QStringList{"carl@example.com", "dora"}));
    // Group members arriving as a list replace their earlier chips; "joann" is not "ann".
    QStringList members{"Ann <ann@x.org>", "joann@x.org", ""};
    to->addAddressees(members);
    QCOMPARE(to->entries(), (QStringList{"Bob <bob@X.ORG>", "carl@example.com", "dora", "Ann <ann@x.org>", "joann@x.org"}));
    // Pasting an address already there (in another letter case) leaves it once, at the end.
    QApplication::clipboard()->setText("BOB@x.org; eve@x.org");
    to->slotPaste();
    QCOMPARE(keys(to->entries()).filter("bob@x.org", Qt::CaseInsensitive).size(), 1);
    QCOMPARE(to->entries().mid(to->entries().size() - 2), (QStringList{"BOB@x.org", "eve@x.org"}));
    // Removing the selected chips removes exactly those.
    to->clearSelection();
    to->item(0)->setSelected(true);
    to->item(2)->setSelected(true);
    const QString first = to->item(0)->text();
    const QString third = to->item(2)->text();
    const int before = to->count();
    to->slotDelete();
    QCOMPARE(to->count(), before - 2);
    QVERIFY(!to->entries().contains(first) && !to->entries().contains(third));
}

void TestRecipients::addressListFormatsRoundTrip()
{
    const QStringList entries{"Ann <ann@x.org>", QString::fromUtf8("Jörg <j@x.de>"), "", "bob@x.org"};
    const QByteArray data = Composer::encodeAddressList(entries);
    // Each value: its length in bytes, big-endian, then UTF-16 big-endian text; no count in front.
    QCOMPARE(data.left(4), QByteArray::fromHex("0000001e"));
    QCOMPARE(data.mid(4, 2), QByteArray("\0A", 2));
    QCOMPARE(Composer::decodeAddressList(data), entries);
    // A truncated last value ends the reading with an empty entry.
    QCOMPARE(Composer::decodeAddressList(data.left(data.size() - 3)).last(), QString());
    QVERIFY(Composer::decodeAddressList(QByteArray()).isEmpty());

    // The reader's header block copies recipients in "application/x-addressList": the bar pastes them.
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->toEdit()->setText("ann@x.org");
    auto* mime = new QMimeData;
    mime->setData("application/x-addressList", data);
    mime->setText("ignored@x.org");
    QApplication::clipboard()->setMimeData(mime);
    writer->toEdit()->slotPaste();
    // The pasted "Ann" replaces the chip of her address; the empty value is skipped.
    QCOMPARE(writer->toEdit()->entries(), (QStringList{"Ann <ann@x.org>", QString::fromUtf8("Jörg <j@x.de>"), "bob@x.org"}));
    // The bar's own copy puts plain text on the clipboard.
    writer->toEdit()->selectAll();
    writer->toEdit()->slotCopy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("Ann <ann@x.org>;Jörg <j@x.de>;bob@x.org;"));
}

void TestRecipients::chipsDroppedOnAnotherBarMove()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->ccEdit()->setText("carl@x.org; dan@x.org");
    writer->toEdit()->setText("ann@x.org; carl@x.org");
    QMimeData data;
    data.setData("application/x-emailList", Composer::encodeAddressList({"ann@x.org"}));
    // Dropped on the chip "dan@x.org" of Cc: it stands before it.
    const QRect target = writer->ccEdit()->visualItemRect(writer->ccEdit()->item(1));
    QDragEnterEvent enter(target.center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->ccEdit()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(target.center()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->ccEdit()->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(writer->ccEdit()->entries(), (QStringList{"carl@x.org", "ann@x.org", "dan@x.org"}));
    // Dropped on the free area: to the end, the earlier chip of the same address gone.
    QMimeData again;
    again.setData("application/x-emailList", Composer::encodeAddressList({"carl@x.org"}));
    const QPoint end(writer->ccEdit()->viewport()->width() - 3, 3);
    QDragEnterEvent enterAgain(end, Qt::MoveAction, &again, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->ccEdit()->viewport(), &enterAgain);
    QDropEvent free(QPointF(end), Qt::MoveAction, &again, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(writer->ccEdit()->viewport(), &free);
    QCOMPARE(writer->ccEdit()->entries(), (QStringList{"ann@x.org", "dan@x.org", "carl@x.org"}));
}

void TestRecipients::ctrlReturnCommitsTheChipBeingTyped()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    QTest::keyClicks(writer->subjectEdit(), "Quick one");
    AddressLineEdit* editor = openEditor(writer->toEdit());
    QVERIFY(editor);
    QTest::keyClicks(editor, "ann+list@x.org");
    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    // Ctrl+Return sends at once ("NoRemindAgain"), with the chip still being typed as a recipient.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY2(closer->seen.isEmpty(), qPrintable(closer->seen.join("\n")));
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 1);
    const int id = Singleton<IMailSender>::instance()->outbox().last();
    QCOMPARE(Singleton<IMail>::instance()->Recipients(id).join(","), QString("ann+list@x.org"));
}

void TestRecipients::completionRanksTheAddressBook()
{
    QVERIFY(book()->addContact("Anna Book", "anna@book.org") > 0);
    // Addresses the engine collects from mail: the most used rank first.
    for (int i = 0; i < 3; ++i)
        QVERIFY(env->store(inbox, MarrowTest::makeMail(QString("often %1").arg(i), "Anne Often <anne@often.org>",
                                                       "me@example.com", QDateTime::currentDateTime(), "x")) > 0);
    QVERIFY(env->store(inbox, MarrowTest::makeMail("once", "annie@once.org", "me@example.com",
                                                   QDateTime::currentDateTime(), "x")) > 0);
    book()->collectNow();

    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    AddressLineEdit* editor = openEditor(writer->toEdit());
    QVERIFY(editor);
    QTest::keyClicks(editor, "ann");
    // One search, after the pause.
    QVERIFY(!editor->popup()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(editor->popup()->isVisible(), 2000);
    QStringList rows;
    for (int r = 0; r < editor->model()->rowCount(); ++r)
        rows << editor->model()->data(editor->model()->index(r), Qt::DisplayRole).toString();
    QVERIFY2(rows.size() >= 3, qPrintable(rows.join("|")));
    QCOMPARE(rows.at(0), QString("Anne Often<anne@often.org>"));
    QVERIFY(rows.indexOf("annie@once.org") > 0);
    QVERIFY(rows.indexOf("Anna Book<anna@book.org>") > 0);
    // Down moves to the next row; Return completes it into a chip.
    QTest::keyClick(editor, Qt::Key_Down);
    const QString second = rows.at(1);
    QTest::keyClick(editor, Qt::Key_Return);
    writer->toEdit()->commitEditing();
    QCOMPARE(writer->toEdit()->entries().size(), 1);
    QCOMPARE(Composer::addressKey(writer->toEdit()->entries().first()), Composer::addressKey(second));
    // Clearing the text hides the popup at once.
    editor = openEditor(writer->toEdit());
    QTest::keyClicks(editor, "an");
    QTRY_VERIFY_WITH_TIMEOUT(editor->popup()->isVisible(), 2000);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QVERIFY(!editor->popup()->isVisible());
}

void TestRecipients::completedGroupExpandsOnce()
{
    const int x = book()->addContact("Xavier", "xavier@team.org");
    const int y = book()->addContact("", "yolanda@team.org");
    const int crew = book()->addGroup("Zcrew");
    const int core = book()->addGroup("Zcore");
    QVERIFY(x > 0 && y > 0 && crew > 0 && core > 0);
    QVERIFY(book()->setGroupMembers(core, {y}));
    QVERIFY(book()->setGroupMembers(crew, {x, core}));
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->toEdit()->setText("Xavier <xavier@team.org>");
    AddressLineEdit* editor = openEditor(writer->toEdit());
    QVERIFY(editor);
    QTest::keyClicks(editor, "Zcrew");
    QTRY_VERIFY_WITH_TIMEOUT(editor->popup()->isVisible(), 2000);
    QTest::keyClick(editor, Qt::Key_Return);
    writer->toEdit()->commitEditing();
    // The members, each once; a member without a name gets the name part of its display form.
    QCOMPARE(keys(writer->toEdit()->entries()), (QStringList{"xavier@team.org", "yolanda@team.org"}));
    QVERIFY(!writer->toEdit()->entries().join(",").contains("Zcrew"));
}

void TestRecipients::contactPickerFillsTheBars()
{
    const int pam = book()->addContact("Pam", "pam@pick.org");
    const int quin = book()->addContact("Quin", "quin@pick.org");
    QVERIFY(pam > 0 && quin > 0);
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->toEdit()->setText("typed@x.org");
    closer->answer = [](QWidget* modal) {
        auto* picker = qobject_cast<WSelectContactDialog*>(modal);
        if (!picker)
            return;
        // What the composer held is listed; the user picks Pam for To and Quin for Bcc.
        QCOMPARE(picker->fieldList(WSelectContactDialog::ToField)->count(), 1);
        QTest::keyClicks(picker->searchEdit(), "pick.org");
        QListWidget* list = picker->contactList();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().contains("pam@pick.org")) {
                list->setCurrentRow(i);
                QTest::mouseClick(picker->addButton(WSelectContactDialog::ToField), Qt::LeftButton);
            }
        }
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().contains("quin@pick.org")) {
                list->setCurrentRow(i);
                QTest::mouseClick(picker->addButton(WSelectContactDialog::BccField), Qt::LeftButton);
            }
        }
        picker->done(QMessageBox::Ok);
    };
    QTest::mouseClick(window->toolBar()->button("m_contactsToolbarBtn"), Qt::LeftButton);
    closer->answer = nullptr;
    QCOMPARE(writer->toEdit()->entries(), (QStringList{"typed@x.org", "Pam <pam@pick.org>"}));
    QCOMPARE(writer->bccEdit()->entries(), QStringList{"Quin <quin@pick.org>"});
    QVERIFY(writer->bccEdit()->isVisible());
    QVERIFY(window->toolBar()->button("m_addBCCToolbarBtn")->isChecked());
}

void TestRecipients::massToSingleSendsOneCopyEach()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->toEdit()->setText("ann@x.org; bob@x.org");
    writer->ccEdit()->setText("Bob <bob@x.org>; carl@x.org");
    QPushButton* mass = window->toolBar()->button("m_massToolbarBtn");
    QTest::mouseClick(mass, Qt::LeftButton);
    QVERIFY(writer->isMassToSingle());
    QVERIFY(!window->toolBar()->button("m_addBCCToolbarBtn")->isEnabled());
    QVERIFY(!writer->toEdit()->isVisible() && writer->massSingleEdit()->isVisible());
    QCOMPARE(writer->massSingleEdit()->entries(), (QStringList{"ann@x.org", "bob@x.org", "carl@x.org"}));
    // Switched off and on again: To gets what was added in the mode; Cc keeps its entries.
    AddressLineEdit* editor = openEditor(writer->massSingleEdit());
    QVERIFY(editor);
    QTest::keyClicks(editor, "dora@x.org");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(mass, Qt::LeftButton);
    QVERIFY(!writer->isMassToSingle());
    QCOMPARE(writer->toEdit()->entries(), (QStringList{"ann@x.org", "bob@x.org", "dora@x.org"}));
    QCOMPARE(writer->ccEdit()->entries(), (QStringList{"Bob <bob@x.org>", "carl@x.org"}));
    QTest::mouseClick(mass, Qt::LeftButton);
    QTest::keyClicks(writer->subjectEdit(), "For each");
    const int queued = Singleton<IMailSender>::instance()->outbox().size();
    writer->slotSendLetter();
    QCOMPARE(Singleton<IMailSender>::instance()->outbox().size(), queued + 1);
    const int id = Singleton<IMailSender>::instance()->outbox().last();
    QVERIFY(Singleton<IMail>::instance()->isGroupSingleSend(id));
    QCOMPARE(keys(Singleton<IMail>::instance()->Recipients(id)),
             (QStringList{"ann@x.org", "bob@x.org", "dora@x.org", "carl@x.org"}));
    QVERIFY(Singleton<IMail>::instance()->CCRecipients(id).isEmpty());
}

void TestRecipients::sensitiveWordsAreMasked()
{
    Singleton<CConfigMgr>::instance()->set(QString("sensitiveWords"), "secret\ninternal");
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->bodyEdit()->setHtml("<p>the secret plan</p>");
    writer->subjectEdit()->setPlainText("Internal memo");
    const QString path = env->dir.path() + "/secret-list.txt";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString other = env->dir.path() + "/notes.txt";
    QFile g(other);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write("y");
    g.close();
    QStringList files{path, other};
    writer->slotAddAttachmentList(files);
    QString password;
    bool subjectMarked = false;
    closer->answer = [&subjectMarked, writer](QWidget* modal) {
        // While the question is up, the word is marked in the subject as the user spelled it.
        QTextCursor c(writer->subjectEdit()->document());
        c.setPosition(3);
        subjectMarked = c.charFormat().background().color() == QColor(Qt::yellow);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QMessageBox::Ok);   // "Delete the classified information"
    };
    QVERIFY(!writer->checkSensitiveWords(writer->subjectText(), writer->attachmentPaths().join(" "), password));
    closer->answer = nullptr;
    QVERIFY(closer->seen.join("\n").contains("The message contains sensitive information"));
    QVERIFY(subjectMarked);
    QVERIFY(writer->bodyEdit()->getPlainText().contains("the ** plan"));
    QCOMPARE(writer->subjectText(), QString("** memo"));
    QCOMPARE(writer->attachmentPaths(), QStringList{other});
    // Nothing left to find: the step lets the mail go without a question.
    closer->seen.clear();
    QVERIFY(writer->checkSensitiveWords(writer->subjectText(), writer->attachmentPaths().join(" "), password));
    QVERIFY(closer->seen.isEmpty());
    Singleton<CConfigMgr>::instance()->set(QString("sensitiveWords"), "");
}

void TestRecipients::subjectFieldIsOneLineAndTakesFiles()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    CustomTextEdit* subject = writer->subjectEdit();
    QCOMPARE(subject->objectName(), QString("m_subjectEdit"));
    QCOMPARE(subject->height(), 26);
    QCOMPARE(subject->maxLength(), 100);
    // A subject set from a folded header stays one line.
    writer->setSubjectText("Re: a folded\r\n subject");
    QCOMPARE(writer->subjectText(), QString("Re: a folded  subject"));
    QCOMPARE(subject->document()->blockCount(), 1);
    // Return does not break it; pasted lines keep the first.
    subject->setFocus();
    subject->moveCursor(QTextCursor::End);
    QTest::keyClick(subject, Qt::Key_Return);
    QApplication::clipboard()->setText(" more\nnot this");
    QTest::keyClick(subject, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(writer->subjectText(), QString("Re: a folded  subject more"));
    // Files pasted into the subject become attachments.
    const QString path = env->dir.path() + "/pasted.txt";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("p");
    f.close();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(subject, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(writer->attachmentPaths(), QStringList{path});
    QCOMPARE(writer->subjectText(), QString("Re: a folded  subject more"));
    // Tab leaves the field without a tab character.
    QTest::keyClick(subject, Qt::Key_Tab);
    QVERIFY(!writer->subjectText().contains('\t'));
    QTRY_VERIFY(writer->bodyEdit()->getWebView()->hasFocus());
}

namespace {
// Tab as the keyboard delivers it: the press to the widget with the focus, the release to the one that
// has it afterwards.
void pressTab(QWidget* widget)
{
    QTest::keyPress(widget, Qt::Key_Tab);
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : widget, Qt::Key_Tab);
}
}

void TestRecipients::tabWalksBarsSubjectAndBody()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    AddressLineEdit* editor = openEditor(writer->toEdit());
    QVERIFY(editor);
    QTest::keyClicks(editor, "ann@x.org");
    // To -> Cc (a new entry, the typed chip kept).
    pressTab(editor);
    QCOMPARE(writer->toEdit()->entries(), QStringList{"ann@x.org"});
    auto* ccEditor = qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
    QVERIFY(ccEditor);
    QVERIFY(writer->ccEdit()->isAncestorOf(ccEditor));
    QTest::keyClicks(ccEditor, "bob@x.org");
    // Cc -> the subject while Bcc is hidden, then on into the text of the mail.
    pressTab(ccEditor);
    QCOMPARE(writer->ccEdit()->entries(), QStringList{"bob@x.org"});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(writer->subjectEdit()));
    pressTab(writer->subjectEdit());
    QTRY_VERIFY(writer->bodyEdit()->getWebView()->hasFocus());
    // With Bcc shown, Cc leads to it.
    writer->slotBCCBtnClicked(true);
    AddressLineEdit* again = openEditor(writer->ccEdit());
    QVERIFY(again);
    pressTab(again);
    auto* bccEditor = qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
    QVERIFY(bccEditor);
    QVERIFY(writer->bccEdit()->isAncestorOf(bccEditor));
    QCOMPARE(writer->ccEdit()->entries(), QStringList{"bob@x.org"});
}

namespace {
QSet<int> selectedRows(const QListWidget* bar)
{
    QSet<int> rows;
    for (QListWidgetItem* item : bar->selectedItems())
        rows.insert(bar->row(item));
    return rows;
}

// The pointer moved with the left button held, onto the middle of a chip.
void dragOver(AddressBar* bar, int row)
{
    const QPoint at = bar->visualItemRect(bar->item(row)).center();
    QMouseEvent move(QEvent::MouseMove, at, bar->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar->viewport(), &move);
}
}

void TestRecipients::pressAndMoveSelectsChipsBackwards()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    AddressBar* to = writer->toEdit();
    to->appendAddresses({"ann@x.org", "bob@x.org", "carl@x.org"});
    QCOMPARE(to->count(), 3);
    // A press on the free area opens the editing slot; moving left over the chips selects them.
    const QPoint free(to->viewport()->width() - 4, 6);
    QVERIFY(!to->itemAt(free));
    QTest::mousePress(to->viewport(), Qt::LeftButton, Qt::NoModifier, free);
    QCOMPARE(to->count(), 4);
    dragOver(to, 2);
    QCOMPARE(selectedRows(to), (QSet<int>{2}));
    dragOver(to, 1);
    dragOver(to, 0);
    QCOMPARE(selectedRows(to), (QSet<int>{0, 1, 2}));
    // Back to the right: the chips before the pointer leave the selection.
    dragOver(to, 1);
    QCOMPARE(selectedRows(to), (QSet<int>{1, 2}));
    QTest::mouseRelease(to->viewport(), Qt::LeftButton, Qt::NoModifier, to->visualItemRect(to->item(1)).center());
    QCOMPARE(selectedRows(to), (QSet<int>{1, 2}));
    // Released, a move selects nothing more.
    dragOver(to, 0);
    QCOMPARE(selectedRows(to), (QSet<int>{1, 2}));
    QCOMPARE(to->entries(), (QStringList{"ann@x.org", "bob@x.org", "carl@x.org"}));
}

void TestRecipients::leavingABarDropsItsSelectionButItsMenuDoesNot()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    AddressBar* cc = writer->ccEdit();
    cc->appendAddresses({"ann@x.org", "bob@x.org"});
    QTest::mouseClick(cc->viewport(), Qt::LeftButton, Qt::NoModifier, cc->visualItemRect(cc->item(0)).center());
    QTest::mouseClick(cc->viewport(), Qt::LeftButton, Qt::ControlModifier, cc->visualItemRect(cc->item(1)).center());
    QTRY_VERIFY(cc->hasFocus());
    QCOMPARE(selectedRows(cc), (QSet<int>{0, 1}));
    // The bar's own menu acts on the selection: opening it keeps it.
    bool menuSeen = false;
    QTimer::singleShot(200, [&menuSeen] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menuSeen = true;
            menu->close();
        }
    });
    const QPoint chip = cc->visualItemRect(cc->item(1)).center();
    QContextMenuEvent context(QContextMenuEvent::Mouse, chip, cc->viewport()->mapToGlobal(chip));
    QApplication::sendEvent(cc->viewport(), &context);
    QVERIFY(menuSeen);
    QCOMPARE(selectedRows(cc), (QSet<int>{0, 1}));
    // A click elsewhere takes the focus away: the selection goes.
    QTest::mouseClick(writer->subjectEdit()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(!cc->hasFocus());
    QCOMPARE(selectedRows(cc), QSet<int>());
    QCOMPARE(cc->count(), 2);
}

void TestRecipients::ccCaptionLeadsIntoItsBar()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    writer->slotBCCBtnClicked(true);
    for (const char* name : {"m_carbonCopyBtn", "m_blindCarbonCopyBtn"}) {
        auto* caption = writer->findChild<QPushButton*>(name);
        QVERIFY(caption);
        AddressBar* bar = caption->objectName() == QLatin1String("m_carbonCopyBtn") ? writer->ccEdit() : writer->bccEdit();
        const int before = bar->count();
        caption->setFocus(Qt::TabFocusReason);
        auto* editor = qobject_cast<AddressLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, name);
        QVERIFY(bar->isAncestorOf(editor));
        QCOMPARE(bar->count(), before + 1);   // a new entry
        QTest::keyClicks(editor, "dora@x.org");
        bar->commitEditing();
        QVERIFY(bar->entries().contains("dora@x.org"));
    }
    // Reached backwards (Shift+Tab from its bar) the caption keeps the focus: else the bar would never
    // let the focus go back.
    auto* ccCaption = writer->findChild<QPushButton*>("m_carbonCopyBtn");
    const int before = writer->ccEdit()->count();
    ccCaption->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ccCaption));
    QCOMPARE(writer->ccEdit()->count(), before);
}

void TestRecipients::massToSingleRowTexts()
{
    MailWriter* writer = shownComposer();
    QVERIFY(writer);
    auto* caption = writer->findChild<QPushButton*>("m_massSingleBtn");
    auto* note = writer->findChild<QLabel*>("m_massSingleLabel");
    QVERIFY(caption && note);
    QCOMPARE(caption->text(), QString("Mass to single"));
    QCOMPARE(note->text(), QString("Each recipient see only their E-mail address"));
}

void TestRecipients::passwordDialogTakesLettersAndDigits()
{
    InputEncrptyPwdDlg dialog;
    dialog.show();
    QPushButton* ok = dialog.findChild<QPushButton*>("okBtn");
    QVERIFY(ok && !ok->isEnabled());
    QTest::keyClicks(dialog.passwordEdit(), "ab c1-2");
    QKeyEvent umlaut(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ö"));
    QApplication::sendEvent(dialog.passwordEdit(), &umlaut);
    QCOMPARE(dialog.password(), QString("abc12"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dialog.visibleButton(), Qt::LeftButton);
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Normal);
    dialog.passwordEdit()->clear();
    QVERIFY(!ok->isEnabled());
}

void TestRecipients::fileDropLineEditAttachesFiles()
{
    FileDropLineEdit edit;
    edit.show();
    QStringList got;
    int emitted = 0;
    connect(&edit, &FileDropLineEdit::sigAddAttachmentList, this, [&](QStringList& files) {
        got = files;
        ++emitted;
    });
    // Ctrl+V with copied files: their paths, the text unchanged.
    edit.setText("kept");
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/b.txt")});
    QApplication::clipboard()->setMimeData(files);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(got, (QStringList{"/tmp/a.txt", "", "/tmp/b.txt"}));
    QCOMPARE(edit.text(), QString("kept"));
    // A list that declares URLs but holds none does nothing at all.
    auto* empty = new QMimeData;
    empty->setData("text/uri-list", QByteArray());
    QApplication::clipboard()->setMimeData(empty);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(emitted, 1);
    QCOMPARE(edit.text(), QString("kept"));
    // Ctrl+V with text pastes the text.
    QApplication::clipboard()->setText("+more");
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), QString("kept+more"));
    // Plain text dragged onto it is refused; dropped files attach.
    QMimeData text;
    text.setText("words");
    QDragEnterEvent enterText(QPoint(3, 3), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enterText);
    QVERIFY(!enterText.isAccepted());
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile("/tmp/c.txt")});
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    QCOMPARE(got, QStringList{"/tmp/c.txt"});
    QCOMPARE(edit.text(), QString("kept+more"));
}

QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
