// The folder tree over a real engine store: start folder, engine current folder and action states
// on selection, fallback after a deletion, the folder operations behind the shared actions with
// their messages, menus per type, drops of mail ids, and the view following the engine.
#include "FolderTestEnv.h"
#include "../shared/TypedKeys.h"

#include "folders/FileDialog.h"
#include "folders/FolderDrop.h"
#include "folders/LeftNavigation.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderModel.h"
#include "folders/MailFolderView.h"
#include "gantry/Action.h"
#include "gantry/PageNavigation.h"
#include "gantry/UiHelpers.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace FolderTest;

// Stands for the mail list's view: drops count as ours only when they start in a view of this class.
class MailListView : public QWidget {
    Q_OBJECT
};

// One Env serves the whole run; the folder and account ids below are filled in by initTestCase and
// stay -1 until then.
class TestTree : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    int account = -1, imapAccount = -1, inbox = -1, drafts = -1, deleted = -1, junk = -1, otherInbox = -1;
    int archiveRoot = -1, archiveSub = -1;
    // Both engine interfaces are process-wide singletons, so each test sees folders and mail left
    // by the tests before it.
    IMailList* list() { return Singleton<IMailList>::instance(); }
    IMailFolder* mf() { return IMailFolder::Instance(); }
    // Writes the configuration key the tree reads when it picks its start folder; init writes an
    // empty value so no test inherits a saved folder.
    static void setSaved(const QString& value)
    {
        Singleton<CConfigMgr>::instance()->set(QStringLiteral("MailFolder_CURRENTINDEX"), value);
    }
    // The first folder of a type, depth-first from the root.
    int findType(int type)
    {
        // pending is used as a queue: children go to the back and folders are taken from the
        // front, so they are visited level by level from root id 1, which is itself never
        // returned.
        QList<int> pending{1};
        while (!pending.isEmpty()) {
            const int f = pending.takeFirst();
            if (f != 1 && mf()->GetType(f) == type)
                return f;
            for (int row = 0; row < mf()->ChildNumber(f); ++row)
                pending << mf()->ChildAt(f, row);
        }
        // With no folder of that type the result is -1, and select on it would fail its check.
        return -1;
    }
    // Role 256 is Qt::UserRole, which holds the folder id of a row.
    static int currentId(const MailFolder& tree) { return tree.currentIndex().data(256).toInt(); }
    // Besides selecting, this checks that the engine's current folder follows the view's
    // selection.
    void select(MailFolder& tree, int id)
    {
        tree.setCurrentIndex(MailFolderModel::folderIndex(id));
        QCOMPARE(list()->currentMailFolder(), id);
    }

