// Server defaults of mail domains (built-in table and the user's own file), what quick creation takes
// from them, and how the new-account dialog's manual page and manual-setting button follow them.
#include "../marrow/MarrowTestEnv.h"
#include "marrow/CConfigMgr.h"
#include "marrow/DomainDefaults.h"
#include "settings/NewAccountDlg.h"
#include "tessel/MailAccount.h"
#include "tessel/Singleton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up a line edit of the dialog by object name; it returns null when no child has that name,
// so callers that dereference the result rely on the dialog building that field.
QLineEdit* named(NewAccountDlg& dlg, const char* name)
{
    return dlg.findChild<QLineEdit*>(QLatin1String(name));
}

// Collects the push buttons whose text is exactly "SSL", in the order findChildren returns them,
// and picks one by position. The test below treats index 0 as the receiving server's button and
// index 1 as the sending server's, as its port checks show.
QPushButton* sslButton(NewAccountDlg& dlg, int index)
{
    QList<QPushButton*> out;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("SSL"))
            out << b;
    // QList::value returns null for an index past the end instead of asserting.
    return out.value(index);
}

// Writes the given JSON as the user's own domain table and replaces any earlier file. The parent
// folder is created first because a fresh data root may lack it. If the open fails, QVERIFY
// returns only from this helper and the calling test keeps running.
void writeUserTable(const QByteArray& json)
{
    const QString path = DomainDefaults::userTableFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The QFile closes when it leaves scope, so the data is flushed before the caller's lookup
    // reads the table.
    f.write(json);
}

} // namespace

