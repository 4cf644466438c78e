// The filter rule manager over the real engine: which accounts it lists, the buttons per selection,
// new, delete with its question, shifts and the Enable boxes, storing by account id (also after the
// accounts were reordered), no crash without a POP3 account, and "Immediate Execution" over a few
// hundred stored mails (one dated past 2038) as an engine work that moves exactly the matching ones.
#include "FolderTestEnv.h"

#include "folders/ADRuleManagerDialog.h"
#include "folders/ADRuleNewDialog.h"
#include "folders/MailFolderModel.h"
#include "folders/RuleCreation.h"
#include "gantry/ComboBox.h"
#include "marrow/AccountMgr.h"
#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IWork.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using namespace FolderTest;

namespace {
// Every helper reads and writes rules through the instance returned here, so rules stored by one
// test stay visible to the next until a test overwrites them with store.
IFilterRule* rules()
{
    return IFilterRule::getInstance();
}

// Builds a rule that matches on the subject with keys and files into folder; all other fields keep
// the MailFiterBase defaults.
MailFiterBase subjectRule(const QString& name, const QString& keys, int folder)
{
    MailFiterBase r;
    r.name = name;
    r.useSubject = true;
    r.subjectKeys = keys;
    r.folderId = folder;
    return r;
}

// Returns an account's stored rule names in stored order and appends "(off)" to disabled ones. One
// list comparison then checks the order and the Enable state together, e.g. {"fresh", "r0(off)",
// "r2", "r1"}.
QStringList namesOf(int account)
{
    QList<MailFiterBase> list;
    rules()->all(account, list);
    QStringList out;
    for (const MailFiterBase& r : list)
        out << (r.enabled ? r.name : r.name + QStringLiteral("(off)"));
    return out;
}

// Replaces the account's whole stored list with one subject rule per name, each name doubling as
// its subject key. An empty names list leaves the account with no rules. A failing QCOMPARE here
// returns only from this helper and marks the test failed; the caller keeps running.
void store(int account, const QStringList& names, int folder)
{
    QList<MailFiterBase> list;
    for (const QString& n : names)
        list << subjectRule(n, n, folder);
    QCOMPARE(rules()->save(account, list), 0);
}

// Encodes the enabled state of Edit, Delete, Shift Up and Shift Down as four digits in that order,
// so "1101" means everything except Shift Up is enabled.
QString buttons(ADRuleManagerDialog& d)
{
    QString out;
    for (QPushButton* b : {d.editButton(), d.deleteButton(), d.shiftUpButton(), d.shiftDownButton()})
        out += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Clears the selection, then makes rows[0] the current row and adds the other rows to the
// selection as whole rows. The index uses column 1 because column 0 holds each row's Enable check
// box. An empty list clears only the selection, which the "no rules" and buttons cases rely on.
void selectRows(ADRuleManagerDialog& d, const QList<int>& rows)
{
    d.ruleTable()->clearSelection();
    QItemSelectionModel* selection = d.ruleTable()->selectionModel();
    for (int i = 0; i < rows.size(); ++i) {
        const QModelIndex index = d.ruleTable()->model()->index(rows[i], 1);
        // The first row goes through setCurrentIndex so the dialog sees a current-row change, as
        // after a click; the other rows only extend the selection.
        if (i == 0)
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
}

class TestRuleManager : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Account and folder ids are -1 until initTestCase fills them. All test functions share these
    // accounts, so each test stores the rules it needs before it opens a dialog.
    int popA = -1, popB = -1, imap = -1, inboxA = -1, targetA = -1;

private slots:
    // The check without POP3 accounts must run before popA and popB are added, because nothing
    // removes accounts later. Adding the IMAP account first also shows that an IMAP account alone
    // yields an empty account combo. The description is not empty even with nothing to describe,
    // and pressing Exec and New must not crash.
    void initTestCase()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        // Without any POP3 account: an empty dialog, nothing to press, no crash.
        imap = env->addAccount(QStringLiteral("imap@example.com"), true);
        QVERIFY(imap > 0);
        {
            ADRuleManagerDialog d(nullptr);
            QCOMPARE(d.accountCombo()->count(), 0);
            QVERIFY(!d.newButton()->isEnabled());
            QVERIFY(!d.execButton()->isEnabled());
            QCOMPARE(buttons(d), QStringLiteral("0000"));
            QVERIFY(!d.descriptionEdit()->toPlainText().isEmpty());
            d.execButton()->click();
            d.newButton()->click();
        }
        // popA is added before popB, so it takes index 0 in the account combo, as
        // listsPopAccountsOnly expects.
        popA = env->addAccount(QStringLiteral("a@example.com"), false);
        popB = env->addAccount(QStringLiteral("b@example.com"), false);
        inboxA = Env::folder(popA, 3);
        targetA = Env::add(popA, QStringLiteral("Filtered"));
        QVERIFY(targetA > 0);
        // Instantiates the folder model singleton before any later test opens a dialog.
        Singleton<MailFolderModel>::instance();
    }
    void cleanupTestCase() { env.reset(); }

    // The IMAP rule stays in storage, but its account is not offered in the combo; each item's
    // data carries the account id.
    void listsPopAccountsOnly()
    {
        store(imap, {"imap rule"}, -1);
        ADRuleManagerDialog d(nullptr);
        QCOMPARE(d.accountCombo()->count(), 2);
        QCOMPARE(d.accountCombo()->itemText(0), QStringLiteral("a@example.com"));
        QCOMPARE(d.accountCombo()->itemText(1), QStringLiteral("b@example.com"));
        QCOMPARE(d.accountCombo()->itemData(1).toInt(), popB);
        QCOMPARE(namesOf(imap), QStringList{"imap rule"});
    }

    // Rules, selected rows -> Edit, Delete, Shift Up, Shift Down.
    void buttonsFollowTheSelection_data()
    {
        // The first row cannot shift up, the last row cannot shift down, and with two rows
        // selected only Delete stays enabled.
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no rules") << 0 << QList<int>{} << "0000";
        QTest::newRow("first row") << 3 << QList<int>{0} << "1101";
        QTest::newRow("middle row") << 3 << QList<int>{1} << "1111";
        QTest::newRow("last row") << 3 << QList<int>{2} << "1110";
        QTest::newRow("two rows") << 3 << QList<int>{0, 2} << "0100";
    }
    void buttonsFollowTheSelection()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, rows);
        QFETCH(QString, expected);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("r%1").arg(i);
        // store overwrites popA's rules for each data row, so "no rules" opens on an empty table.
        store(popA, names, targetA);
        ADRuleManagerDialog d(nullptr);
        d.show();
        if (count > 0) {
            // Opened with the first rule selected and described.
            QCOMPARE(d.ruleTable()->currentRow(), 0);
            // The description names the rule's target folder, "Filtered".
            QVERIFY(d.descriptionEdit()->toPlainText().contains(QStringLiteral("Filtered")));
        }
        selectRows(d, rows);
        QCOMPARE(buttons(d), expected);
        // With no row or several rows selected, the description is blank.
        if (rows.size() != 1)
            QVERIFY(d.descriptionEdit()->toPlainText().isEmpty());
    }

    void deleteAsksFirst()
    {
        store(popA, {"r0", "r1", "r2", "r3"}, targetA);
        {
            ADRuleManagerDialog d(nullptr);
            d.show();
            selectRows(d, {1, 3});
            // Answers the next message box with Cancel and collects its text. Rows 1 and 3 stay
            // selected after the Cancel, so the second click with Ok deletes them, which moves r2
            // up to row 1.
            ModalDriver no;
            no.answerBox(QMessageBox::Cancel);
            d.deleteButton()->click();
            QCOMPARE(no.texts, QStringList{"Are you sure you want to delete it?"});
            QCOMPARE(d.ruleTable()->rowCount(), 4);
            ModalDriver yes;
            yes.answerBox(QMessageBox::Ok);
            d.deleteButton()->click();
            QCOMPARE(d.ruleTable()->rowCount(), 2);
            QCOMPARE(d.ruleTable()->item(1, 1)->text(), QStringLiteral("r2"));
        }
        // Checked after the dialog's block has ended, which shows that the deletion was stored on
        // close.
        QCOMPARE(namesOf(popA), (QStringList{"r0", "r2"}));
    }

    void shiftsEnableAndNewAreStoredOnClose()
    {
        store(popA, {"r0", "r1", "r2"}, targetA);
        {
            ADRuleManagerDialog d(nullptr);
            d.show();
            // Trace on r0 r1 r2: row 2 up gives r0 r2 r1 (current 1), down gives r0 r1 r2, and up
            // again gives r0 r2 r1.
            selectRows(d, {2});
            d.shiftUpButton()->click();
            QCOMPARE(d.ruleTable()->currentRow(), 1);
            d.shiftDownButton()->click();
            d.shiftUpButton()->click();
            // Unchecking row 0's Enable box, r0, is the only change that turns into "(off)" in
            // storage.
            qobject_cast<QCheckBox*>(d.ruleTable()->cellWidget(0, 0))->setChecked(false);
            // A new rule while row 0 is current goes first and is current.
            selectRows(d, {0});
            // The handler runs when New opens the rule editor. It fills in a name and a subject
            // key, then accepts with Ok.
            ModalDriver editor;
            editor.then([](QWidget* w) {
                auto* e = qobject_cast<ADRuleNewDialog*>(w);
                QVERIFY(e);
                e->nameEdit()->setText(QStringLiteral("fresh"));
                e->subjectCheck()->setChecked(true);
                e->subjectEdit()->setText(QStringLiteral("fresh"));
                e->button(QMessageBox::Ok)->click();
            });
            d.newButton()->click();
            QCOMPARE(d.ruleTable()->currentRow(), 0);
            QCOMPARE(d.ruleTable()->item(0, 1)->text(), QStringLiteral("fresh"));
            // Nothing is stored while the dialog is open.
            QCOMPARE(namesOf(popA), (QStringList{"r0", "r1", "r2"}));
            // Cancel on the manager still leaves the edited list to be stored when the dialog
            // closes.
            d.button(QMessageBox::Cancel)->click();
        }
        // Closed with Cancel: stored all the same.
        QCOMPARE(namesOf(popA), (QStringList{"fresh", "r0(off)", "r2", "r1"}));
    }

    void switchingTheAccountResetsTheFolder()
    {
        store(popA, {"a0"}, targetA);
        store(popB, {"b0", "b1"}, -1);
        ADRuleManagerDialog d(nullptr);
        d.show();
        // The execution folder is set to targetA so the test can show that an account switch
        // replaces it with popB's folder 3.
        d.setExecFolderId(targetA);
        d.accountCombo()->setCurrentIndex(1);
        QCOMPARE(d.ruleTable()->rowCount(), 2);
        // After the switch no row is current, so every selection button is off even though popB
        // has two rules.
        QCOMPARE(d.ruleTable()->currentRow(), -1);
        QCOMPARE(d.execFolderId(), Env::folder(popB, 3));
        QCOMPARE(buttons(d), QStringLiteral("0000"));
    }

    // The lists go back to the accounts they were read for, by id, even when the accounts' order
    // changed while the dialog was open.
    void storedByAccountIdAfterAReorder()
    {
        store(popA, {"for a"}, targetA);
        store(popB, {"for b"}, -1);
        {
            ADRuleManagerDialog d(nullptr);
            // Reads the accounts in their current sequence, reverses them and saves that order
            // while the dialog is still open. Unchecking row 0 then disables "for a". If lists
            // were stored by position, that change would land on popB instead.
            std::vector<MailAccount> accounts;
            AccountMgr::Instance()->GetAllBySeq(accounts);
            std::reverse(accounts.begin(), accounts.end());
            QCOMPARE(AccountMgr::Instance()->Save(accounts), 0);
            qobject_cast<QCheckBox*>(d.ruleTable()->cellWidget(0, 0))->setChecked(false);
        }
        QCOMPARE(namesOf(popA), QStringList{"for a(off)"});
        QCOMPARE(namesOf(popB), QStringList{"for b"});
    }

    // "Create Distribution Rule": the editor prefilled from the mail; Ok puts the rule first in the
    // list of the mail's account, Cancel changes nothing.
    void createFromMailPutsTheRuleFirst()
    {
        store(popB, {"old"}, -1);
        // Stores a mail in popB's folder 3 with the subject "Team lunch" and a sender, for the
        // editor to prefill from.
        const int mail = EngineTest::Env::store(Env::folder(popB, 3), makeMail(QStringLiteral("Team lunch"),
                                                                               QStringLiteral("Carla <carla@example.com>")));
        QVERIFY(mail > 0);
        ModalDriver cancel;
        // Closes the editor with Cancel; createFromMail then returns false and stores nothing.
        cancel.then([](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Cancel); });
        QVERIFY(!RuleCreation::createFromMail(mail));
        QCOMPARE(namesOf(popB), QStringList{"old"});
        ModalDriver ok;
        ok.then([](QWidget* w) {
            auto* e = qobject_cast<ADRuleNewDialog*>(w);
            QVERIFY(e);
            QVERIFY(e->senderCheck()->isChecked());
            e->button(QMessageBox::Ok)->click();
        });
        QVERIFY(RuleCreation::createFromMail(mail));
        const QString sender = Singleton<IMail>::instance()->Sender(mail);
        // The new rule's name is "sender contain" followed by the sender as the mail store reports
        // it, and the rule goes before "old".
        QCOMPARE(namesOf(popB), (QStringList{QStringLiteral("sender contain") + sender, "old"}));
        QList<MailFiterBase> list;
        rules()->all(popB, list);
        QCOMPARE(list.first().subjectKeys, QStringLiteral("Team lunch"));
        QVERIFY(list.first().useSubject);
    }

    // "Immediate Execution" over 300 mails: the batch runner is prepared for the folder and the progress
    // dialog starts it; an engine work with progress that moves exactly the matching ones (every third)
    // and leaves the others.
    void immediateExecutionMovesExactlyTheMatching()
    {
        QVector<int> matching, others;
        for (int i = 0; i < 300; ++i) {
            // Every i divisible by 3 is a hit, i.e. 100 of the 300 mails (0, 3 … 297). The rule
            // key "invoice" must match the subjects "Invoice n" whatever their case.
            const bool hit = i % 3 == 0;
            const int id = Env::store(inboxA, hit ? QStringLiteral("Invoice %1").arg(i) : QStringLiteral("Hello %1").arg(i));
            QVERIFY(id > 0);
            (hit ? matching : others) << id;
        }
        // A mail dated past 2038 is matched and moved like the others and keeps its date.
        QByteArray late = makeMail(QStringLiteral("Invoice of 2041"));
        // Replaces the date text that makeMail writes; if that text were missing, nothing would
        // change and the date check at the end would fail.
        late.replace("Tue, 10 Mar 2020", "Mon, 11 Mar 2041");
        const int lateId = EngineTest::Env::store(inboxA, late);
        QVERIFY(lateId > 0);
        matching << lateId;
        // Clears popA's rules so that only the rule created in the dialog runs.
        store(popA, {}, targetA);
        int shownType = -1;
        QString shownTitle;
        // What the progress dialog's Start does: the runner's prepared task.
        ADRuleManagerDialog::setProgressShower([&shownType, &shownTitle](int type, const QString& title) {
            shownType = type;
            shownTitle = title;
            QVERIFY(Singleton<CCommonAsyncWithProcess>::instance()->InitThread());
        });
        {
            ADRuleManagerDialog d(nullptr);
            d.show();
            // Selecting popA resets the execution folder to its inbox, which the next line checks.
            d.accountCombo()->setCurrentIndex(d.accountCombo()->findData(popA));
            QCOMPARE(d.execFolderId(), inboxA);
            // The list as shown is what runs: stored at once, before the dialog closes.
            ModalDriver editor;
            editor.then([this](QWidget* w) {
                auto* e = qobject_cast<ADRuleNewDialog*>(w);
                QVERIFY(e);
                e->nameEdit()->setText(QStringLiteral("invoices"));
                e->subjectCheck()->setChecked(true);
                e->subjectEdit()->setText(QStringLiteral("invoice"));
                e->setFolder(targetA);
                e->button(QMessageBox::Ok)->click();
            });
            d.newButton()->click();
            // Exec stores the list right away, unlike the close-time storing checked earlier, so
            // the stored rules are already "invoices" while the dialog is open.
            d.execButton()->click();
            QVERIFY(d.lastWorkId() > 0);
            QCOMPARE(shownType, int(CCommonAsyncWithProcess::TaskFilterFolder));
            QCOMPARE(shownTitle, QStringLiteral("import old mail filter"));
            QCOMPARE(Singleton<CCommonAsyncWithProcess>::instance()->workId(), d.lastWorkId());
            QCOMPARE(namesOf(popA), QStringList{"invoices"});
            // Waits, with 60000 as the limit, until the engine has no work left, before the work
            // record is read.
            QVERIFY(Singleton<IWork>::instance()->waitForIdle(60000));
            const QSharedPointer<WorkInfo> work = WorkInfoById(d.lastWorkId());
            QVERIFY(work);
            QCOMPARE(work->status.load(), int(WorkInfo::Success));
            // 301 is the 300 mails plus the late one, so progress counts every mail in the folder,
            // not only the matching ones.
            QCOMPARE(work->totalProgress.load(), 301);
            QCOMPARE(work->currentProgress.load(), 301);
            QCOMPARE(work->type, int(IWork::WorkFilter));
        }
        // Removes the recording shower so later dialogs use the default again.
        ADRuleManagerDialog::setProgressShower(nullptr);
        IMail* mail = Singleton<IMail>::instance();
        for (int id : qAsConst(matching))
            QCOMPARE(mail->Folder(id), targetA);
        for (int id : qAsConst(others))
            QCOMPARE(mail->Folder(id), inboxA);
        // Compared as a UTC date, so the machine's time zone cannot shift the day.
        QCOMPARE(mail->Time(lateId).toUTC().date(), QDate(2041, 3, 11));
    }
};

// A full QApplication is needed because the tests create and show widgets.
QTEST_MAIN(TestRuleManager)
#include "tst_rulemanager.moc"
