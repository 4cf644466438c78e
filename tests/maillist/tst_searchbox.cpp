// The quick search box, the advanced panel and the list pane over a real engine store: typed words
// narrow the list to exactly the matching mails, tokens are deleted whole, the panel and the box
// mirror each other without extra searches, the sort bar follows the engine.
#include "MailListTestEnv.h"
#include "../shared/TypedKeys.h"

#include "maillist/MailList.h"
#include "maillist/MailListHeaderAbv.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailSearchEdit.h"
#include "maillist/SearchComboBoxItemWget.h"
#include "maillist/SearchEditItemWget.h"
#include "maillist/SearchconditionWget.h"
#include "maillist/SeniorSearchWget.h"
#include "gantry/ComboBox.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailList.h"
#include "tessel/Singleton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace MailListTest;

class TestSearchBox : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    int inbox = -1;
    int account = -1;
    QMap<QString, int> ids;
    MailListModel* model() { return MailListModel::instance(); }
    IMailList* list() { return Singleton<IMailList>::instance(); }

    // The text part of a search is answered on the word index's thread: checks of the listed mails wait
    // for its answer (QTRY_COMPARE) rather than count on it arriving before search() returns.
    QSet<int> listed() const
    {
        const QVector<int> all = Singleton<IMailList>::instance()->allMails();
        return QSet<int>(all.begin(), all.end());
    }
    // Mails the model shows, read through its rows as the view does.
    QSet<int> modelRows()
    {
        QSet<int> out;
        for (int g = 0; g < model()->rowCount(); ++g) {
            const QModelIndex group = model()->index(g, 0);
            for (int r = 0; r < model()->rowCount(group); ++r)
                out.insert(model()->index(r, 0, group).data(MailListModel::IdRole).toInt());
        }
        return out;
    }
    QSet<int> idsOf(const QStringList& names) const
    {
        QSet<int> out;
        for (const QString& n : names)
            out.insert(ids.value(n));
        return out;
    }
    // Types as a user does: one character after the other at the end of the box.
    static void type(QLineEdit* edit, const QString& text)
    {
        for (QChar c : text) {
            edit->setCursorPosition(edit->text().length());
            edit->insert(QString(c));
        }
    }

