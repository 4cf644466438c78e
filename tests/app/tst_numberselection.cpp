// The question how many older mails to fetch: the counts offered, and what each choice reports, driven
// with the mouse over a real engine.
#include "NumberSelectionDialog.h"

#include "../shared/EngineTestEnv.h"
#include "gantry/ComboBox.h"
#include "marrow/IMailFolder.h"

#include <QLabel>
#include <QRadioButton>
#include <QtTest>

// Checks the dialog that asks how many older mails to fetch, against one engine environment and
// one account that initTestCase builds once and cleanupTestCase deletes. counts compares the
// static list of offered counts with a table. choices opens a real dialog on the account's inbox
// with 250 mails, clicks a radio button with the mouse and reads back the reported choice and
// count.
class TestNumberSelection : public QObject {
    Q_OBJECT
    EngineTest::Env* m_env = nullptr;
    int m_inbox = -1;

private slots:
    void initTestCase()
    {
        m_env = new EngineTest::Env;
        QVERIFY(m_env->started);
        const int account = EngineTest::Env::addAccount(QStringLiteral("older@example.com"));
        QVERIFY(account > 0);
        // The inbox of the freshly added account is the folder every dialog in choices is opened
        // on.
        m_inbox = IMailFolder::Instance()->inboxID(account);
        QVERIFY(m_inbox > 0);
    }
    void cleanupTestCase() { delete m_env; }

    void counts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("0") << 0 << QStringList();
        QTest::newRow("80") << 80 << QStringList{"80"};
        QTest::newRow("100") << 100 << QStringList{"100"};
        // Past 100 the list steps by hundreds up to 600, and the exact count is added when the
        // steps fall short of it, as 101 gives 100 then 101.
        QTest::newRow("101") << 101 << QStringList{"100", "101"};
        QTest::newRow("250") << 250 << QStringList{"100", "200", "250"};
        QTest::newRow("600") << 600 << QStringList{"100", "200", "300", "400", "500", "600"};
        QTest::newRow("650") << 650 << QStringList{"100", "200", "300", "400", "500", "600", "650"};
        // 700 is not appended, so the list stops at 600.
        QTest::newRow("700") << 700 << QStringList{"100", "200", "300", "400", "500", "600"};
        QTest::newRow("1234") << 1234 << QStringList{"100", "200", "300", "400", "500", "600", "1234"};
    }

    void counts()
    {
        QFETCH(int, count);
        QFETCH(QStringList, entries);
        QCOMPARE(NumberSelectionDialog::countEntries(count), entries);
    }

    void choices_data()
    {
        QTest::addColumn<QString>("button");   // empty: as the dialog opens
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("count");
        // With no click the dialog reports the recent choice and the first entry, 100.
        QTest::newRow("opens on the most recent") << QString() << int(NumberSelectionDialog::CollectRecent) << 100;
        // Choosing all reports -1 as the count.
        QTest::newRow("all") << "m_allButton" << int(NumberSelectionDialog::CollectAll) << -1;
        QTest::newRow("none still names the list's number") << "m_noneButton"
                                                            << int(NumberSelectionDialog::CollectNone) << 100;
    }

    void choices()
    {
        QFETCH(QString, button);
        QFETCH(int, choice);
        QFETCH(int, count);
        NumberSelectionDialog dialog(m_inbox, 250);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The message label must show the total of 250 passed to the dialog.
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("m_messageLabel"))->text().contains(QStringLiteral("250")));
        if (!button.isEmpty()) {
            auto* radio = dialog.findChild<QRadioButton*>(button);
            QVERIFY(radio);
            // The click lands 6 pixels in from the left edge, halfway down the button.
            QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
        }
        QCOMPARE(dialog.collectChoice(), choice);
        QCOMPARE(dialog.collectCount(), count);
        auto* combo = dialog.findChild<ComboBox*>(QStringLiteral("m_countCombo"));
        // With 250 mails the combo holds 100, 200, 250, so index 2 selects 250.
        combo->setCurrentIndex(2);
        if (choice == NumberSelectionDialog::CollectRecent)
            QCOMPARE(dialog.collectCount(), 250);
    }
};

QTEST_MAIN(TestNumberSelection)
#include "tst_numberselection.moc"
