// The attachment index and the attachment manager window over a store of a few hundred mails:
// search by folder (with the folders below it) and name, sorting by each column, taking
// attachments out, the table refreshed after each of them, and the buttons by selection.
#include "../shared/EngineTestEnv.h"
#include "../shared/TypedKeys.h"
#include "AttachmentManageWindow.h"
#include "AttachmentTable.h"
#include "folders/MailFolderView.h"
#include "gantry/Action.h"
#include "gantry/SearchEdit.h"
#include "marrow/AccountMgr.h"
#include "marrow/IAttachmentManage.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QDateTime>

namespace {

// Number of mails made; initTestCase puts numbers 0 to 249 in the inbox and 250 to 299 in its
// "Projects" folder. Every count below follows from this: 300 reports, plus one photo for each
// number divisible by three, 100 photos in all.
const int kMails = 300;

// Builds the raw multipart mail for number i. For i = 7 it gives sender 0 (7 % 7), subject "Mail
// 007", a time seven hours after the fixed start, an inline pic.png that the HTML uses by its
// Content-ID, and report-007.pdf holding 10 + 7 = 17 'r' bytes. It gives no photo, since 7 % 3 is
// 1.
QByteArray mailWith(int i)
{
    QByteArray raw = "From: Sender " + QByteArray::number(i % 7) + " <s" + QByteArray::number(i % 7)
                     + "@example.com>\nTo: me@example.com\nSubject: Mail " + QByteArray::number(i).rightJustified(3, '0')
                     + "\nDate: " + QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(3600LL * i).toString(Qt::RFC2822Date).toLatin1()
                     + "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
                       "--b\nContent-Type: text/html\n\n<p>body <img src=\"cid:pic@x\"></p>\n"
                       "--b\nContent-Type: image/png\nContent-ID: <pic@x>\nContent-Disposition: inline; filename=\"pic.png\"\n\nx\n";
    // A report in every mail, its size growing with the number; a photo in every third.
    raw += "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"report-"
           + QByteArray::number(i).rightJustified(3, '0') + ".pdf\"\n\n" + QByteArray(10 + i, 'r') + "\n";
    // The photo body is 5 bytes, smaller than any report (at least 10 bytes), so an ascending size
    // sort starts with a photo.
    if (i % 3 == 0)
        raw += "--b\nContent-Type: image/jpeg\nContent-Disposition: attachment; filename=\"photo-"
               + QByteArray::number(i).rightJustified(3, '0') + ".jpg\"\n\n" + QByteArray(5, 'p') + "\n";
    // The closing boundary ends the multipart body after the last part.
    raw += "--b--\n";
    return raw;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, against one store and one shared
// attachment index. So slots after deleteTakesOutForGood see two photos fewer, and slots after
// windowSearchesAndRefreshes one report fewer.
class tst_AttachManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchByFolderAndName();
    void keysTypedAtOnce_data();
    void keysTypedAtOnce();
    void sortByEachColumn_data();
    void sortByEachColumn();
    void deleteTakesOutForGood();
    void windowSearchesAndRefreshes();
    void folderClickSearchesTheClickedFolder();
    void columnsOpenAtTheirWidths_data();
    void columnsOpenAtTheirWidths();
    void buttonsFollowTheSelection();
    void commandsWithNothingSelectedDoNothing();

private:
    // The engine environment for the whole run: created in initTestCase and released in
    // cleanupTestCase.
    std::unique_ptr<EngineTest::Env> m_env;
    // Stays -1 until initTestCase stores the account. The account id also serves as the folder id
    // that searches the whole account.
    int m_account = -1;
    int m_inbox = -1;
    int m_sub = -1;
};

void tst_AttachManager::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    // started is false when the engine could not start; MarrowStartupError gives the reason for
    // the failure message.
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    m_account = EngineTest::Env::addAccount(account);
    QVERIFY(m_account > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(m_account);
    QString error;
    // Adds the user folder "Projects" below the inbox; on failure the error text is filled in and
    // printed by QVERIFY2.
    m_sub = MarrowCore::get()->addFolder(m_inbox, QStringLiteral("Projects"), MF_USER, QString(), &error);
    QVERIFY2(m_sub > 0, qPrintable(error));
    QList<QByteArray> inbox, sub;
    for (int i = 0; i < kMails; ++i)
        (i < 250 ? inbox : sub) << mailWith(i);
    QStringList errors;
    // storeMessages returns one entry per stored mail, so comparing the size with the batch size
    // shows that no mail was refused.
    QCOMPARE(MarrowCore::get()->storeMessages(m_inbox, inbox, 0, &errors).size(), 250);
    QCOMPARE(MarrowCore::get()->storeMessages(m_sub, sub, 0, &errors).size(), 50);
}

void tst_AttachManager::cleanupTestCase()
{
    m_env.reset();
}

void tst_AttachManager::searchByFolderAndName()
{
    // search replaces the index's current result and returns its row count; count and at read that
    // result.
    IAttachmentManage* index = IAttachmentManage::instance();
    // 300 reports and 100 photos; the inline pictures are not attachments.
    QCOMPARE(index->search(m_account, QString()), 400);
    QCOMPARE(index->count(), 400);
    // Projects holds mails 250 to 299: 50 reports, plus photos for 252, 255, ..., 297, which is
    // (297 − 252) / 3 + 1 = 16.
    QCOMPARE(index->search(m_sub, QString()), 50 + 16);
    // The inbox holds its subfolder's mail as well.
    QCOMPARE(index->search(m_inbox, QString()), 400);
    // Matching ignores case: "PHOTO" finds every photo-NNN.jpg.
    QCOMPARE(index->search(m_account, QStringLiteral("PHOTO")), 100);
    QCOMPARE(index->currentSearchKey(), QStringLiteral("PHOTO"));
    QCOMPARE(index->search(m_account, QStringLiteral("report-29")), 10);   // 290..299
    // The inline pic.png is not indexed, so its name finds nothing.
    QCOMPARE(index->search(m_account, QStringLiteral("pic.png")), 0);
    const int id = index->at(0);
    // Asking one past the end gives -1.
    QCOMPARE(index->at(index->count()), -1);
    index->search(m_account, QStringLiteral("report-007"));
    QCOMPARE(index->count(), 1);
    const int report = index->at(0);
    QCOMPARE(index->name(report), QStringLiteral("report-007.pdf"));
    // The size is that of the decoded part: 10 + 7 = 17 bytes for mail 7.
    QCOMPARE(index->size(report), qint64(17));
    QCOMPARE(index->getAttachmentAccountID(report), m_account);
    QCOMPARE(Singleton<IMail>::instance()->Subject(index->mailID(report)), QStringLiteral("Mail 007"));
    // extract writes the attachment to a file and returns its path; the content must match byte
    // for byte.
    QFile file(index->extract(report));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(17, 'r'));
    Q_UNUSED(id);
}