private slots:
    void initTestCase()
    {
        // Every later step depends on the store having started, so a failed start stops the case
        // here.
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        imapAccount = env->addAccount(QStringLiteral("imap@example.org"), true);
        QVERIFY(account > 0 && imapAccount > 0);
        inbox = Env::folder(account, 3);
        drafts = Env::folder(account, 4);
        deleted = Env::folder(account, 6);
        junk = Env::folder(account, 7);
        otherInbox = Env::folder(imapAccount, 3);
        // The archive gets a child so that menus can be compared between an archive root and a
        // folder beneath it.
        archiveRoot = Env::add(account, QStringLiteral("Archive"), 12);
        archiveSub = Env::add(archiveRoot, QStringLiteral("Old"), 12);
        QVERIFY(archiveSub > 0);
    }
    void cleanupTestCase() { env.reset(); }
    void init()
    {
        // An empty key list ends any search mode left by a test, as drops() relies on when it
        // leaves its search.
        list()->search(KeyList());
        setSaved(QString());
    }

    void startFolderWithoutSavedKey()
    {
        MailFolder tree;
        // Nothing is selected before the main window is shown, not even by a reset.
        QVERIFY(tree.isRestoreBlocked());
        tree.resetModel();
        QVERIFY(!tree.currentIndex().isValid());
        tree.initAfterShown();
        // With no saved key, the start folder is the first child of the first account.
        const QModelIndex first = tree.model()->index(0, 0, MailFolderModel::folderIndex(account));
        QCOMPARE(tree.currentIndex(), first);
        QCOMPARE(list()->currentMailFolder(), first.data(256).toInt());
        QVERIFY(tree.isRestoreBlocked());
    }

    void startFolderFromSavedKey_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("useSaved");
        QTest::newRow("existing folder") << "junk" << true;
        QTest::newRow("folder of the second account") << "other" << true;
        QTest::newRow("folder that is gone") << "999999" << false;
        QTest::newRow("not a number") << "junk-folder" << false;
        QTest::newRow("empty") << "" << false;
    }
    void startFolderFromSavedKey()
    {
        QFETCH(QString, saved);
        QFETCH(bool, useSaved);
        // Folder ids exist only at run time, so the tags "junk" and "other" are mapped to them,
        // and every other tag is written as is; for example "999999" names no folder and
        // "junk-folder" is not a number, so both fall back to the first child.
        const int wanted = saved == QLatin1String("junk") ? junk : saved == QLatin1String("other") ? otherInbox : -1;
        setSaved(wanted != -1 ? QString::number(wanted) : saved);
        MailFolder tree;
        tree.initAfterShown();
        const int firstChild =
            tree.model()->index(0, 0, MailFolderModel::folderIndex(account)).data(256).toInt();
        QCOMPARE(currentId(tree), useSaved ? wanted : firstChild);
        QCOMPARE(list()->currentMailFolder(), currentId(tree));
    }

    void selectionSetsActionStates_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QList<int>>("off");
        QTest::addColumn<QString>("spamText");
        QTest::addColumn<bool>("fileMail");
        // The lists hold action ids that selection must enable or disable; spamText is the label
        // the spam action gets, "Non Spam" inside the junk folder and "Spam" elsewhere.
        QTest::newRow("junk") << "junk" << QList<int>{3, 5, 10, 16, 18, 19} << QList<int>{13, 14, 15, 17, 48, 49, 20}
                              << "     Non Spam" << false;
        QTest::newRow("deleted") << "deleted" << QList<int>{5, 16, 18, 19, 49} << QList<int>{3, 13, 14, 15, 48}
                                 << "     Spam" << false;
        QTest::newRow("archive") << "archive" << QList<int>{3, 13, 19, 48, 49} << QList<int>{16, 17, 18, 14, 15}
                                 << "     Spam" << false;
        QTest::newRow("user folder") << "user" << QList<int>{13, 14, 15, 16, 18} << QList<int>{17, 48, 49}
                                     << "     Spam" << false;
        QTest::newRow("IMAP inbox") << "imapInbox" << QList<int>{3, 5, 13, 18, 20} << QList<int>{10, 14, 15}
                                    << "     Spam" << true;
        // The account node leaves the spam label empty: the test clears it before selecting, and
        // this selection does not set it.
        QTest::newRow("POP account node") << "account" << QList<int>{10, 13} << QList<int>{3, 5, 16, 18, 19, 20}
                                          << "" << false;
    }
    void selectionSetsActionStates()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, on);
        QFETCH(QList<int>, off);
        QFETCH(QString, spamText);
        QFETCH(bool, fileMail);
        // Each row makes its own user folder, named from the data tag without spaces, so "user
        // folder" gives "Matrixuserfolder"; it is deleted at the end of the row.
        const int user = Env::add(account, QStringLiteral("Matrix%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')));
        const QMap<QString, int> ids{{"junk", junk}, {"deleted", deleted}, {"archive", archiveRoot}, {"user", user},
                                     {"imapInbox", otherInbox}, {"account", account}};
        MailFolder tree;
        tree.resetModel();
        // Clearing the label first shows whether the selection itself sets it.
        Action(ACTION_SPAM)->setText(QString());
        select(tree, ids.value(which));
        for (int id : on)
            QVERIFY2(Action(ActionType_e(id))->isEnabled(), qPrintable(QStringLiteral("action %1 should be on").arg(id)));
        for (int id : off)
            QVERIFY2(!Action(ActionType_e(id))->isEnabled(), qPrintable(QStringLiteral("action %1 should be off").arg(id)));
        QCOMPARE(Action(ACTION_SPAM)->text(), spamText);
        // Of all the rows, only the IMAP inbox row expects the File Mail action to be visible.
        QCOMPARE(Action(ACTION_FILE_MAIL)->isVisible(), fileMail);
        QVERIFY(mf()->Delete(user));
    }

    void fallbackAfterDeletion()
    {
        const int parent = Env::add(account, QStringLiteral("Parent"));
        const int a = Env::add(parent, QStringLiteral("First"));
        const int b = Env::add(parent, QStringLiteral("Middle"));
        const int c = Env::add(parent, QStringLiteral("Last"));
        QVERIFY(parent > 0 && a > 0 && b > 0 && c > 0);
        MailFolder tree;
        tree.resetModel();
        tree.initAfterShown();
        // The spy is set up before any deletion so that every removal the view reports is counted.
        QSignalSpy deletedSpy(&tree, &TreeView::sigItemDeleted);

        // The middle one: the next sibling takes over.
        select(tree, b);
        // The fallback is read before each deletion, because it depends on the siblings that are
        // still there: with First, Middle and Last, deleting Middle gives Last, deleting Last then
        // gives First, and deleting First, now the only child, gives Parent.
        QCOMPARE(tree.fallbackFolderID(), c);
        Action(ACTION_DELETE_FOLDER)->trigger();
        // The view learns of the removal through events, so the check polls until the signal
        // arrives and the selection has moved.
        QTRY_VERIFY(deletedSpy.count() >= 1);
        QTRY_COMPARE(currentId(tree), c);
        QCOMPARE(list()->currentMailFolder(), c);

        // The last one: the previous sibling.
        QCOMPARE(tree.fallbackFolderID(), a);
        Action(ACTION_DELETE_FOLDER)->trigger();
        QTRY_COMPARE(currentId(tree), a);

        // The only child: its parent.
        QCOMPARE(tree.fallbackFolderID(), parent);
        Action(ACTION_DELETE_FOLDER)->trigger();
        QTRY_COMPARE(currentId(tree), parent);
        // The parent is removed through the engine once the tree no longer depends on it.
        QVERIFY(mf()->Delete(parent));
    }

    void deleteRefusals()
    {
        const int withChild = Env::add(account, QStringLiteral("Holder"));
        const int child = Env::add(withChild, QStringLiteral("Inner"));
        const int withMail = Env::add(account, QStringLiteral("Full"));
        QVERIFY(withChild > 0 && child > 0 && withMail > 0);
        // The stored mail makes Full a folder with mail inside, which is the second refusal.
        QVERIFY(env->store(withMail, QStringLiteral("kept")) > 0);
        MailFolder tree;
        tree.resetModel();
        ModalDriver driver;

        select(tree, withChild);
        // Each answerBox answers the next message box, and the driver keeps the boxes' texts and
        // titles in the order they appear.
        driver.answerBox();
        Action(ACTION_DELETE_FOLDER)->trigger();
        select(tree, withMail);
        driver.answerBox();
        Action(ACTION_DELETE_FOLDER)->trigger();
        QCOMPARE(driver.texts, (QStringList{QStringLiteral("Could not delete the folder that included sub folders."),
                                            QStringLiteral("Please delete the folder in the mail first, then delete this folder.")}));
        QCOMPARE(driver.titles, (QStringList{QStringLiteral("Delete"), QStringLiteral("Delete")}));
        // Both folders still report their type after the two refused deletions, so neither was
        // removed.
        QVERIFY(mf()->GetType(withChild) == 13 && mf()->GetType(withMail) == 13);
    }

    void newFolderThroughTheDialog()
    {
        MailFolder tree;
        tree.resetModel();
        select(tree, inbox);
        ModalDriver driver;
        QStringList titles;
        // First Ok with an empty name: a notice, then the dialog again.
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            QVERIFY(d);
            titles << d->windowTitle();
            // Closing with Ok while the name is still empty leads to the notice and a second
            // dialog, not to a new folder.
            d->done(QMessageBox::Ok);
        });
        driver.answerBox();
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            QVERIFY(d);
            d->nameEdit()->setText(QStringLiteral("Invoices"));
            // The dialog's target is the folder selected in the tree, so the new folder is made
            // under the inbox.
            QCOMPARE(d->selectedFolderID(), inbox);
            QVERIFY(d->button(QMessageBox::Ok)->isEnabled());
            d->button(QMessageBox::Ok)->click();
        });
        Action(ACTION_NEW_FOLDER)->trigger();
        // Only the first handler records a title, so one entry is expected.
        QCOMPARE(titles, QStringList{QStringLiteral("New Folder")});
        QCOMPARE(driver.texts, QStringList{QStringLiteral("Please enter the name of the new folder.")});
        int found = -1;
        for (int row = 0; row < mf()->ChildNumber(inbox); ++row)
            if (mf()->GetName(mf()->ChildAt(inbox, row)) == QLatin1String("Invoices"))
                found = mf()->ChildAt(inbox, row);
        QVERIFY(found > 0);
        QCOMPARE(mf()->GetType(found), 13);
        // The model learns of the new folder from the engine later, so the check polls until its
        // index appears.
        QTRY_VERIFY(ID2ModelIndex(tree.model(), found, QModelIndex()).isValid());

        // The same name again: the engine refuses and the user is told.
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            d->nameEdit()->setText(QStringLiteral("Invoices"));
            d->button(QMessageBox::Ok)->click();
        });
        driver.answerBox();
        Action(ACTION_NEW_FOLDER)->trigger();
        // The list now holds the empty-name notice from the first round and the refusal from this
        // one.
        QCOMPARE(driver.texts.size(), 2);
        QVERIFY(driver.texts.last().contains(QStringLiteral("could not be created")));
        QVERIFY(mf()->Delete(found));
    }

    // Keys typed as soon as a folder window opens, as a new user types them: a name goes into the name
    // field (the space the name rule refuses is dropped, it does not press a button), Enter makes the
    // folder; Enter closes a box that refuses a deletion.
    void keysTypedAtOnce_data()
    {
        QTest::addColumn<QString>("action");    // "new" or "delete"
        QTest::addColumn<QString>("target");    // the folder selected: "inbox", "holder" (has a subfolder), "full" (has mail)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");    // a folder made under the target; empty: none
        QTest::newRow("new folder: a name with a space, Enter") << "new" << "inbox" << "Client Projects" << "ClientProjects";
        QTest::newRow("delete refused (subfolder): Enter closes the box") << "delete" << "holder" << "" << "";
        QTest::newRow("delete refused (mail inside): Enter closes the box") << "delete" << "full" << "" << "";
    }
    void keysTypedAtOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        // The counter gives each row new folder names, Holder1 and Full1 and so on, because the
        // folders of earlier rows are not all removed.
        static int run = 0;
        const QString n = QString::number(++run);
        const int holder = Env::add(account, QStringLiteral("Holder") + n);
        const int inner = Env::add(holder, QStringLiteral("Inner"));
        const int full = Env::add(account, QStringLiteral("Full") + n);
        QVERIFY(holder > 0 && inner > 0 && full > 0);
        QVERIFY(env->store(full, QStringLiteral("kept")) > 0);
        const int selected = target == "inbox" ? inbox : target == "holder" ? holder : full;
        MailFolder tree;
        tree.resetModel();
        select(tree, selected);
        ModalDriver driver;
        bool openAfterTyping = false, closedByEnter = false;
        driver.then([&](QWidget* w) {
            // The keys are typed only once the window is active, so they reach it and not the
            // tree.
            QVERIFY(QTest::qWaitForWindowActive(w));
            TypedKeys::type(typed);
            openAfterTyping = w->isVisible();
            TypedKeys::press(Qt::Key_Return);
            closedByEnter = !w->isVisible();
            // A window still open after Enter is closed with Cancel, so a failing row does not
            // leave a modal loop running.
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->done(QMessageBox::Cancel);
        });
        Action(action == "new" ? ACTION_NEW_FOLDER : ACTION_DELETE_FOLDER)->trigger();
        // Waits until every queued handler has run before checking what it recorded.
        QTRY_VERIFY(driver.idle());
        QVERIFY(openAfterTyping);
        QVERIFY(closedByEnter);
        int made = -1;
        for (int row = 0; row < mf()->ChildNumber(selected); ++row)
            if (mf()->GetName(mf()->ChildAt(selected, row)) == folder)
                made = mf()->ChildAt(selected, row);
        // A folder must exist under the target exactly when the row names one; the typed "Client
        // Projects" is expected to make "ClientProjects".
        QCOMPARE(made > 0, !folder.isEmpty());
        QVERIFY(mf()->GetType(holder) == 13 && mf()->GetType(full) == 13);
        if (made > 0)
            QVERIFY(mf()->Delete(made));
        // Inner is removed before Holder, its parent.
        QVERIFY(mf()->Delete(inner) && mf()->Delete(holder));
    }

    void renameThroughTheDialog()
    {
        const int folder = Env::add(account, QStringLiteral("OldName"));
        const int sibling = Env::add(account, QStringLiteral("Taken"));
        MailFolder tree;
        tree.resetModel();
        select(tree, folder);
        ModalDriver driver;
        // Only blanks: a notice, the dialog again; then a real name.
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->objectName(), QStringLiteral("RenameMailFolder"));
            // The dialog opens with the old name selected, so typing replaces it.
            QCOMPARE(d->nameEdit()->selectedText(), QStringLiteral("OldName"));
            QVERIFY(d->button(QMessageBox::Ok)->isEnabled());
            // A name made only of spaces gets the same notice as an empty name.
            d->nameEdit()->setText(QStringLiteral("   "));
            d->done(QMessageBox::Ok);
        });
        driver.answerBox();
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            d->nameEdit()->setText(QStringLiteral("NewName"));
            d->done(QMessageBox::Ok);
        });
        Action(ACTION_RENAME_FOLDER)->trigger();
        QCOMPARE(driver.texts, QStringList{QStringLiteral("Please enter the name of the folder.")});
        QCOMPARE(mf()->GetName(folder), QStringLiteral("NewName"));

        // A name that is taken: refused by the engine, and said so.
        driver.then([&](QWidget* w) {
            auto* d = qobject_cast<FileDialog*>(w);
            d->nameEdit()->setText(QStringLiteral("Taken"));
            d->done(QMessageBox::Ok);
        });
        driver.answerBox();
        Action(ACTION_RENAME_FOLDER)->trigger();
        QCOMPARE(driver.texts.size(), 2);
        QVERIFY(driver.texts.last().contains(QStringLiteral("could not be renamed")));
        // After the refusal the folder keeps the name from the first round.
        QCOMPARE(mf()->GetName(folder), QStringLiteral("NewName"));
        QVERIFY(mf()->Delete(folder) && mf()->Delete(sibling));
    }

    void clearFolderAsksAndClears()
    {
        MailFolder tree;
        tree.resetModel();
        QVERIFY(env->store(junk, QStringLiteral("spam 1")) > 0);
        select(tree, junk);
        ModalDriver driver;
        // Cancel leaves the one stored mail in place.
        driver.answerBox(QMessageBox::Cancel);
        Action(ACTION_CLEAR_FOLDER)->trigger();
        QCOMPARE(mf()->mailNumber(junk), 1);
        driver.answerBox(QMessageBox::Ok);
        Action(ACTION_CLEAR_FOLDER)->trigger();
        QCOMPARE(driver.texts.last(), QStringLiteral("Are you sure you want to completely delete all the mails in this folder?"));
        // Clearing finishes later, so the count is polled until it reaches zero.
        QTRY_COMPARE(mf()->mailNumber(junk), 0);
    }

    void menusPerType()
    {
        MailFolder tree;
        tree.resetModel();
        // Separators are written as "|" so that a whole menu can be compared as one list.
        auto texts = [&](int id) {
            std::unique_ptr<QMenu> menu(tree.createMenu(MailFolderModel::folderIndex(id)));
            QStringList out;
            for (QAction* a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("|") : a->text());
            return out;
        };
        // The account entries are offered only while a window answers them.
        QCOMPARE(texts(account), (QStringList{"File Mail", "|", "New folder"}));
        // The connected lambdas do nothing; having a receiver at all is what makes the receive
        // entry appear, and then the account setting entry.
        connect(&tree, &MailFolder::sigReceiveMail, this, [] {});
        QCOMPARE(texts(account), (QStringList{"receive mail", "File Mail", "|", "New folder"}));
        connect(&tree, &MailFolder::sigAccountSetting, this, [] {});
        QCOMPARE(texts(account), (QStringList{"receive mail", "account setting", "File Mail", "|", "New folder"}));
        QCOMPARE(texts(junk), (QStringList{"Mark all readed", "clear junk_folder", "Import mail"}));
        QCOMPARE(texts(deleted), (QStringList{"Mark all readed", "clear delete_folder", "Import mail"}));
        QCOMPARE(texts(archiveRoot), (QStringList{"Archive Folder Import", "Archive Folder Export", "DeleteMailArchive"}));
        QCOMPARE(texts(archiveSub), (QStringList{"Archive Folder Import", "Archive Folder Export"}));
        // The clear entry is off while the folder holds no mail.
        std::unique_ptr<QMenu> menu(tree.createMenu(MailFolderModel::folderIndex(deleted)));
        // Entry 1 in the deleted folder's menu is its clear entry; it is enabled exactly when the
        // folder holds mail.
        QCOMPARE(menu->actions().at(1)->isEnabled(), mf()->mailNumber(deleted) != 0);
        // An invalid index gives no menu.
        QVERIFY(!tree.createMenu(QModelIndex()));
    }

    void accountMenuEntriesReachTheMainWindow()
    {
        MailFolder tree;
        tree.resetModel();
        // The spies are receivers of both signals, so the menu made after them has receive mail
        // and account setting as its first two entries, as in the list checked in menusPerType.
        QSignalSpy receive(&tree, &MailFolder::sigReceiveMail);
        QSignalSpy setting(&tree, &MailFolder::sigAccountSetting);
        std::unique_ptr<QMenu> menu(tree.createMenu(MailFolderModel::folderIndex(account)));
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
        QCOMPARE(receive.count(), 1);
        QCOMPARE(setting.count(), 1);
    }

    void drops()
    {
        const int target = Env::add(account, QStringLiteral("DropHere"));
        const int m1 = env->store(inbox, QStringLiteral("drop one"));
        const int m2 = env->store(inbox, QStringLiteral("drop two"));
        QVERIFY(target > 0 && m1 > 0 && m2 > 0);
        MailFolder tree;
        tree.resetModel();
        select(tree, inbox);
        // The source is a widget of the MailListView class, the only class of source whose drops
        // the tree accepts.
        MailListView source;
        QWidget stranger;
        QMimeData data;
        // A payload with only m1, used for every refusal below.
        data.setData(QString::fromLatin1(FolderDrop::mimeType()), FolderDrop::encodeMailIds({m1}));
        const QModelIndex targetIndex = MailFolderModel::folderIndex(target);

        // Refused: from another widget, onto the folder shown, onto another account, onto a non-mail folder.
        QVERIFY(!tree.dropMails(&data, targetIndex, &stranger));
        QVERIFY(!tree.dropMails(&data, targetIndex, nullptr));
        // The inbox is the folder shown, since it was selected just above.
        QVERIFY(!tree.dropMails(&data, MailFolderModel::folderIndex(inbox), &source));
        QVERIFY(!tree.dropMails(&data, MailFolderModel::folderIndex(otherInbox), &source));
        QVERIFY(!tree.dropMails(&data, MailFolderModel::folderIndex(archiveRoot), &source));
        QVERIFY(!tree.dropMails(&data, MailFolderModel::folderIndex(account), &source));
        // Refused while a search result is shown.
        list()->search(KeyList{qMakePair(QStringLiteral("drop"), SEARCH_SUBJECT)});
        QVERIFY(list()->isInSerachMode());
        QVERIFY(!tree.dropMails(&data, targetIndex, &source));
        list()->search(KeyList());
        // None of the refused drops moved m1.
        QCOMPARE(Singleton<IMail>::instance()->Folder(m1), inbox);

        // Allowed: the mail moves; a cut-off tail adds no mail id 0.
        QMimeData both;
        both.setData(QString::fromLatin1(FolderDrop::mimeType()),
                     FolderDrop::encodeMailIds({m1, m2}) + QByteArray::fromHex("0000"));
        QVERIFY(tree.dropMails(&both, targetIndex, &source));
        QCOMPARE(Singleton<IMail>::instance()->Folder(m1), target);
        QCOMPARE(Singleton<IMail>::instance()->Folder(m2), target);

        // A drop from the star folder (not a mail folder) moves nothing.
        select(tree, findType(9));
        QMimeData none;
        none.setData(QStringLiteral("text/plain"), "x");
        QVERIFY(!tree.dropMails(&none, MailFolderModel::folderIndex(junk), &source));
    }

    void dropEventWithoutOurSourceIsIgnored()
    {
        MailFolder tree;
        tree.resetModel();
        tree.resize(300, 600);
        tree.show();
        select(tree, inbox);
        QMimeData data;
        // Events built by hand carry no drag, so their source is null, which the tree refuses as
        // it does a null source in drops(); neither the enter nor the drop is accepted.
        data.setData(QString::fromLatin1(FolderDrop::mimeType()), FolderDrop::encodeMailIds({1}));
        // The drop point is the centre of the junk row, so the event lands on a real folder.
        const QPoint pos = tree.visualRect(MailFolderModel::folderIndex(junk)).center();
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
        QVERIFY(!drop.isAccepted());
    }

    void columnHeaderIsHidden()
    {
        MailFolder tree;
        tree.resetModel();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QVERIFY(tree.isHeaderHidden());
        QVERIFY(!tree.header()->isVisible());
        // The first row starts at the top of the view, with no header strip above it.
        QCOMPARE(tree.viewport()->geometry().top(), tree.frameWidth());
    }

    void keysDoNothing()
    {
        MailFolder tree;
        tree.resetModel();
        tree.show();
        select(tree, inbox);
        // Neither key moves the selection away from the inbox.
        QTest::keyClick(&tree, Qt::Key_Down);
        QTest::keyClick(&tree, Qt::Key_End);
        QCOMPARE(currentId(tree), inbox);
    }

    void viewFollowsTheEngine()
    {
        MailFolder tree;
        tree.resetModel();
        tree.show();
        tree.initAfterShown();
        // The folder is made through the engine, not the tree, so only the engine's event can
        // bring it into the view.
        const int created = Env::add(account, QStringLiteral("Fresh"));
        QVERIFY(created > 0);
        // The tree re-reads the model on the engine's event: the new row gets a place in the view.
        QTRY_VERIFY(tree.visualRect(MailFolderModel::folderIndex(created)).isValid());
        QVERIFY(mf()->Rename(created, QStringLiteral("Renamed")));
        // The new name is read from the model at once, with no waiting.
        QCOMPARE(MailFolderModel::folderIndex(created).data().toString(), QStringLiteral("Renamed"));
        QSignalSpy gone(&tree, &TreeView::sigItemDeleted);
        QVERIFY(mf()->Delete(created));
        QTRY_VERIFY(gone.count() >= 1);
        // After the removal the model no longer has an index for the id.
        QVERIFY(!MailFolderModel::folderIndex(created).isValid());
    }

    void unreadCountsArePaintedInOrange()
    {
        const int sent = Env::folder(account, 5);
        QVERIFY(env->store(inbox, QStringLiteral("unread one")) > 0);
        QVERIFY(env->store(sent, QStringLiteral("sent unread")) > 0);
        MailFolder tree;
        tree.resetModel();
        tree.resize(320, 900);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Counts the pixels in a row that fall in an orange range: red above 200, green from 91 to
        // 169 and blue below 90, so (255, 140, 0) counts and (255, 200, 0) does not.
        auto orangeIn = [&](int id) {
            const QImage image = tree.viewport()->grab().toImage();
            // The row's rectangle is clipped to the grabbed image, so a row reaching past the
            // viewport reads no pixels outside it.
            const QRect row = tree.visualRect(MailFolderModel::folderIndex(id)) & image.rect();
            int n = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 90;
                }
            return n;
        };
        QVERIFY(orangeIn(inbox) > 0);
        // The sent folder holds unread mail but shows no orange count.
        QCOMPARE(orangeIn(sent), 0);
        // Reading the mail takes the count away at the next paint.
        QVERIFY(mf()->markReaded(inbox));
        // A repaint is requested, and the count is polled until it disappears from the grabbed
        // image.
        tree.viewport()->update();
        QTRY_COMPARE(orangeIn(inbox), 0);
    }

    void leftNavigationHostsTheTree()
    {
        LeftNavigation pane;
        QVERIFY(pane.mailFolder());
        QVERIFY(pane.pageNavigation());
        // The pane stacks the folder tree first and the page navigation below it, with no spacing
        // between them.
        QCOMPARE(pane.layout()->itemAt(0)->widget(), static_cast<QWidget*>(pane.mailFolder()));
        QCOMPARE(pane.layout()->itemAt(1)->widget(), static_cast<QWidget*>(pane.pageNavigation()));
        QCOMPARE(pane.layout()->spacing(), 0);
        // The pane's tree shows the shared model instance.
        QCOMPARE(pane.mailFolder()->model(), static_cast<QAbstractItemModel*>(Singleton<MailFolderModel>::instance()));
    }
};

QTEST_MAIN(TestTree)
#include "tst_tree.moc"