private slots:
    void init()
    {
        env.reset();
        env.reset(new Env());
        QVERIFY(env->started);
        account = env->addAccount(QStringLiteral("me@example.com"));
        QVERIFY(account > 0);
        inbox = IMailFolder::Instance()->inboxID(account);
        // Seed through the engine's bulk store, the path its imports take.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        struct Seed { const char* name; const char* subject; const char* from; const char* body; int ageDays; };
        const Seed seeds[] = {
            {"alpha", "quarterly report", "Carol <carol@example.com>", "the numbers are in", 2},
            {"beta", "lunch plans", "Bob <bob@example.com>", "pizza on friday", 20},
            {"gamma", "report draft", "Dave <dave@example.com>", "see the zebra chart", 400},
            {"delta", "holiday", "bob@example.com", "the report is late", 3},
        };
        QList<QByteArray> raws;
        for (const Seed& s : seeds)
            raws << makeMail(QString::fromUtf8(s.subject), QString::fromUtf8(s.from), QStringLiteral("me@example.com"),
                             now.addDays(-s.ageDays), QString::fromUtf8(s.body));
        QStringList errors;
        QCOMPARE(MarrowCore::get()->storeMessages(inbox, raws, 0, &errors).size(), 4);
        // Their words are in the word index first: a search shows a mail whose words are still queued as a
        // possible hit, and the cases count the exact ones.
        QCOMPARE(MarrowCore::get()->textSearch(QString(), QStringLiteral("report")).size(), 3);
        QVERIFY(list()->setCurrentMailFolder(inbox));
        ids.clear();
        for (int id : list()->allMails())
            ids.insert(Singleton<IMail>::instance()->Subject(id), id);
        QCOMPARE(ids.size(), 4);
        // Name the mails by their seed names.
        QMap<QString, int> named;
        named["alpha"] = ids.value("quarterly report");
        named["beta"] = ids.value("lunch plans");
        named["gamma"] = ids.value("report draft");
        named["delta"] = ids.value("holiday");
        ids = named;
        model()->clear();
    }
    void cleanup()
    {
        model()->clear();
        env.reset();
    }

    void typedWordNarrowsTheList()
    {
        MailSearchEdit box;
        type(&box, QStringLiteral("report"));
        QCOMPARE(box.text(), QStringLiteral("report"));
        QCOMPARE(box.searchCount(), 0);           // typing alone does not search
        QTRY_COMPARE(listed().size(), 4);
        type(&box, QStringLiteral(" "));
        QCOMPARE(box.searchCount(), 1);
        QCOMPARE(box.text(), QStringLiteral("text:report "));
        QCOMPARE(box.keys(), (KeyList{qMakePair(QStringLiteral("report"), SEARCH_TEXT)}));
        // Body or subject holds "report": alpha, gamma (subject) and delta (body).
        QTRY_COMPARE(listed(), idsOf({"alpha", "gamma", "delta"}));
        QTRY_COMPARE(modelRows(), idsOf({"alpha", "gamma", "delta"}));

        // A second word narrows further.
        type(&box, QStringLiteral("zebra "));
        QCOMPARE(box.text(), QStringLiteral("text:report text:zebra "));
        QTRY_COMPARE(listed(), idsOf({"gamma"}));

        // Deleting the trailing space makes "zebra" editable again without searching.
        const int searches = box.searchCount();
        box.setCursorPosition(box.text().length());
        box.backspace();
        QCOMPARE(box.text(), QStringLiteral("text:report zebra"));
        QCOMPARE(box.searchCount(), searches);
        QCOMPARE(box.fragment(), QStringLiteral("zebra"));

        // Select all + delete clears everything and the model's search, without sig_clear.
        QSignalSpy sync(&box, &MailSearchEdit::sigSyncData);
        QSignalSpy cleared(&box, &MailSearchEdit::sig_clear);
        box.selectAll();
        box.del();
        QCOMPARE(box.text(), QString());
        QVERIFY(box.keys().isEmpty());
        QVERIFY(model()->keysEmpty());
        QTRY_COMPARE(listed().size(), 4);
        QCOMPARE(sync.count(), 1);
        QVERIFY((sync.at(0).at(0).value<QMap<int, QString>>().isEmpty()));
        QCOMPARE(cleared.count(), 0);
    }

    void deletingATokenRemovesItsKey()
    {
        MailSearchEdit box;
        box.slot_search(KeyList{qMakePair(QStringLiteral("30"), SEARCH_DATE), qMakePair(QStringLiteral("bob"), SEARCH_SENDER)});
        box.slot_update(QStringLiteral("date:in one month sender:bob "), box.keys());
        QTRY_COMPARE(listed(), idsOf({"beta", "delta"}));
        // Backspace inside the sender token (after the date token shown as its label).
        box.setCursorPosition(22);
        box.backspace();
        QCOMPARE(box.keys(), (KeyList{qMakePair(QStringLiteral("30"), SEARCH_DATE)}));
        QCOMPARE(box.text(), QStringLiteral("date:in one month "));
        QTRY_COMPARE(listed(), idsOf({"alpha", "beta", "delta"}));

        // A character typed inside a token is undone.
        box.setCursorPosition(3);
        box.insert(QStringLiteral("X"));
        QCOMPARE(box.text(), QStringLiteral("date:in one month "));
    }

    void dropdownScope()
    {
        QWidget window;
        auto* box = new MailSearchEdit(&window);
        window.show();
        type(box, QStringLiteral("bob"));
        QVERIFY(box->dropdown()->isVisible());
        QCOMPARE(box->dropdown()->count(), 5);
        QCOMPARE(box->dropdown()->item(0)->text(), QStringLiteral("  sender    bob"));
        emit box->dropdown()->itemClicked(box->dropdown()->item(0));
        QCOMPARE(box->text(), QStringLiteral("sender:bob "));
        QTRY_COMPARE(listed(), idsOf({"beta", "delta"}));
        // A row chosen with nothing typed searches with the committed keys alone.
        type(box, QStringLiteral("x"));
        box->backspace();
        emit box->dropdown()->itemClicked(box->dropdown()->item(2));
        QCOMPARE(box->keys(), (KeyList{qMakePair(QStringLiteral("bob"), SEARCH_SENDER)}));
    }

    void contactSearchIsOneShot()
    {
        MailSearchEdit box;
        box.slot_search(KeyList{qMakePair(QString::number(account), SEARCH_ACCOUNT_ID),
                                qMakePair(QStringLiteral("me@example.com"), SEARCH_ACCOUNT),
                                qMakePair(QStringLiteral("bob@example.com"), SEARCH_CONTACT)});
        QVERIFY(box.isOneShot());
        QVERIFY(box.keys().isEmpty());
        QVERIFY(!model()->keysEmpty());
        QTRY_COMPARE(listed(), idsOf({"beta", "delta"}));
    }

    void advancedPanelSearches()
    {
        MailList pane;
        SeniorSearchWget* panel = pane.searchPanel();
        MailSearchEdit* box = pane.searchEdit();
        QCOMPARE(panel->shownTypes(), (QList<int>{0, 1, 2, 3}));
        auto* subject = qobject_cast<SearchEditItemWget*>(panel->fieldWidget(2));
        QVERIFY(subject);
        QSignalSpy changed(panel, &SeniorSearchWget::sig_textChange);
        subject->setText(QStringLiteral("report draft"));
        QVERIFY(changed.count() > 0);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("search theme:report draft "));
        QCOMPARE(changed.last().at(1).value<KeyList>(),
                 (KeyList{qMakePair(QString(), SEARCH_SENDER), qMakePair(QString(), SEARCH_RECIPIENTS),
                          qMakePair(QStringLiteral("report draft"), SEARCH_SUBJECT), qMakePair(QString(), SEARCH_TEXT)}));
        QCOMPARE(box->text(), QStringLiteral("search theme:report draft "));
        emit subject->lineEdit()->returnPressed();
        QTRY_COMPARE(listed(), idsOf({"gamma"}));

        // The date range searches at once; "no limit" drops the date key.
        pane.conditionPopup()->box(5)->setChecked(true);
        QCOMPARE(panel->shownTypes(), (QList<int>{0, 1, 2, 3, 5}));
        QCOMPARE(subject->text(), QStringLiteral("report draft"));   // the remembered text stays
        auto* date = qobject_cast<SearchComboBoxItemWget*>(panel->fieldWidget(5));
        QVERIFY(date);
        subject->setText(QString());   // clearing a field searches at once
        QVERIFY(model()->keysEmpty());
        QSignalSpy started(panel, &SeniorSearchWget::sig_startSearch);
        date->comboBox()->setCurrentIndex(4);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.last().at(0).value<KeyList>(),
                 (KeyList{qMakePair(QString(), SEARCH_SENDER), qMakePair(QString(), SEARCH_RECIPIENTS),
                          qMakePair(QString(), SEARCH_SUBJECT), qMakePair(QString(), SEARCH_TEXT),
                          qMakePair(QStringLiteral("14"), SEARCH_DATE)}));
        QTRY_COMPARE(listed(), idsOf({"alpha", "delta"}));
        date->comboBox()->setCurrentIndex(0);
        QVERIFY(model()->keysEmpty());
        QTRY_COMPARE(listed().size(), 4);

        // Unchecking "theme" removes the field; checking it again restores its text.
        subject->setText(QStringLiteral("lunch"));
        pane.conditionPopup()->box(2)->setChecked(false);
        QVERIFY(!panel->fieldWidget(2));
        pane.conditionPopup()->box(2)->setChecked(true);
        QCOMPARE(qobject_cast<SearchEditItemWget*>(panel->fieldWidget(2))->text(), QStringLiteral("lunch"));
    }

    // Keys typed right after a click on the advanced search's switch go into the first condition the
    // panel shows (never to the switch, where a Space would close the panel again); Return searches.
    void advancedPanelTakesKeysAtOnce_data()
    {
        QTest::addColumn<QList<int>>("unchecked");   // conditions switched off before the panel opens
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<int>("field");              // the condition that holds the text afterwards
        QTest::addColumn<QStringList>("found");      // with Enter: the mails listed
        QTest::newRow("sender, Return") << QList<int>{} << "carol" << true << 0 << QStringList{"alpha"};
        QTest::newRow("a space keeps the panel") << QList<int>{} << "b b" << false << 0 << QStringList{};
        QTest::newRow("theme first, Return") << QList<int>{0, 1} << "report draft" << true << 2
                                             << QStringList{"gamma"};
    }
    void advancedPanelTakesKeysAtOnce()
    {
        QFETCH(QList<int>, unchecked);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(int, field);
        QFETCH(QStringList, found);
        MailList pane;
        pane.resize(900, 500);
        for (int type : unchecked)
            pane.conditionPopup()->box(type)->setChecked(false);
        pane.show();
        QVERIFY(QTest::qWaitForWindowActive(&pane));
        QTest::mouseClick(pane.advancedToggle(), Qt::LeftButton);
        QVERIFY(pane.searchPanel()->isVisible());
        TypedKeys::type(typed);
        if (enter)
            TypedKeys::press(Qt::Key_Return);
        QVERIFY(pane.advancedToggle()->isChecked());
        QVERIFY(pane.searchPanel()->isVisible());
        auto* holder = qobject_cast<SearchEditItemWget*>(pane.searchPanel()->fieldWidget(field));
        QVERIFY(holder);
        QCOMPARE(holder->text(), typed);
        if (enter)
            QTRY_COMPARE(listed(), idsOf(found));
    }

    // Typed into the panel and confirmed with Return: the panel hands on a pair per field shown, the
    // empty ones too; the box keeps only the filled one and the search finds the same mails.
    void panelHandsOnEveryFieldToTheBox()
    {
        MailList pane;
        pane.resize(900, 500);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        SeniorSearchWget* panel = pane.searchPanel();
        auto* subject = qobject_cast<SearchEditItemWget*>(panel->fieldWidget(2));
        QVERIFY(subject);
        QSignalSpy started(panel, &SeniorSearchWget::sig_startSearch);
        subject->lineEdit()->setFocus();
        QTest::keyClicks(subject->lineEdit(), QStringLiteral("report draft"));
        QTest::keyClick(subject->lineEdit(), Qt::Key_Return);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.last().at(0).value<KeyList>(),
                 (KeyList{qMakePair(QString(), SEARCH_SENDER), qMakePair(QString(), SEARCH_RECIPIENTS),
                          qMakePair(QStringLiteral("report draft"), SEARCH_SUBJECT), qMakePair(QString(), SEARCH_TEXT)}));
        QTRY_COMPARE(listed(), idsOf({"gamma"}));
        QCOMPARE(pane.searchEdit()->text(), QStringLiteral("search theme:report draft "));
    }

    void quickSearchFillsThePanelWithoutExtraSearches()
    {
        MailList pane;
        SeniorSearchWget* panel = pane.searchPanel();
        MailSearchEdit* box = pane.searchEdit();
        auto* subject = qobject_cast<SearchEditItemWget*>(panel->fieldWidget(2));
        {
            const QSignalBlocker quiet(panel);
            subject->setText(QStringLiteral("old"));
        }
        QSignalSpy started(panel, &SeniorSearchWget::sig_startSearch);
        QSignalSpy changed(panel, &SeniorSearchWget::sig_textChange);
        const int before = box->searchCount();
        type(box, QStringLiteral("zebra "));
        QCOMPARE(box->searchCount(), before + 1);   // one search, not one per mirrored field
        QCOMPARE(started.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box->text(), QStringLiteral("text:zebra "));
        QTRY_COMPARE(listed(), idsOf({"gamma"}));
        // The body field shows the key; the emptied subject field did not search.
        QCOMPARE(qobject_cast<SearchEditItemWget*>(panel->fieldWidget(3))->text(), QStringLiteral("zebra"));
        QCOMPARE(subject->text(), QString());

        // Typing after the panel's summary extends it instead of being refused.
        subject->setText(QStringLiteral("lunch"));
        QCOMPARE(box->text(), QStringLiteral("search theme:lunch search body:zebra "));
        type(box, QStringLiteral("x"));
        QCOMPARE(box->fragment(), QStringLiteral("x"));

        // An attachment key without body text checks "attr" and adds that field.
        box->selectAll();
        box->del();
        box->slot_update(QString(), KeyList());
        type(box, QStringLiteral("pdf"));
        emit box->dropdown()->itemClicked(box->dropdown()->item(4));
        QVERIFY(pane.conditionPopup()->box(4)->isChecked());
        QCOMPARE(qobject_cast<SearchEditItemWget*>(panel->fieldWidget(4))->text(), QStringLiteral("pdf"));
    }

    void clearButtonClearsOnce()
    {
        MailList pane;
        MailSearchEdit* box = pane.searchEdit();
        type(box, QStringLiteral("zebra "));
        QVERIFY(!model()->keysEmpty());
        QSignalSpy cleared(box, &MailSearchEdit::sig_clear);
        QSignalSpy keys(model(), &MailListModel::sigKeysChanged);
        box->clearButton()->click();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(keys.count(), 1);
        QVERIFY(model()->keysEmpty());
        QTRY_COMPARE(listed().size(), 4);
    }

    void paneLayoutByWidth()
    {
        MailList pane;
        pane.resize(530, 400);
        pane.show();
        pane.setOrientation(1);
        QVERIFY(pane.isStacked());
        QVERIFY(!pane.sortBar()->isHidden());
        QVERIFY(pane.mailListView()->header()->isHidden());
        QCOMPARE(pane.mailListView()->layoutMode(), 1);
        pane.resize(531, 400);
        QVERIFY(pane.sortBar()->isHidden());
        QVERIFY(!pane.mailListView()->header()->isHidden());
        QCOMPARE(pane.mailListView()->layoutMode(), 0);
        pane.setOrientation(2);
        pane.resize(300, 400);
        QVERIFY(!pane.isStacked());
        QVERIFY(pane.sortBar()->isHidden());
        QCOMPARE(pane.mailListView()->layoutMode(), 0);
    }

    void paneTitleAndContact()
    {
        MailList pane;
        list()->refresh();
        QTRY_VERIFY(pane.titleText().endsWith(QStringLiteral("(total4package)")));
        // No selection: the account comes from the current folder.
        pane.viewContactMails(-1, QStringLiteral("Bob <bob@example.com>"));
        QCOMPARE(pane.contactName(), QStringLiteral("Bob"));
        QTRY_COMPARE(listed(), idsOf({"beta", "delta"}));
        QTRY_COMPARE(pane.titleText(), QStringLiteral("Contact: Bob"));
        QVERIFY(pane.searchEdit()->isOneShot());
        // A folder change withdraws the contact search although the box is empty.
        pane.onFolderSelectionChanged();
        QVERIFY(model()->keysEmpty());
        QTRY_COMPARE(listed().size(), 4);
        // The address book's request with no mail selected still finds the account.
        pane.viewContactFromAddressBook(QStringLiteral("carol@example.com"));
        QTRY_COMPARE(listed(), idsOf({"alpha"}));
        pane.onFolderSelectionChanged();
        QTRY_COMPARE(listed().size(), 4);
        // Without an address nothing happens.
        pane.viewContactMails(-1, QString());
        QVERIFY(model()->keysEmpty());
    }

    // The box names the folder it searches, and the advanced search's switch says what it is.
    void boxNamesTheFolderAndTheToggleItsUse()
    {
        MailList pane;
        const int drafts = IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_DRAFTS);
        for (int folder : {inbox, drafts}) {
            QVERIFY(list()->setCurrentMailFolder(folder));
            list()->refresh();
            const QString name = IMailFolder::Instance()->GetName(folder);
            QTRY_COMPARE(pane.searchEdit()->placeholderText(), QStringLiteral("Search %1").arg(name));
        }
        QVERIFY(!pane.advancedToggle()->text().isEmpty());
        QVERIFY(!pane.advancedToggle()->toolTip().isEmpty());
    }

    // A folder renamed while it is shown: the title and the search box name it by its new name.
    void titleAndBoxFollowARename()
    {
        MailList pane;
        const int folder = IMailFolder::Instance()->Add(IMailFolder::Instance()->firstLevelMailFolder(inbox),
                                                        QStringLiteral("Projects"), MF_USER);
        QVERIFY(folder > 0);
        QVERIFY(list()->setCurrentMailFolder(folder));
        list()->refresh();
        QTRY_COMPARE(pane.searchEdit()->placeholderText(), QStringLiteral("Search Projects"));
        QVERIFY2(pane.titleText().startsWith(QStringLiteral("Projects")), qPrintable(pane.titleText()));
        QVERIFY(IMailFolder::Instance()->Rename(folder, QStringLiteral("Plans 2025"), QString(), 1));
        QTRY_COMPARE(pane.searchEdit()->placeholderText(), QStringLiteral("Search Plans 2025"));
        QVERIFY2(pane.titleText().startsWith(QStringLiteral("Plans 2025")), qPrintable(pane.titleText()));
    }

    void screenshot()
    {
        const QByteArray out = qgetenv("ZEDO_SHOT");
        if (out.isEmpty())
            QSKIP("set ZEDO_SHOT to a PNG path to look at the pane");
        MailList pane;
        pane.resize(500, 420);
        pane.show();
        pane.setOrientation(1);
        pane.advancedToggle()->click();
        type(pane.searchEdit(), QStringLiteral("report "));
        QTest::qWait(50);
        pane.grab().save(QString::fromLocal8Bit(out));
    }

    // The order icon and the drop-down arrow have pictures; a click on the icon turns the order and
    // the picture with it.
    void sortBarIconsShow()
    {
        MailListHeaderAbv bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        model()->sortBy(SORT_TIME);
        auto* arrow = bar.findChild<QPushButton*>(QStringLiteral("m_arrowButton"));
        auto* order = bar.findChild<QPushButton*>(QStringLiteral("m_orderIconButton"));
        QVERIFY(arrow && order);
        QVERIFY(!arrow->icon().pixmap(16, 16).isNull());
        QTRY_VERIFY(!order->icon().pixmap(16, 16).isNull());
        const QImage before = order->icon().pixmap(16, 16).toImage();
        const bool descending = list()->sortingOrder();
        QTest::mouseClick(order, Qt::LeftButton);
        QTRY_COMPARE(list()->sortingOrder(), !descending);
        QTRY_VERIFY(order->icon().pixmap(16, 16).toImage() != before);
        QVERIFY(!order->icon().pixmap(16, 16).isNull());
        QTest::mouseClick(order, Qt::LeftButton);
        QTRY_COMPARE(list()->sortingOrder(), descending);
    }

    void sortBarFollowsTheEngine()
    {
        MailListHeaderAbv bar;
        QCOMPARE(bar.columnText(), QString());   // no text before the first list event
        model()->sortBy(SORT_SIZE);
        QTRY_COMPARE(bar.columnText(), QStringLiteral("Size"));
        QCOMPARE(bar.orderText(), list()->sortingOrder() ? QStringLiteral("Biggest") : QStringLiteral("Smallest"));
        const bool before = list()->sortingOrder();
        model()->sortBy(SORT_SIZE);   // the current column again reverses the order
        QTRY_COMPARE(bar.descendingChecked(), !before);
        // An event of another kind leaves the bar alone.
        MailListChange removed;
        removed.kind = 3;
        const QString text = bar.orderText();
        MailListHeaderAbv::notifyCallback(EV_MAIL_LIST_CHANGED, &removed, &bar);
        QTest::qWait(10);
        QCOMPARE(bar.orderText(), text);
        model()->sortBy(SORT_TIME);
    }
};

QTEST_MAIN(TestSearchBox)
#include "tst_searchbox.moc"