// Keys typed the moment the manager opens go into its search box; Enter searches the folder shown for
// that part of a name. Counts from the mails made above: every mail has report-NNN.pdf, every third
// photo-NNN.jpg.
void tst_AttachManager::keysTypedAtOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");   // pressed after the text; 0: none
    QTest::addColumn<int>("rows");
    QTest::newRow("photo, Enter") << "photo" << int(Qt::Key_Return) << kMails / 3;
    // Numbers are padded to three digits, so "report-1" matches report-100 to report-199 and
    // nothing below (report-010 contains "report-0").
    QTest::newRow("report-1, Enter") << "report-1" << int(Qt::Key_Return) << 100;
    QTest::newRow("report-29, keypad Enter") << "report-29" << int(Qt::Key_Enter) << 10;
    // Typing alone changes only the box; the first search of the whole account stays, with 300 +
    // 100 = 400 rows.
    QTest::newRow("typed without Enter: every attachment") << "photo" << 0 << kMails + kMails / 3;
}

void tst_AttachManager::keysTypedAtOnce()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, rows);
    AttachmentManageWindow window;
    window.resize(1200, 700);
    window.show();
    // Waits until the window is active, so the keys that follow reach it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TypedKeys::type(typed);
    if (key)
        TypedKeys::press(Qt::Key(key));
    QCOMPARE(window.searchEdit()->text(), typed);
    // A typed search still searches the account, the folder shown when the window opens.
    QCOMPARE(window.searchedFolder(), m_account);
    QCOMPARE(window.table()->model()->rowCount(), rows);
}

