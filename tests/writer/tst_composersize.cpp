// Where composers open in one run of the program: the first at the standard 768 x 612 at the
// remembered place, every later one at the remembered place and size, which each composer keeps up
// to date as it is moved and resized. One process is one run, so this test has a program of its own.
#include "../app/ModalCloser.h"
#include "../marrow/MarrowTestEnv.h"

#include "marrow/CConfigMgr.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Singleton.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriterWindow.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

namespace {

// A rectangle as the screen shows it: pulled onto the available area where it does not fit (the
// offscreen test screen is 800 x 600, lower than a standard composer).
QRect onScreen(const QRect& wanted)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect r(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.right() > area.right())
        r.moveRight(area.right());
    return r;
}

}

class TestComposerSize : public QObject {
    Q_OBJECT
    std::unique_ptr<MarrowTest::Env> env;
    ModalCloser* closer = nullptr;
    int inbox = -1;

    void closeAll()
    {
        closer->answer = [](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QMessageBox::Discard);
        };
        QVERIFY(MailWriterWindow::closeAllWin());
        closer->answer = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        env.reset(new MarrowTest::Env);
        QVERIFY(env->started);
        const int account = env->addAccount("me@example.com");
        QVERIFY(account > 0);
        inbox = MarrowTest::Env::inbox(account);
        closer = new ModalCloser;
    }
    void cleanupTestCase()
    {
        closeAll();
        delete closer;
        env.reset();
    }
    void firstComposerHasTheStandardSize();
    void laterComposersTakeTheRememberedSize();
};

void TestComposerSize::firstComposerHasTheStandardSize()
{
    const QRect stored(40, 30, 700, 520);
    QVERIFY(SettingsReaders::setComposerGeometry(stored));
    MailWriterWindow* first = MailWriterWindow::newWin();
    QCOMPARE(first->geometry(), onScreen(QRect(stored.topLeft(), QSize(768, 612))));
    QCOMPARE(first->width(), 768);
    // Built but not yet shown, it has not written its own size over the remembered one.
    QCOMPARE(SettingsReaders::composerGeometry(), stored);
}

void TestComposerSize::laterComposersTakeTheRememberedSize()
{
    const QRect stored(40, 30, 700, 520);
    QCOMPARE(SettingsReaders::composerGeometry(), stored);
    // A second new mail and a reply: the remembered place and size.
    MailWriterWindow* second = MailWriterWindow::newWin();
    QCOMPARE(second->geometry(), stored);
    const int id = env->store(inbox, MarrowTest::makeMail("Size", "bob@x.org", "me@example.com",
                                                          QDateTime::currentDateTime(), "hi"));
    QVERIFY(id > 0);
    MailWriterWindow* reply = MailWriterWindow::openWin(id, WriterReply);
    QCOMPARE(reply->geometry(), stored);

    // A composer moved and resized is remembered as x, y, width and height; the next one opens there.
    reply->showWin();
    QVERIFY(QTest::qWaitForWindowExposed(reply));
    reply->setGeometry(QRect(20, 10, 720, 540));
    QTRY_COMPARE(SettingsReaders::composerGeometry(), QRect(20, 10, 720, 540));
    QCOMPARE(Singleton<CConfigMgr>::instance()->get(QStringLiteral("posAndSize")), QStringLiteral("20;10;720;540"));
    // The open reply is found again as it is; a new one follows the remembered geometry.
    QCOMPARE(MailWriterWindow::openWin(id, WriterReply), reply);
    QCOMPARE(reply->geometry(), QRect(20, 10, 720, 540));
    MailWriterWindow* forward = MailWriterWindow::openWin(id, WriterForward);
    QCOMPARE(forward->geometry(), QRect(20, 10, 720, 540));
}

QTEST_MAIN(TestComposerSize)
#include "tst_composersize.moc"
