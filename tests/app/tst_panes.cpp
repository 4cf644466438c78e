// The main window's panes over the real engine: the view menu switches the reading pane and the list
// placement and remembers both, the two list sizes are kept apart, the preview page tells what is
// chosen, and the work list reports to the embedded reading pane.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ReaderPaneRecorder.h"
#include "ToolBar.h"
#include "Work.h"
#include "../marrow/MarrowTestEnv.h"

#include "gantry/Action.h"
#include "gantry/Splitter.h"
#include "gantry/TextHelpers.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailList.h"
#include "reader/MailReader.h"
#include "tessel/Notify.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

} // namespace

class TestPanes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readingPaneOffAndOn();
    void listAboveAndBeside();
    void listSizesKeptApart();
    void previewPageTexts();
    void workStatusReachesReadingPane();

private:
    QAction* viewEntry(const char* name) const;
    QWidget* readingStack() const { return m_window->findChild<QStackedWidget*>(QStringLiteral("m_readingStack")); }
    Splitter* rightSplitter() const { return m_window->findChild<Splitter*>(QStringLiteral("m_rightSplitter")); }

    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_inbox = -1;
    QVector<int> m_mails;
};

void TestPanes::initTestCase()
{
    m_env = std::make_unique<MarrowTest::Env>();
    QVERIFY(m_env->started);
    const int account = m_env->addAccount(QStringLiteral("me@example.com"));
    QVERIFY(account > 0);
    m_inbox = IMailFolder::Instance()->inboxID(account);
    for (int i = 0; i < 3; ++i) {
        const int id = m_env->store(m_inbox, MarrowTest::makeMail(QStringLiteral("Mail %1").arg(i), "a@example.com",
                                                                  "me@example.com", QDateTime::currentDateTime().addSecs(-i * 60),
                                                                  QString(2000 * (i + 1), QLatin1Char('x'))));
        QVERIFY(id > 0);
        m_mails << id;
    }
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    QTRY_VERIFY(MailListModel::instance()->indexOfID(m_mails[2], 0).isValid());
}

void TestPanes::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

QAction* TestPanes::viewEntry(const char* name) const
{
    QPushButton* view = m_window->getToolBar()->button(QStringLiteral("m_viewButton"));
    if (!view || !view->menu())
        return nullptr;
    emit view->menu()->aboutToShow();
    return view->menu()->findChild<QAction*>(QString::fromLatin1(name));
}

void TestPanes::readingPaneOffAndOn()
{
    QAction* pane = viewEntry("viewReadingPane");
    QVERIFY(pane);
    QVERIFY(pane->isChecked());
    QVERIFY(readingStack()->isVisible());
    pane->trigger();   // unchecks
    QVERIFY(!readingStack()->isVisible());
    QCOMPARE(config()->get(QStringLiteral("CONFIGFILE_MAIL_PREVIEW")), QStringLiteral("false"));

    // With the pane off the list placement has nothing to place.
    QVERIFY(!viewEntry("viewListAbove")->isEnabled());

    // Back on, the mail chosen meanwhile shows without a new click.
    m_window->getMailListView()->selectIndex(MailListModel::instance()->indexOfID(m_mails[1], 0));
    QTRY_COMPARE(m_window->currentMailID(), m_mails[1]);
    viewEntry("viewReadingPane")->trigger();
    QVERIFY(readingStack()->isVisible());
    QCOMPARE(config()->get(QStringLiteral("CONFIGFILE_MAIL_PREVIEW")), QStringLiteral("true"));
    auto* reader = qobject_cast<MailReader*>(m_window->getMailReader());
    QVERIFY(reader);
    QTRY_COMPARE(reader->mailID(), m_mails[1]);
}

void TestPanes::listAboveAndBeside()
{
    viewEntry("viewListAbove")->trigger();
    QCOMPARE(rightSplitter()->orientation(), Qt::Vertical);
    QCOMPARE(config()->get(QStringLiteral("CONFIGFILE_MAILLISTVIEW")), QStringLiteral("true"));
    QVERIFY(viewEntry("viewListAbove")->isChecked());
    viewEntry("viewListBeside")->trigger();
    QCOMPARE(rightSplitter()->orientation(), Qt::Horizontal);
    QCOMPARE(config()->get(QStringLiteral("CONFIGFILE_MAILLISTVIEW")), QStringLiteral("false"));
}

void TestPanes::listSizesKeptApart()
{
    // Beside the reader: dragging stores the width only.
    const QString heightBefore = config()->get(QStringLiteral("CONFIG_LASTMAILLISTHEIGHT"));
    const int total = rightSplitter()->width();
    rightSplitter()->setSizes({300, total - 300});
    emit rightSplitter()->splitterMoved(300, 1);
    QCOMPARE(config()->get(QStringLiteral("CONFIG_LASTMAILLISTWIDTH")), QString::number(rightSplitter()->sizes().first()));
    QCOMPARE(config()->get(QStringLiteral("CONFIG_LASTMAILLISTHEIGHT")), heightBefore);
    const int width = rightSplitter()->sizes().first();

    // Above the reader: the list gets its own height, and dragging stores that only.
    viewEntry("viewListAbove")->trigger();
    rightSplitter()->setSizes({150, rightSplitter()->height() - 150});
    emit rightSplitter()->splitterMoved(150, 1);
    QCOMPARE(config()->get(QStringLiteral("CONFIG_LASTMAILLISTHEIGHT")), QString::number(rightSplitter()->sizes().first()));
    QCOMPARE(config()->get(QStringLiteral("CONFIG_LASTMAILLISTWIDTH")), QString::number(width));

    // Back beside: the width dragged before returns.
    viewEntry("viewListBeside")->trigger();
    QVERIFY2(qAbs(rightSplitter()->sizes().first() - width) <= 2, qPrintable(QString::number(rightSplitter()->sizes().first())));
}

void TestPanes::previewPageTexts()
{
    MailListView* view = m_window->getMailListView();
    view->selectIndex(MailListModel::instance()->indexOfID(m_mails[0], 0));
    QTRY_COMPARE(m_window->currentMailID(), m_mails[0]);
    QTRY_COMPARE(m_window->previewText(), QString());   // one mail: the reading pane
    view->mailListState()->selectionModel()->selectAll();
    QTRY_COMPARE(view->selectedMailIDs().size(), 3);
    qint64 total = 0;
    int count = 0;
    MailListModel::instance()->selectionInfo(view->selectedMailIDs(), &count, &total);
    QTRY_COMPARE(m_window->previewText(),
                 QStringLiteral("You chose 3 mails, a total of %1.").arg(GetHumanSize(total, 1)));

    // Nothing chosen: the current account.
    Action(ACTION_SELECT_MAIL)->setData(-1);
    Action(ACTION_SELECT_MAIL)->trigger();
    QTRY_VERIFY(view->selectedMailIDs().isEmpty());
    QTRY_COMPARE(m_window->previewText(), QStringLiteral("me@example.com"));
}

void TestPanes::workStatusReachesReadingPane()
{
    auto* pane = new ReaderPaneRecorder;
    m_window->setMailReader(pane);
    emit m_window->work()->sigStatusChanged(m_mails[0], 2);
    QVERIFY(pane->calls.contains(QStringLiteral("slotWorkStatus %1 2").arg(m_mails[0])));
}

QTEST_MAIN(TestPanes)
#include "tst_panes.moc"