void tst_AttachManager::sortByEachColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("firstAscending");
    QTest::addColumn<QString>("firstDescending");
    QTest::newRow("name") << int(IAttachmentManage::ColumnName) << "photo-000.jpg" << "report-299.pdf";
    QTest::newRow("subject") << int(IAttachmentManage::ColumnSubject) << "Mail 000" << "Mail 299";
    QTest::newRow("time") << int(IAttachmentManage::ColumnTime) << "Mail 000" << "Mail 299";
    // Every photo is 5 bytes, so which photo comes first is not fixed and only the prefix is
    // checked. Descending gives report-299.pdf, which at 10 + 299 = 309 bytes is the largest.
    QTest::newRow("size") << int(IAttachmentManage::ColumnSize) << "photo" << "report-299.pdf";
}

void tst_AttachManager::sortByEachColumn()
{
    QFETCH(int, column);
    QFETCH(QString, firstAscending);
    QFETCH(QString, firstDescending);
    IAttachmentManage* index = IAttachmentManage::instance();
    index->search(m_account, QString());
    // The first row's file name for the name and size columns, otherwise its mail's subject, which
    // also tells the time order apart since subjects follow mail numbers.
    auto first = [&] {
        const int id = index->at(0);
        return column == IAttachmentManage::ColumnName || column == IAttachmentManage::ColumnSize
                   ? index->name(id)
                   : Singleton<IMail>::instance()->Subject(index->mailID(id));
    };
    // sortBy on the column already sorted reverses the direction; the index keeps its order
    // between data rows, so a descending order left over is flipped once more. A true
    // sortingOrder() means descending.
    index->sortBy(column);
    if (index->sortingOrder())
        index->sortBy(column);   // ascending first
    QCOMPARE(index->sortingColumn(), column);
    QVERIFY(!index->sortingOrder());
    QVERIFY2(first().startsWith(firstAscending), qPrintable(first()));
    index->sortBy(column);
    QVERIFY(index->sortingOrder());
    QVERIFY2(first().startsWith(firstDescending), qPrintable(first()));
    // A new search keeps the order.
    index->search(m_account, QStringLiteral("report"));
    QCOMPARE(index->name(index->at(0)), QStringLiteral("report-299.pdf"));
}

void tst_AttachManager::deleteTakesOutForGood()
{
    IAttachmentManage* index = IAttachmentManage::instance();
    index->search(m_account, QStringLiteral("photo-0"));
    const int before = index->count();
    // photo-000 to photo-099 in steps of three: 0, 3, ..., 99 gives 34 names.
    QCOMPARE(before, 34);   // 000 .. 099, every third
    // The first two rows in whatever order the earlier sort left.
    const QVector<int> gone = {index->at(0), index->at(1)};
    const int mail = index->mailID(gone[0]);
    QVERIFY(index->del(gone));
    QCOMPARE(index->count(), before - 2);
    // The removed ids may not reappear at the top of the result.
    QVERIFY(!QVector<int>({index->at(0), index->at(1)}).contains(gone[0]));
    // Out of every later search; the mail keeps its attachment.
    QCOMPARE(index->search(m_account, QString()), 398);
    QStringList names;
    // Attachment fills names from the mail itself, which still has its report and its photo.
    Singleton<IMail>::instance()->Attachment(mail, names);
    QCOMPARE(names.size(), 2);
    // And in the store, once the engine's thread wrote it.
    QTRY_COMPARE(MarrowCore::get()->store().removedAttachments().size(), 2);
}

