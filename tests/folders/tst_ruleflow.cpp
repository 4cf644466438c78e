// Rules written in the editor act on mail that arrives through the loopback servers (POP3, and the
// IMAP inbox): each row makes a rule for a fresh mailbox, receives its mail, looks where each mail
// landed and which mail the new-mail popup was told of.
#include "FolderTestEnv.h"
#include "../marrow_net/TestServers.h"
#include "../shared/BusRecord.h"

#include "folders/ADRuleNewDialog.h"
#include "gantry/ComboBox.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMail.h"
#include "marrow/IMailReceiver.h"
#include "marrow/NetTransport.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace FolderTest;

namespace {

// The new mail announced to the popup (EV_NEW_MAIL), raised on the engine's threads.
EngineTest::BusRecord<NewMailData> g_announced;

void onMail(int event, void* data, void*)
{
    if (event != EV_NEW_MAIL)
        return;
    if (const NewMailData* mail = busPayload<EV_NEW_MAIL>(data))
        g_announced.add(*mail);
}

}

class TestRuleFlow : public QObject {
    Q_OBJECT
    TestServers servers = TestServers::fromEnv();
    std::unique_ptr<Env> env;
    int users = 0;

    int addAccount(const QString& user, bool imap)
    {
        const MailAccount a = EngineTest::serverAccount(servers, user + QStringLiteral("@example.com"),
                                                        imap ? QStringLiteral("IMAP") : QStringLiteral("POP"),
                                                        servers.port(imap ? "imaps" : "pop3s"));
        return EngineTest::addServerAccount(servers, a, user);
    }

    // What the worker handed to this thread gets 50 ms more.
    static bool drainWorker() { return EngineTest::drainEngine(50); }

    static QStringList subjects(int folder)
    {
        QStringList out;
        for (int id : MarrowCore::get()->viewIds(folder))
            out << Singleton<IMail>::instance()->Subject(id);
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(servers.ready(), "the rule test servers are not running");
        env = std::make_unique<Env>();
        QVERIFY(env->started);
        AddNotify(NOTIFY_MAIL, onMail, this);
    }
    void cleanupTestCase()
    {
        DeleteNotify(onMail, this);
        env.reset();
    }

    // The rule as written in the editor, then the subjects the action took (to the rule's folder, to Junk
    // or to the deleted folder) out of the five that arrive. The popup is told of every arriving mail but
    // those a rule deleted or moved to Junk.
    void arrivingMail_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("size");   // KB, "" for no size condition
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("junk");      // moved to the account's Junk folder, not to "Sorted"
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("POP3: subject keyword, move") << false << "" << "" << "invoice" << "" << false << false << false
                                                     << false << QStringList{"Your invoice INV-20931"};
        QTest::newRow("POP3: picked contact or subject, move")
            << false << "Carla Ruiz<carla@example.com>;" << "" << "budget" << "" << false << false << false << false
            << QStringList{"Lunch on Friday?", "Re: Budget 2027 draft"};
        QTest::newRow("POP3: recipient and size below 1 KB, all, delete")
            << false << "" << "Alice Moreau" << "" << "1" << true << true << true << false
            << QStringList{"Lunch on Friday?", "Re: Budget 2027 draft", "Welcome to the November newsletter"};
        QTest::newRow("POP3: size at least 1 KB takes nothing") << false << "" << "" << "" << "1" << false << false << false
                                                                << false << QStringList{};
        QTest::newRow("POP3: subject keyword, move to Junk") << false << "" << "" << "lunch;newsletter" << "" << false
                                                             << false << false << true
                                                             << QStringList{"Lunch on Friday?", "Welcome to the November newsletter"};
        QTest::newRow("IMAP inbox: sender keywords, delete") << true << "nobody;billing@" << "" << "" << "" << false << false
                                                             << true << false << QStringList{"Your invoice INV-20931"};
    }
    void arrivingMail()
    {
        QFETCH(bool, imap);
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, size);
        QFETCH(bool, less);
        QFETCH(bool, all);
        QFETCH(bool, remove);
        QFETCH(bool, junk);
        QFETCH(QStringList, taken);
        // Named after this process too: a repeated run on the same servers must not meet its own users.
        const QString user = QStringLiteral("rule%1x%2").arg(QCoreApplication::applicationPid()).arg(++users);
        QVERIFY(servers.run(QStringLiteral("add-user"), user));
        const int account = addAccount(user, imap);
        QVERIFY(account > 0);
        const int inbox = Env::folder(account, 3);
        const int target = junk ? Env::folder(account, MF_JUNK) : imap ? -1 : Env::add(account, QStringLiteral("Sorted"));

        ADRuleNewDialog editor(nullptr);
        editor.setAccountID(account);
        editor.show();
        editor.nameEdit()->setText(QStringLiteral("row rule"));
        editor.senderCheck()->setChecked(!sender.isEmpty());
        editor.senderEdit()->setText(sender);
        editor.recipientsCheck()->setChecked(!recipients.isEmpty());
        editor.recipientsEdit()->setText(recipients);
        editor.subjectCheck()->setChecked(!subject.isEmpty());
        editor.subjectEdit()->setText(subject);
        editor.sizeCheck()->setChecked(!size.isEmpty());
        editor.sizeEdit()->setText(size);
        editor.compareCombo()->setCurrentIndex(less ? 1 : 0);
        (all ? editor.allButton() : editor.anyButton())->setChecked(true);
        (remove ? editor.deleteButton() : editor.moveButton())->setChecked(true);
        if (target > 0)
            editor.setFolder(target);
        editor.button(QMessageBox::Ok)->click();
        QCOMPARE(editor.result(), int(QMessageBox::Ok));
        QList<MailFiterBase> rules{editor.rule()};
        QCOMPARE(IFilterRule::getInstance()->save(account, rules), 0);

        g_announced.clear();
        QVERIFY(Singleton<IMailReceiver>::instance()->syncAccount(account));
        QVERIFY(drainWorker());
        const int where = remove ? Env::folder(account, 6) : target;
        QTRY_COMPARE(subjects(inbox).size() + subjects(where).size(), 5);
        QTRY_COMPARE(subjects(where), taken);
        for (const QString& s : taken)
            QVERIFY(!subjects(inbox).contains(s));
        QStringList expected = subjects(inbox) + (remove || junk ? QStringList() : subjects(where));
        expected.sort();
        QTRY_COMPARE(g_announced.size(), 1);
        QStringList announced;
        for (int id : g_announced.first().newMailIDs)
            announced << Singleton<IMail>::instance()->Subject(id);
        announced.sort();
        QCOMPARE(announced, expected);
        QCOMPARE(g_announced.first().mailCount, int(expected.size()));
    }
};

QTEST_MAIN(TestRuleFlow)
#include "tst_ruleflow.moc"
