// The commands on selected mails over a real engine store: each shared action, key and context menu
// entry on a selection, checked on the engine's state afterwards; the context menu's entries per
// selection and folder; the writer windows that reply, reply all and forward open.
#include "MailListTestEnv.h"

#include "folders/ADRuleNewDialog.h"
#include "folders/FileDialog.h"
#include "folders/MailFolderModel.h"
#include "folders/MailFolderView.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "gantry/UiHelpers.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListCommands.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace MailListTest;

namespace {
// Answers the next modal window (or, with popup set, the next popup menu) with the given step.
class Answer : public QObject {
public:
    // Polls every 20 ms. The step runs at most once, on the first tick that finds a modal window,
    // or a popup when popup is set. Until then done() stays false, and callers wait on that with
    // QTRY_VERIFY.
    explicit Answer(std::function<void(QWidget*)> step, bool popup = false)
        : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this, popup] {
            QWidget* w = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (!w || !m_step)
                return;
            // The step is moved out and m_step cleared before it runs. A dialog or menu loop
            // started inside step keeps ticking this timer, and those later ticks then return
            // without running the step again.
            auto step = std::move(m_step);
            m_step = nullptr;
            step(w);
        });
        m_timer.start(20);
    }
    bool done() const { return !m_step; }

private:
    std::function<void(QWidget*)> m_step;
    // Owned by the Answer, so an Answer on the stack stops polling when it goes out of scope.
    QTimer m_timer;
};

// Depth first: a submenu's entries are searched before the submenu's own title is compared, and
// the first match wins. Texts are trimmed before comparing.
QAction* menuEntry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            if (QAction* inner = menuEntry(a->menu(), text))
                return inner;
        if (a->text().trimmed() == text)
            return a;
    }
    return nullptr;
}

// Lists only the top-level entries, with separators written as "|". A submenu shows as its title,
// without its entries.
QStringList entryTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text().trimmed());
    return out;
}
}

// init() gives each test function a fresh engine, one account and five inbox mails, and cleanup()
// tears all of it down again. ids maps the short names alpha to eps onto the engine's mail IDs,
// and every selection and check goes through it.
class TestCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<MailListView> view;
    std::unique_ptr<QTemporaryDir> exportDir;
    // Folder IDs for the account made in init(); they stay -1 until then.
    int account = -1, inbox = -1, trash = -1, junk = -1, target = -1;
    QMap<QString, int> ids;
    IMailList* list() { return Singleton<IMailList>::instance(); }
    IMail* mail() { return Singleton<IMail>::instance(); }

    // Switches the engine's current folder and lets queued events deliver the change. It then
    // makes the view reload at once, so rows are laid out before rowRect asks for them.
    void showFolder(int folder)
    {
        QVERIFY(list()->setCurrentMailFolder(folder));
        QCoreApplication::processEvents();
        view->resetNow();
    }
    // Rectangle of column 2 in the mail's row; clicks land on its centre.
    QRect rowRect(const QString& name) { return view->visualRect(MailListModel::instance()->indexOfID(ids.value(name), 2)); }
    // Selects through real clicks: a plain click on the first name replaces the selection, and
    // Ctrl-clicks add the rest. The wait succeeds only once the view reports as many IDs as names
    // were given.
    void select(const QStringList& names)
    {
        IdSelectionModel* s = view->mailListState()->selectionModel();
        s->clear();
        bool first = true;
        for (const QString& name : names) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              rowRect(name).center());
            first = false;
        }
        QTRY_COMPARE(view->selectedMailIDs().size(), names.size());
    }
    // Right press on the row; the step gets the menu while it runs.
    void runMenuOn(const QString& name, std::function<void(QMenu*)> step)
    {
        // The Answer is made before the press, so its timer is already running when the menu
        // opens. The step is expected to close the menu.
        Answer answer(
            [step](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                QVERIFY(menu);
                step(menu);
            },
            true);
        QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(name).center());
        QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(name).center());
        QTRY_VERIFY(answer.done());
    }
    // Picks the target folder with the mouse in the folder picker, then Ok.
    static void pickTarget(QWidget* w, int folder)
    {
        // Fails unless the modal is the folder FileDialog. The click on the folder's row must
        // enable Ok, which shows the pick took effect. A failing QVERIFY here returns only from
        // this function.
        auto* dialog = qobject_cast<FileDialog*>(w);
        QVERIFY(dialog);
        MailFolderView* picker = dialog->folderView();
        const QModelIndex row = ID2ModelIndex(picker->model(), folder, QModelIndex());
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, picker->visualRect(row).center());
        QVERIFY(dialog->button(QMessageBox::Ok)->isEnabled());
        QTest::mouseClick(dialog->button(QMessageBox::Ok), Qt::LeftButton);
    }