void tst_AttachManager::windowSearchesAndRefreshes()
{
    AttachmentManageWindow window;
    window.resize(1200, 700);
    // Shown without waiting for exposure: the checks read the model and the label, not pixels.
    window.show();
    // The first folder that is not a usual one (the account) is searched at once.
    QCOMPARE(window.searchedFolder(), m_account);
    AttachmentTableView* table = window.table();
    QCOMPARE(table->model()->rowCount(), IAttachmentManage::instance()->count());
    // The title ends with the row count of the table.
    QVERIFY(window.titleLabel()->text().endsWith(QStringLiteral("(total %1 attachments)").arg(table->model()->rowCount())));

    window.searchEdit()->setText(QStringLiteral("report-1"));
    // Emitting editingFinished runs the search as Enter or leaving the box would.
    emit window.searchEdit()->editingFinished();
    QCOMPARE(table->model()->rowCount(), 100);   // report-100 .. report-199
    QVERIFY(window.titleLabel()->text().endsWith(QStringLiteral("(total 100 attachments)")));

    // A header click sorts and the rows follow.
    table->horizontalHeader()->sectionClicked(IAttachmentManage::ColumnSize);
    // The top name is noted after the first click, so the second click, which reverses the order,
    // must bring another row to the top.
    const QModelIndex top = table->model()->index(0, IAttachmentManage::ColumnName);
    const QString firstName = top.data().toString();
    table->horizontalHeader()->sectionClicked(IAttachmentManage::ColumnSize);
    QVERIFY(table->model()->index(0, IAttachmentManage::ColumnName).data().toString() != firstName);

    // Delete: the rows go at once.
    table->selectRow(0);
    // The id of the selected row, checked as gone after the delete.
    const int deleted = table->currentAttachmentID();
    // The question before deleting is replaced by a callback, so no modal dialog blocks the test;
    // true agrees.
    window.setDeleteConfirmation([] { return true; });
    Action(ACTION_DELETE_ATTACHMENT)->trigger();
    QCOMPARE(table->model()->rowCount(), 99);
    // The deleted id is looked up in every remaining row through IdRole.
    for (int r = 0; r < 99; ++r)
        QVERIFY(table->model()->index(r, 0).data(AttachmentTableModel::IdRole).toInt() != deleted);
    // Cancel in the question keeps everything.
    table->selectRow(0);
    // false answers the question with cancel; nothing is deleted.
    window.setDeleteConfirmation([] { return false; });
    Action(ACTION_DELETE_ATTACHMENT)->trigger();
    QCOMPARE(table->model()->rowCount(), 99);

    // Erasing the text searches the whole folder again at once.
    window.searchEdit()->clear();
    // The account now has 400 − 3 = 397 attachments after the earlier deletions, well above 300.
    QVERIFY(table->model()->rowCount() > 300);
}

void tst_AttachManager::folderClickSearchesTheClickedFolder()
{
    AttachmentManageWindow window;
    window.resize(1200, 700);
    window.show();
    // The window must be exposed before the real mouse clicks below can land.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.searchedFolder(), m_account);
    IAttachmentManage* index = IAttachmentManage::instance();
    // The expected counts come from the index itself, so they hold after the earlier deletions.
    const int photos = index->search(m_account, QStringLiteral("photo"));
    const int inSub = index->search(m_sub, QString());
    const int all = index->search(m_account, QString());
    QVERIFY(photos > 0 && inSub > 0 && all > inSub);
    window.searchEdit()->setText(QStringLiteral("photo"));
    emit window.searchEdit()->editingFinished();
    QCOMPARE(window.table()->model()->rowCount(), photos);
    // A real click on "Projects" in the picker: that folder is searched, with an empty search box.
    MailFolderView* picker = window.folderView();
    // Expands the tree so the Projects row gets a visual rect.
    picker->expandAll();
    QModelIndex projects;
    // Walks the picker model breadth first from the invisible root. It looks for the row whose
    // Qt::UserRole holds the Projects folder id and stops once it is found.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty() && !projects.isValid()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < picker->model()->rowCount(parent); ++row) {
            const QModelIndex child = picker->model()->index(row, 0, parent);
            if (child.data(Qt::UserRole).toInt() == m_sub)
                projects = child;
            pending << child;
        }
    }
    QVERIFY(projects.isValid());
    // Scrolls the row into the viewport, so a click at the center of its rect hits it.
    picker->scrollTo(projects);
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, picker->visualRect(projects).center());
    QCOMPARE(window.searchedFolder(), m_sub);
    QCOMPARE(window.searchEdit()->text(), QString());
    QCOMPARE(window.table()->model()->rowCount(), inSub);
    // The title starts with the clicked folder's name followed directly by "(".
    QVERIFY2(window.titleLabel()->text().startsWith(QStringLiteral("Projects(")), qPrintable(window.titleLabel()->text()));
    // Back to the account with a click: all of its attachments again.
    const QModelIndex account = picker->model()->index(0, 0);
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, picker->visualRect(account).center());
    QCOMPARE(window.searchedFolder(), m_account);
    QCOMPARE(window.table()->model()->rowCount(), all);
}