// Each slot with a _data partner runs once per row of that table, and QTEST compares a value with
// the current row's column of the same name.
class TestDomainDefaults : public QObject {
    Q_OBJECT
private slots:
    void entry_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("imapDefault");
        QTest::addColumn<bool>("imapSSL");
        QTest::addColumn<bool>("smtpSSL");
        QTest::addColumn<int>("imapSSLPort");
        QTest::addColumn<int>("smtpPort");
        // The non-default values here (port 1993, smtpSSL false) show that each key given in the
        // entry overrides its built-in default.
        QTest::newRow("full") << QByteArray(R"({"imap":"i.x","smtp":"s.x","imapSSLPort":1993,"smtpPort":587,
                                               "imapSSL":true,"smtpSSL":false,"default":"IMAP"})")
                              << true << true << true << false << 1993 << 587;
        // With only the server names given, the entry falls back to IMAP as the default, SSL on
        // for both sides, IMAP SSL port 993 and SMTP port 25.
        QTest::newRow("defaults when absent") << QByteArray(R"({"imap":"i.x","smtp":"s.x"})")
                                              << true << true << true << true << 993 << 25;
        // A lowercase "pop" still selects POP, so the default protocol name is matched without
        // regard to case.
        QTest::newRow("pop default any case") << QByteArray(R"({"imap":"i.x","pop":"p.x","smtp":"s.x","default":"pop"})")
                                              << true << false << true << true << 993 << 25;
        // Without an imap key, POP becomes the default even though no "default" is given.
        QTest::newRow("no imap server means pop") << QByteArray(R"({"pop":"p.x","smtp":"s.x"})")
                                                  << true << false << true << true << 993 << 25;
        // 70000 is above 65535 and 0 is no port, so both fall back to 993 and 25.
        QTest::newRow("ports out of range") << QByteArray(R"({"imap":"i.x","smtp":"s.x","imapSSLPort":70000,"smtpPort":0})")
                                            << true << true << true << true << 993 << 25;
        // A string "no" and a number 0 are not JSON booleans, so both flags keep their default of
        // true.
        QTest::newRow("flags of the wrong type") << QByteArray(R"({"imap":"i.x","smtp":"s.x","imapSSL":"no","smtpSSL":0})")
                                                 << true << true << true << true << 993 << 25;
        // An entry with no server at all is refused, and its other columns are never compared.
        QTest::newRow("no server") << QByteArray(R"({"imapPort":143})") << false << true << true << true << 993 << 25;
    }
    void entry()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, usable);
        DOMAIN_INFO info;
        // fromJson's return value says whether the entry is usable; the fields are checked only
        // when it is.
        QCOMPARE(DomainDefaults::fromJson(QJsonDocument::fromJson(json).object(), QString(), info), usable);
        if (!usable)
            return;
        QTEST(info.imapDefault, "imapDefault");
        QTEST(info.imapSSL, "imapSSL");
        QTEST(info.smtpSSL, "smtpSSL");
        QTEST(info.imapSSLPort, "imapSSLPort");
        QTEST(info.smtpPort, "smtpPort");
    }

    void quickSettings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("recvServer");
        QTest::addColumn<int>("recvPort");
        QTest::addColumn<bool>("recvSSL");
        QTest::addColumn<int>("sendPort");
        QTest::addColumn<bool>("sendSSL");
        // applyTo picks each port by its SSL flag. Here the IMAP SSL flag defaults to on, giving
        // 993, and smtpSSL false with smtpPort 587 gives a plain send on 587.
        QTest::newRow("imap over ssl, smtp starttls")
            << QByteArray(R"({"imap":"i.x","smtp":"s.x","smtpPort":587,"smtpSSL":false})")
            << true << "IMAP" << "i.x" << 993 << true << 587 << false;
        // popSSL false gives POP's plain port 110, while SMTP keeps its default SSL and port 465.
        QTest::newRow("pop plain port")
            << QByteArray(R"({"pop":"p.x","smtp":"s.x","popSSL":false,"default":"POP"})")
            << true << "POP" << "p.x" << 110 << false << 465 << true;
        // IMAP without SSL falls to its plain port 143.
        QTest::newRow("imap without ssl")
            << QByteArray(R"({"imap":"i.x","pop":"p.x","smtp":"s.x","imapSSL":false})")
            << true << "IMAP" << "i.x" << 143 << false << 465 << true;
        // Empty server strings count as no server, so applyTo refuses although the keys are
        // present.
        QTest::newRow("default protocol has no server")
            << QByteArray(R"({"imap":"","pop":"","smtp":"s.x"})") << false << "" << "" << 0 << false << 0 << false;
        // A missing smtp server alone is enough for applyTo to refuse.
        QTest::newRow("no sending server")
            << QByteArray(R"({"imap":"i.x"})") << false << "" << "" << 0 << false << 0 << false;
    }
    void quickSettings()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        DOMAIN_INFO info;
        // The result of fromJson is ignored here, so applyTo decides from whatever info holds.
        DomainDefaults::fromJson(QJsonDocument::fromJson(json).object(), QString(), info);
        MailAccount account;
        QCOMPARE(DomainDefaults::applyTo(info, account), ok);
        if (!ok)
            return;
        QTEST(account.protocol, "protocol");
        QTEST(account.recvServer, "recvServer");
        QTEST(account.recvPort, "recvPort");
        QTEST(account.recvSSL, "recvSSL");
        QTEST(account.sendPort, "sendPort");
        QTEST(account.sendSSL, "sendSSL");
    }

    void loginUser_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("localPart");
        QTest::addColumn<QString>("login");
        QTest::newRow("address") << "alice@zedo.test" << false << "";
        QTest::newRow("local part") << " alice@zedo.test " << true << "alice";
        QTest::newRow("at sign in the local part") << "\"a@b\"@zedo.test" << true << "\"a@b\"";
    }
    void loginUser()
    {
        QFETCH(QString, address);
        QFETCH(bool, localPart);
        DOMAIN_INFO info;
        info.loginWithLocalPart = localPart;
        QTEST(DomainDefaults::loginUserFor(address, info), "login");
    }

    void builtInTable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("smtpSSL");
        QTest::addColumn<int>("quickSendPort");
        QTest::newRow("gmail") << "x@gmail.com" << true << true << 465;
        // "Outlook.com" matches the built-in entry, so domains are compared without regard to
        // case. Its STARTTLS sending gives quick port 587 instead of 465.
        QTest::newRow("outlook uses starttls") << "x@Outlook.com" << true << false << 587;
        QTest::newRow("unknown") << "x@unknown.example" << false << false << 0;
        // An address ending in '@' has an empty domain and is reported unknown.
        QTest::newRow("no domain") << "x@" << false << false << 0;
    }
    void builtInTable()
    {
        QFETCH(QString, address);
        QFETCH(bool, known);
        // The Env supplies the data root that AccountMgr's lookups read from, so env.started is
        // checked before any lookup.
        MarrowTest::Env env;
        QVERIFY(env.started);
        DOMAIN_INFO info;
        QCOMPARE(AccountMgr::Instance()->GetService(address, info), known);
        if (!known)
            return;
        QVERIFY(info.imapDefault);
        QVERIFY(info.imapSSL);
        QTEST(info.smtpSSL, "smtpSSL");
        MailAccount account;
        QVERIFY(DomainDefaults::applyTo(info, account));
        QTEST(account.sendPort, "quickSendPort");
        QCOMPARE(account.recvPort, 993);
    }

    void userTableAddsAndReplaces()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        writeUserTable(R"({"Zedo.Test": {"imap":"127.0.0.1","smtp":"127.0.0.1","imapSSLPort":2993,
                                          "login":"localpart","caFile":"certs/ca.pem"},
                           "gmail.com": {"pop":"pop.corp.example","smtp":"smtp.corp.example","default":"POP"}})");
        DOMAIN_INFO info;
        QVERIFY(AccountMgr::Instance()->GetService(QStringLiteral("alice@zedo.test"), info));
        QCOMPARE(info.imapSSLPort, 2993);
        QVERIFY(info.loginWithLocalPart);
        // A relative caFile is resolved against the config folder of the data root, so
        // "certs/ca.pem" becomes <root>/config/certs/ca.pem.
        QCOMPARE(QString::fromStdString(info.trustedCertFile), env.dir.path() + QStringLiteral("/config/certs/ca.pem"));
        QVERIFY(AccountMgr::Instance()->GetService(QStringLiteral("x@gmail.com"), info));
        QVERIFY(!info.imapDefault);
        QCOMPARE(QString::fromStdString(info.popServer), QStringLiteral("pop.corp.example"));
        // Built-in domains the file does not name stay known.
        QVERIFY(AccountMgr::Instance()->GetService(QStringLiteral("x@qq.com"), info));
    }

    void brokenUserTableKeepsBuiltIns()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        // A file that does not parse is dropped whole. Built-in domains still answer and nothing
        // from the file is added.
        writeUserTable("{ not json");
        DOMAIN_INFO info;
        QVERIFY(AccountMgr::Instance()->GetService(QStringLiteral("x@gmail.com"), info));
        QVERIFY(!AccountMgr::Instance()->GetService(QStringLiteral("x@zedo.test"), info));
    }

    void manualSettingsSwitch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("offered");
        // Only "false" in any letter case and "0" turn the button off; an unset value and any
        // other text leave it offered.
        QTest::newRow("never set") << "" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("other text") << "yes" << true;
    }
    void manualSettingsSwitch()
    {
        QFETCH(QString, value);
        QFETCH(bool, offered);
        MarrowTest::Env env;
        QVERIFY(env.started);
        Singleton<CConfigMgr>::clear();   // its cache belongs to the previous data root
        QVERIFY(Singleton<CConfigMgr>::instance()->set(QStringLiteral("domainComboBoxEditable"), value));
        // The setting is read back from the freshly created instance after the clear above.
        QCOMPARE(Singleton<CConfigMgr>::instance()->isDomainComboBoxEditable(), offered);

        NewAccountDlg dlg;
        QPushButton* manual = dlg.findChild<QPushButton*>(QStringLiteral("m_manulSettingButton"));
        QVERIFY(manual);
        // isHidden is used because the dialog is never shown, so isVisible would be false for
        // every child.
        QCOMPARE(!manual->isHidden(), offered);
        // Without the button an unknown domain still leads to the manual page on the personal tab.
        dlg.setMailAccount(QStringLiteral("me@unknown-domain.test"));
        // Password fields are found by echo mode, so the test depends on no field names.
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Password)
                e->setText(QStringLiteral("pw"));
        dlg.createAccount();
        QVERIFY(!named(dlg, "m_recipientServerEdit")->isHidden());
        // The cache is cleared again so the next test does not reuse this data root's settings.
        Singleton<CConfigMgr>::clear();
    }

    void manualPageFollowsDomainFlags()
    {
        MarrowTest::Env env;
        QVERIFY(env.started);
        // Cleared before the dialog is built, for the same reason as in manualSettingsSwitch.
        Singleton<CConfigMgr>::clear();
        writeUserTable(R"({"pop.test": {"imap":"imap.pop.test","pop":"pop.pop.test","smtp":"smtp.pop.test",
                                         "popPort":110,"popSSLPort":995,"popSSL":true,
                                         "smtpPort":587,"smtpSSLPort":465,"smtpSSL":false,"default":"POP"}})");
        NewAccountDlg dlg;
        dlg.setMailAccount(QStringLiteral("me@pop.test"));
        // showManualSetting fills the manual page from the user table written above for pop.test.
        dlg.showManualSetting();
        // The first combo box found is taken as the protocol type; the comparisons below assume it
        // is.
        QComboBox* type = dlg.findChild<QComboBox*>();
        QVERIFY(type);
        QCOMPARE(type->currentText(), QStringLiteral("POP"));
        QCOMPARE(named(dlg, "m_recipientServerEdit")->text(), QStringLiteral("pop.pop.test"));
        QVERIFY(sslButton(dlg, 0)->isChecked());
        // popSSL true makes the page show popSSLPort 995 rather than popPort 110.
        QCOMPARE(named(dlg, "m_recipientPortEdit")->text(), QStringLiteral("995"));   // port goes with SSL
        QVERIFY(!sslButton(dlg, 1)->isChecked());
        QCOMPARE(named(dlg, "m_senderPortEdit")->text(), QStringLiteral("587"));
        // Unchecking SSL swaps in the plain port 110 from the table; checking the sending SSL
        // button swaps 587 for 465.
        sslButton(dlg, 0)->setChecked(false);
        QCOMPARE(named(dlg, "m_recipientPortEdit")->text(), QStringLiteral("110"));
        sslButton(dlg, 1)->setChecked(true);
        QCOMPARE(named(dlg, "m_senderPortEdit")->text(), QStringLiteral("465"));
        // Switching to IMAP takes imap.pop.test. With no imapSSL or port keys, SSL is on and the
        // port is 993.
        type->setCurrentText(QStringLiteral("IMAP"));
        QCOMPARE(named(dlg, "m_recipientServerEdit")->text(), QStringLiteral("imap.pop.test"));
        QVERIFY(sslButton(dlg, 0)->isChecked());
        QCOMPARE(named(dlg, "m_recipientPortEdit")->text(), QStringLiteral("993"));
    }
};

// QTEST_MAIN creates the application object the dialogs need and runs every private slot. The moc
// include is needed because the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestDomainDefaults)
#include "tst_domain_defaults.moc"