private slots:
    // Builds a fresh engine for each test: an account with its inbox, deleted and junk folders,
    // plus a user folder named Projects. It then stores five mails, each one day older than the
    // last counting back from a fixed date, so alpha is the newest and eps the oldest.
    void init()
    {
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        inbox = IMailFolder::Instance()->inboxID(account);
        trash = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DELETED);
        junk = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_JUNK);
        target = IMailFolder::Instance()->Add(account, QStringLiteral("Projects"), 13);
        QVERIFY(trash > 0 && junk > 0 && target > 0);
        // Calling instance() creates the folder model before the view and the dialogs are built.
        Singleton<MailFolderModel>::instance();
        const QDateTime old(QDate(2019, 5, 1), QTime(12, 0));
        ids.clear();
        const char* names[] = {"alpha", "beta", "gamma", "delta", "eps"};
        for (int i = 0; i < 5; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            ids[name] = env->store(inbox, makeMail(name + QStringLiteral(" subject"), QStringLiteral("Ann <ann@example.com>"),
                                                   QStringLiteral("me@example.com, bob@example.com"), old.addDays(-i),
                                                   name + QStringLiteral(" body")));
            QVERIFY(ids[name] > 0);
        }
        QVERIFY(list()->setCurrentMailFolder(inbox));
        // The model is emptied before the view is built, so rows from the previous test cannot
        // show.
        MailListModel::instance()->clear();
        view.reset(new MailListView());
        view->setLayoutMode(0);
        view->resize(1000, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Called only after the window is exposed.
        view->initAfterShown();
        showFolder(inbox);
        exportDir.reset(new QTemporaryDir);
    }
    // Deletes any writer windows a test opened, then the view, then the model's rows, and only
    // after all of these the engine.
    void cleanup()
    {
        for (MailWriterWindow* w : MailWriterWindow::windows())
            delete w;
        view.reset();
        MailListModel::instance()->clear();
        env.reset();
    }

    // Each row says how the command starts and what should happen. "action X" emits the shared
    // action of that name, and "menu X" triggers the context menu entry whose text is X. The
    // expected word is what commands() branches on. The last row deletes with nothing selected.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("expected");
        const QStringList two{QStringLiteral("beta"), QStringLiteral("delta")};
        const QStringList one{QStringLiteral("gamma")};
        QTest::newRow("delete action") << "action delete" << two << "folder deleted";
        QTest::newRow("completely delete action") << "action completely delete" << one << "gone";
        QTest::newRow("spam action") << "action spam" << two << "folder junk";
        QTest::newRow("read action") << "action read" << two << "read";
        QTest::newRow("star action") << "action star" << two << "starred";
        QTest::newRow("move action") << "action move" << two << "folder target";
        QTest::newRow("copy action") << "action copy" << one << "copied";
        QTest::newRow("export action") << "action export" << two << "exported";
        QTest::newRow("menu delete") << "menu delete" << two << "folder deleted";
        QTest::newRow("menu mark readed") << "menu Mark Readed" << two << "read";
        QTest::newRow("menu mark star") << "menu Mark Star" << one << "starred";
        QTest::newRow("menu spam") << "menu Spam" << one << "folder junk";
        QTest::newRow("menu move") << "menu move to folder" << two << "folder target";
        QTest::newRow("menu completely delete") << "menu completely delete" << one << "gone";
        QTest::newRow("nothing selected") << "action delete" << QStringList() << "unchanged";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, selection);
        QFETCH(QString, expected);
        if (selection.isEmpty())
            view->mailListState()->selectionModel()->clear();
        else
            select(selection);
        QVector<int> chosen;
        for (const QString& name : selection)
            chosen << ids[name];

        // The dialogs that some commands bring up, answered as a user would.
        std::unique_ptr<Answer> answer;
        // Commands that open a dialog get an Answer. Completely delete must ask this exact
        // question and is confirmed. Move and copy pick Projects. Export types the temporary
        // directory into the file dialog's name field and accepts.
        if (expected == QLatin1String("gone")) {
            answer.reset(new Answer([](QWidget* w) {
                auto* box = qobject_cast<Messagebox*>(w);
                QVERIFY(box);
                QCOMPARE(box->text(), QStringLiteral("Do you want to Completely Delete?"));
                box->done(QMessageBox::Ok);
            }));
        } else if (expected == QLatin1String("folder target")) {
            answer.reset(new Answer([this](QWidget* w) { pickTarget(w, target); }));
        } else if (expected == QLatin1String("copied")) {
            answer.reset(new Answer([this](QWidget* w) { pickTarget(w, target); }));
        } else if (expected == QLatin1String("exported")) {
            const QString dir = exportDir->path();
            answer.reset(new Answer([dir](QWidget* w) {
                auto* picker = qobject_cast<QFileDialog*>(w);
                QVERIFY(picker);
                picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir);
                // accept is a slot, so it can be invoked by name through the meta-object.
                QMetaObject::invokeMethod(picker, "accept");
            }));
        }

        if (command.startsWith(QLatin1String("action "))) {
            // mid(7) drops "action ", and mid(5) below drops "menu ".
            const QString name = command.mid(7);
            const QMap<QString, ActionType_e> actions{
                {QStringLiteral("delete"), ACTION_DELETE},     {QStringLiteral("completely delete"), ACTION_COMPLETELY_DELETE},
                {QStringLiteral("spam"), ACTION_SPAM},         {QStringLiteral("read"), ACTION_MARK_READ},
                {QStringLiteral("star"), ACTION_MARK_STAR},    {QStringLiteral("move"), ACTION_MOVE_TO_FOLDER},
                {QStringLiteral("copy"), ACTION_COPY_TO_FOLDER}, {QStringLiteral("export"), ACTION_EXPORT_MAIL}};
            QAction* action = Action(actions.value(name));
            // The data is cleared, so every row emits the action with the same empty data.
            action->setData(QVariant());
            // What the tool bar's buttons do: emit the action's signal.
            emit action->triggered(false);
        } else {
            const QString text = command.mid(5);
            // The menu opens on the last selected row, which keeps a multi-selection. The entry
            // fires from a zero timer after close, so it runs once the menu has gone.
            runMenuOn(selection.last(), [text](QMenu* menu) {
                QAction* entry = menuEntry(menu, text);
                QVERIFY2(entry, qPrintable(entryTexts(menu).join(QLatin1Char(','))));
                menu->close();
                QTimer::singleShot(0, entry, &QAction::trigger);
            });
        }
        // Waits until the dialog has been answered before any outcome is checked.
        if (answer)
            QTRY_VERIFY(answer->done());

        const int beforeTotal = 5;
        // Outcomes are awaited mail by mail with QTRY, since the engine's state may change later.
        // "gone" accepts a mail that no longer exists or has no folder. A copied mail must still
        // be in inbox.
        for (int id : chosen) {
            if (expected == QLatin1String("folder deleted"))
                QTRY_COMPARE(mail()->Folder(id), trash);
            else if (expected == QLatin1String("folder junk"))
                QTRY_COMPARE(mail()->Folder(id), junk);
            else if (expected == QLatin1String("folder target"))
                QTRY_COMPARE(mail()->Folder(id), target);
            else if (expected == QLatin1String("gone"))
                QTRY_VERIFY(!IMailFolder::Instance()->exists(id, -1) || mail()->Folder(id) <= 0);
            else if (expected == QLatin1String("read"))
                QTRY_VERIFY(mail()->isReaded(id));
            else if (expected == QLatin1String("starred"))
                QTRY_VERIFY(mail()->isStar(id));
            else if (expected == QLatin1String("copied"))
                QCOMPARE(mail()->Folder(id), inbox);
        }
        // The copies are counted in target: with the single-mail copy row, Projects must end up
        // holding one mail.
        if (expected == QLatin1String("copied"))
            QTRY_COMPARE(IMailFolder::Instance()->mailNumber(target), chosen.size());
        // One file per chosen mail must appear in the export directory.
        if (expected == QLatin1String("exported"))
            QTRY_COMPARE(QDir(exportDir->path()).entryList(QDir::Files).size(), chosen.size());
        // With nothing selected there is no mail to check one by one. The engine is drained
        // instead, and inbox must still hold all five mails.
        if (expected == QLatin1String("unchanged")) {
            QVERIFY(EngineTest::drainEngine());
            QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), beforeTotal);
        }
        // Mails not chosen stay where they were.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            if (!chosen.contains(it.value()))
                QCOMPARE(mail()->Folder(it.value()), inbox);
    }

    // The Delete key runs the delete action where it is offered, with or without Shift, and nothing at
    // all (no question, no deletion) where it is not: the deleted folder and archives.
    void deleteKey_data()
    {
        // Six rows in all: each of the three folders, with and without Shift.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("deleted");
        for (bool shift : {false, true}) {
            const char* key = shift ? "Shift+Delete" : "Delete";
            QTest::newRow(qPrintable(QStringLiteral("inbox, %1").arg(QLatin1String(key)))) << "inbox" << shift << true;
            QTest::newRow(qPrintable(QStringLiteral("deleted folder, %1").arg(QLatin1String(key))))
                << "deleted folder" << shift << false;
            QTest::newRow(qPrintable(QStringLiteral("archive, %1").arg(QLatin1String(key)))) << "archive" << shift << false;
        }
    }
    void deleteKey()
    {
        QFETCH(QString, where);
        QFETCH(bool, shift);
        QFETCH(bool, deleted);
        int folder = inbox;
        const QStringList two{QStringLiteral("beta"), QStringLiteral("delta")};
        // For the deleted folder, beta and delta are first deleted the normal way, so they can be
        // shown there. For the archive, a new archive folder under the inbox's top-level folder
        // gets two fresh mails, and ids now points beta and delta at those.
        if (where == QLatin1String("deleted folder")) {
            folder = trash;
            QVERIFY(list()->del({ids["beta"], ids["delta"]}));
            QTRY_COMPARE(mail()->Folder(ids["delta"]), trash);
        } else if (where == QLatin1String("archive")) {
            folder = IMailFolder::Instance()->Add(IMailFolder::Instance()->firstLevelMailFolder(inbox),
                                                  QStringLiteral("Archive 2019"), MF_ARCHIVE);
            QVERIFY(folder > 0);
            for (const QString& name : two)
                ids[name] = env->store(folder, makeMail(name + QStringLiteral(" archived"), QStringLiteral("ann@example.com"),
                                                        QStringLiteral("me@example.com"), QDateTime::currentDateTime(),
                                                        name + QStringLiteral(" body")));
        }
        // As the folder tree sets it: the delete button deletes for good in the deleted folder and archives.
        Action(ACTION_DELETE_IS_COMPLETE)->setEnabled(folder != inbox);
        showFolder(folder);
        select(two);
        // The action's enabled state must already equal the expected outcome before the key is
        // pressed.
        QCOMPARE(Action(ACTION_DELETE)->isEnabled(), deleted);

        // Any question that comes up is counted and cancelled.
        QStringList asked;
        // Every 20 ms, any modal dialog has its title recorded and is cancelled. An unexpected
        // question therefore cannot block the test, and it still shows up in asked.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&asked] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked << dialog->windowTitle();
                dialog->done(QMessageBox::Cancel);
            }
        });
        watch.start(20);
        // The key goes to the view itself, not to its viewport.
        QTest::keyClick(view.get(), Qt::Key_Delete, shift ? Qt::ShiftModifier : Qt::NoModifier);
        for (const QString& name : two) {
            if (deleted)
                QTRY_COMPARE(mail()->Folder(ids[name]), trash);
        }
        // Draining the engine and processing events lets any late move or question happen before
        // the final checks.
        QVERIFY(EngineTest::drainEngine());
        QCoreApplication::processEvents();
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QStringLiteral(", "))));
        // From inbox the mails end up in trash. Elsewhere they stay where they were: in trash for
        // the deleted folder, and in the archive for the archive rows.
        for (const QString& name : two)
            QCOMPARE(mail()->Folder(ids[name]), deleted ? trash : folder);
        // Set back, because the shared action outlives this test's environment.
        Action(ACTION_DELETE_IS_COMPLETE)->setEnabled(false);
    }

    // Cancels the completely delete question first and then the folder picker of move. The short
    // wait lets any queued work land, and alpha must still be in inbox.
    void cancelledDialogsChangeNothing()
    {
        select({QStringLiteral("alpha")});
        Answer refuse([](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Cancel); });
        emit Action(ACTION_COMPLETELY_DELETE)->triggered(false);
        QTRY_VERIFY(refuse.done());
        Answer cancelMove([](QWidget* w) { qobject_cast<QDialog*>(w)->done(QMessageBox::Cancel); });
        emit Action(ACTION_MOVE_TO_FOLDER)->triggered(false);
        QTRY_VERIFY(cancelMove.done());
        QTest::qWait(100);
        QCOMPARE(mail()->Folder(ids["alpha"]), inbox);
    }

    // Picks the mail's own folder as the target. After draining, alpha must still be in inbox and
    // inbox must still count five, so nothing was added or lost.
    void moveIntoOwnFolderIsNoError()
    {
        select({QStringLiteral("alpha")});
        Answer pick([this](QWidget* w) { pickTarget(w, inbox); });
        emit Action(ACTION_MOVE_TO_FOLDER)->triggered(false);
        QTRY_VERIFY(pick.done());
        QVERIFY(EngineTest::drainEngine());
        QCOMPARE(mail()->Folder(ids["alpha"]), inbox);
        QCOMPARE(IMailFolder::Instance()->mailNumber(inbox), 5);
    }

    // "Create Distribution Rule": the rule editor prefilled from the selected mail; Ok stores the rule
    // first in its account's list.
    void createRuleFromTheSelection()
    {
        select({QStringLiteral("beta")});
        // The rule editor is confirmed. Any other modal that comes first is cancelled, which still
        // ends the Answer, so the rule count below would then fail.
        Answer ok([](QWidget* w) {
            if (auto* editor = qobject_cast<ADRuleNewDialog*>(w))
                editor->button(QMessageBox::Ok)->click();
            else
                qobject_cast<QDialog*>(w)->done(QMessageBox::Cancel);
        });
        emit Action(ACTION_CREATE_RULE)->triggered(false);
        QTRY_VERIFY(ok.done());
        QList<MailFiterBase> rules;
        // all() returns the count and fills rules. The one stored rule must carry beta's subject
        // and turn on sender matching with its address.
        QCOMPARE(IFilterRule::getInstance()->all(account, rules), 1);
        QCOMPARE(rules.first().subjectKeys, QStringLiteral("beta subject"));
        QVERIFY(rules.first().useSender);
        QVERIFY(rules.first().senderKeys.contains(QStringLiteral("ann@example.com")));
    }

    // A single mail adds the writer entries and a separator in front. With several mails only the
    // entries that work on a set remain. "|" stands for a separator.
    void menuEntries_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("one mail") << QStringList{"beta"}
                                  << QStringList{"reply", "reply all", "forward", "edit again", "|", "Mark Readed", "Mark Star",
                                                 "move to", "|", "Spam", "Export mail", "delete", "completely delete"};
        QTest::newRow("several mails") << QStringList{"beta", "gamma"}
                                       << QStringList{"Mark Readed", "Mark Star", "move to", "|", "Spam", "Export mail",
                                                      "delete", "completely delete"};
    }
    void menuEntries()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, entries);
        select(selection);
        QStringList shown;
        runMenuOn(selection.last(), [&shown](QMenu* menu) {
            shown = entryTexts(menu);
            menu->close();
        });
        QCOMPARE(shown, entries);
        // A right press keeps a multi-selection it falls into.
        QCOMPARE(view->selectedMailIDs().size(), selection.size());
    }

    // A right press outside the selection replaces it with the pressed row alone.
    void rightPressSelectsTheRowAlone()
    {
        select({QStringLiteral("alpha"), QStringLiteral("beta")});
        runMenuOn(QStringLiteral("delta"), [](QMenu* menu) { menu->close(); });
        QCOMPARE(view->selectedMailIDs(), (QSet<int>{ids["delta"]}));
    }

    // A left click must leave no popup open; the 50 ms wait gives one time to appear.
    void leftPressShowsNoMenu()
    {
        select({QStringLiteral("alpha")});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(QStringLiteral("beta")).center());
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // When every selected mail is read, the menu offers Mark UnReaded, and triggering it clears
    // read on both mails.
    void allReadOffersUnread()
    {
        for (const QString& name : {QStringLiteral("beta"), QStringLiteral("gamma")})
            QVERIFY(mail()->SetReaded(ids[name], true));
        select({QStringLiteral("beta"), QStringLiteral("gamma")});
        runMenuOn(QStringLiteral("gamma"), [](QMenu* menu) {
            QAction* entry = menuEntry(menu, QStringLiteral("Mark UnReaded"));
            QVERIFY(entry);
            menu->close();
            QTimer::singleShot(0, entry, &QAction::trigger);
        });
        QTRY_VERIFY(!mail()->isReaded(ids["beta"]) && !mail()->isReaded(ids["gamma"]));
    }

    void writersFromTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("mode");
        // The numbers are the values that mode() reports for a writer opened from each entry.
        QTest::newRow("reply") << "reply" << 1;
        QTest::newRow("reply all") << "reply all" << 3;
        QTest::newRow("forward") << "forward" << 5;
        QTest::newRow("edit again") << "edit again" << 6;
    }
    // Exactly one visible writer window must open, in the entry's mode; cleanup deletes it.
    void writersFromTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(int, mode);
        select({QStringLiteral("beta")});
        runMenuOn(QStringLiteral("beta"), [entry](QMenu* menu) {
            QAction* a = menuEntry(menu, entry);
            QVERIFY(a);
            menu->close();
            QTimer::singleShot(0, a, &QAction::trigger);
        });
        QTRY_COMPARE(MailWriterWindow::windows().size(), 1);
        MailWriterWindow* writer = MailWriterWindow::windows().first();
        QCOMPARE(writer->mode(), mode);
        QVERIFY(writer->isVisible());
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
