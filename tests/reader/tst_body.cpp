// Mail bodies from a real engine store in the safe page: inline parts show, local files and other
// mails' parts do not, and any charset decodes.
#include "../shared/EngineTestEnv.h"
#include "MailBody.h"
#include "SafeMailPage.h"
#include "marrow/AccountMgr.h"
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

class tst_Body : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inlinePartsShowAndNothingElse();
    void charsets_data();
    void charsets();
    void decodeChoosesUtf8First();

private:
    int store(const QString& fixture, const QByteArray& local = QByteArray(), const QByteArray& other = QByteArray());
    void show(QWebView& view, int mailId);

    std::unique_ptr<EngineTest::Env> m_env;
    int m_inbox = -1;
};

int tst_Body::store(const QString& fixture, const QByteArray& local, const QByteArray& other)
{
    QFile f(qEnvironmentVariable("ZEDO_SOURCE_DIR") + QStringLiteral("/tests/data/reader/") + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray raw = f.readAll();
    raw.replace("@LOCAL@", local);
    raw.replace("@OTHER@", other);
    QString error;
    return MarrowCore::get()->storeMessage(m_inbox, raw, 0, &error);
}

void tst_Body::show(QWebView& view, int mailId)
{
    auto* page = new SafeMailPage(false, &view);
    view.setPage(page);
    QString html;
    QCOMPARE(MailBody::html(mailId, html), 0);
    MailBody::admitInlineParts(page, mailId);
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.setHtml(html);
    if (finished.isEmpty())
        QVERIFY(finished.wait(30000));
    QTest::qWait(100);
}

void tst_Body::initTestCase()
{
    m_env = std::make_unique<EngineTest::Env>();
    QVERIFY2(m_env->started, qPrintable(MarrowStartupError()));
    MailAccount account;
    account.address = QStringLiteral("me@example.com");
    const int id = EngineTest::Env::addAccount(account);
    QVERIFY(id > 0);
    m_inbox = AccountMgr::Instance()->mailFolder(id);
}

void tst_Body::cleanupTestCase()
{
    m_env.reset();
}

void tst_Body::inlinePartsShowAndNothingElse()
{
    const QSize logo(7, 5);
    // A private picture outside the store.
    const QString secret = m_env->path() + QStringLiteral("/private.png");

    // Mail A: its own logo shows.
    const int a = store(QStringLiteral("inline-cid.eml"), "/nonexistent.png", "/nonexistent.png");
    QVERIFY(a > 0);
    QWebView viewA;
    show(viewA, a);
    QWebFrame* frameA = viewA.page()->mainFrame();
    QCOMPARE(frameA->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);

    // The logo of A as a file, and a private picture: mail B may show neither.
    // Each part is kept in a folder of its own (named by its place in the message).
    QStringList files;
    QDirIterator it(MailBody::inlinePartFolder(a), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFile::copy(files.first(), secret));
    const int b = store(QStringLiteral("inline-cid.eml"), secret.toUtf8(), files.first().toUtf8());
    QVERIFY(b > 0);
    QWebView viewB;
    show(viewB, b);
    QWebFrame* frameB = viewB.page()->mainFrame();
    QCOMPARE(frameB->findFirstElement(QStringLiteral("#logo")).geometry().size(), logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#local")).geometry().size() != logo);
    QVERIFY(frameB->findFirstElement(QStringLiteral("#other")).geometry().size() != logo);
}

void tst_Body::charsets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK body") << "gbk-body.eml" << QString::fromUtf8("中文邮件正文");
    QTest::newRow("unknown charset") << "unknown-charset.eml" << QString::fromUtf8("café");
}

void tst_Body::charsets()
{
    QFETCH(QString, fixture);
    QFETCH(QString, text);
    const int id = store(fixture);
    QVERIFY(id > 0);
    QWebView view;
    show(view, id);
    QCOMPARE(view.page()->mainFrame()->findFirstElement(QStringLiteral("#text")).toPlainText(), text);
}

void tst_Body::decodeChoosesUtf8First()
{
    const QString zh = QString::fromUtf8("中文");
    QCOMPARE(MailBody::decode(zh.toUtf8(), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QTextCodec::codecForName("GBK")->fromUnicode(zh), QStringLiteral("gbk")), zh);
    QCOMPARE(MailBody::decode(QByteArray("caf\xe9"), QStringLiteral("nonsense")), QString::fromUtf8("café"));
    QString html;
    QVERIFY(MailBody::html(987654, html) != 0);   // no such mail: not available, nothing shown
    QVERIFY(html.isEmpty());
}

QTEST_MAIN(tst_Body)
#include "tst_body.moc"