void tst_AttachManager::columnsOpenAtTheirWidths_data()
{
    QTest::addColumn<int>("firstWidth");
    QTest::newRow("opened wide") << 1200;
    QTest::newRow("opened narrow, then widened") << 640;
}

void tst_AttachManager::columnsOpenAtTheirWidths()
{
    QFETCH(int, firstWidth);
    AttachmentManageWindow window;
    window.resize(firstWidth, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both data rows end at 1300 px, so the widths must be laid out again on a resize and not only
    // at the first show.
    window.resize(1300, 700);
    // Gives the resize and layout events time to run.
    QTest::qWait(20);
    QHeaderView* header = window.table()->horizontalHeader();
    QCOMPARE(header->sectionSize(IAttachmentManage::ColumnSender), 230);
    QCOMPARE(header->sectionSize(IAttachmentManage::ColumnTime), 170);
    QCOMPARE(header->sectionSize(IAttachmentManage::ColumnSize), 60);
    QCOMPARE(header->sectionResizeMode(IAttachmentManage::ColumnSize), QHeaderView::Fixed);
    QCOMPARE(header->sectionResizeMode(IAttachmentManage::ColumnSubject), QHeaderView::Stretch);
    // Name gets half of the table width beyond 500 px: a 1240 px table gives (1240 − 500) / 2 =
    // 370, and Subject stretches into what is left.
    QCOMPARE(header->sectionSize(IAttachmentManage::ColumnName), (window.table()->width() - 500) / 2);
}

void tst_AttachManager::buttonsFollowTheSelection()
{
    AttachmentManageWindow window;
    window.show();
    AttachmentTableView* table = window.table();
    // At least three rows are needed, since rows 1 and 2 get selected.
    QVERIFY(table->model()->rowCount() > 2);
    auto states = [&] {
        return QList<bool>{window.openButton()->isEnabled(), window.saveButton()->isEnabled(),
                           window.forwardButton()->isEnabled(), window.deleteButton()->isEnabled(),
                           window.openMailButton()->isEnabled()};
    };
    QCOMPARE(states(), QList<bool>({false, false, false, false, false}));
    table->selectRow(1);
    QCOMPARE(states(), QList<bool>({true, true, true, true, true}));
    // Select | Rows adds row 2 to the current selection instead of replacing it.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(table->selectedAttachmentIDs().size(), 2);
    // Open and open mail need exactly one row; save, forward and delete accept several.
    QCOMPARE(states(), QList<bool>({false, true, true, true, false}));
    // With two rows the delete button still reports enabled but is hidden.
    QVERIFY(window.deleteButton()->isHidden());
    // The context menu of two rows: save and forward only.
    QMenu* menu = table->buildContextMenu();
    QVERIFY(menu);
    QList<QAction*> actions;
    // Separators are skipped, so only the commands are compared, against the application-wide
    // actions.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            actions << a;
    QCOMPARE(actions, QList<QAction*>({Action(ACTION_SAVE_ATTACHMENT), Action(ACTION_FORWARD_ATTACHMENT)}));
    // The caller owns the menu that buildContextMenu returns.
    delete menu;
}

void tst_AttachManager::commandsWithNothingSelectedDoNothing()
{
    AttachmentManageWindow window;
    // The window is never shown; each command is called directly with nothing selected.
    window.clearFocus();
    bool asked = false;
    // The callback records whether any command asked before deleting.
    window.setDeleteConfirmation([&asked] {
        asked = true;
        return true;
    });
    const int rows = window.table()->model()->rowCount();
    window.table()->clearSelection();
    window.deleteAttachment();
    window.openAttachment();
    window.openMail();
    window.saveAttachment();
    window.forwardAttachment();
    QVERIFY(!asked);
    QCOMPARE(window.table()->model()->rowCount(), rows);
    // With no selection no menu is built.
    QVERIFY(window.table()->buildContextMenu() == nullptr);
}

QTEST_MAIN(tst_AttachManager)
#include "tst_attachmanager.moc"
