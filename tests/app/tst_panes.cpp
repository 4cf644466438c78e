// The main window's panes over the real engine: the view menu switches the reading pane and the list
// placement and remembers both, the two list sizes are kept apart, the preview page tells what is
// chosen, the one-line mail header shows a recipient at the window's usual widths, and the work list
// reports to the embedded reading pane.
#include "MainWindow.h"
#include "ModalCloser.h"
#include "ReaderPaneRecorder.h"
#include "ToolBar.h"
#include "Work.h"
#include "MyProxyStyle.h"
#include "../marrow/MarrowTestEnv.h"

#include "folders/MailFolder.h"
#include "gantry/Action.h"
#include "gantry/FocusRing.h"
#include "gantry/GantryResources.h"
#include "gantry/KeyboardFocus.h"
#include "gantry/Splitter.h"
#include "gantry/TextHelpers.h"
#include "maillist/IdSelectionModel.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "maillist/MailListViewState.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailList.h"
#include "reader/MailHeader.h"
#include "reader/MailReader.h"
#include "tessel/Notify.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTranslator>
#include <QWebElement>
#include <QWebFrame>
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
    void oneLineHeaderShowsRecipient_data();
    void oneLineHeaderShowsRecipient();
    void readingPaneOffAndOn();
    void listAboveAndBeside();
    void listSizesKeptApart();
    void previewPageTexts();
    void tabStopsShowTheFocus_data();
    void tabStopsShowTheFocus();
    void workStatusReachesReadingPane();

private:
    QAction* viewEntry(const char* name) const;
    QWidget* readingStack() const { return m_window->findChild<QStackedWidget*>(QStringLiteral("m_readingStack")); }
    Splitter* rightSplitter() const { return m_window->findChild<Splitter*>(QStringLiteral("m_rightSplitter")); }

    std::unique_ptr<MarrowTest::Env> m_env;
    MainWindow* m_window = nullptr;
    ModalCloser* m_closer = nullptr;
    int m_inbox = -1;
    int m_headerFolder = -1;
    QVector<int> m_mails;
    QMap<QString, int> m_headerMails;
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
    // Mails for the one-line header, in a folder of their own: the first one is the demo's own.
    m_headerFolder = IMailFolder::Instance()->Add(account, QStringLiteral("Header"), 13);
    QVERIFY(m_headerFolder > 0);
    const QDateTime sent(QDate(2026, 12, 16), QTime(0, 46));
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } headerMails[] = {
        {"demo", "Bob Jones <bob.jones@example.org>", "Anna Meyer <anna.meyer@example.com>"},
        {"one recipient", "Carol White <carol@example.net>", "bob@example.com"},
        {"three recipients", "Dan Brown <dan.brown@example.org>",
         "Eve Black <eve@example.com>, Frank Green <frank.green@example.org>, Grace Hall <grace@design.example>"},
    };
    for (const auto& m : headerMails) {
        const int id = m_env->store(m_headerFolder, MarrowTest::makeMail(QStringLiteral("Header"), QString::fromUtf8(m.from),
                                                                         QString::fromUtf8(m.to), sent, QStringLiteral("Hello")));
        QVERIFY(id > 0);
        m_headerMails.insert(QString::fromUtf8(m.name), id);
    }
    m_closer = new ModalCloser;
    m_window = Singleton<MainWindow>::instance();
    m_window->markReady();
    emit m_window->sigInited();
    // The window places itself on its screen once inited: the cases' own sizes come after that.
    QTRY_VERIFY(m_window->isInited());
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    QTRY_VERIFY(MailListModel::instance()->indexOfID(m_mails[2], 0).isValid());
}

void TestPanes::cleanupTestCase()
{
    DeleteAllNotify();
    m_env.reset();
}

void TestPanes::oneLineHeaderShowsRecipient_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("mail");
    for (int width : {1410, 1500, 1600})
        for (const char* mail : {"demo", "one recipient", "three recipients"})
            QTest::newRow(qPrintable(QStringLiteral("%1 px, %2").arg(width).arg(QLatin1String(mail))))
                << width << QString::fromLatin1(mail);
}

// The reading pane's one-line header at the widths the pane gets in the main window: the sender, the
// whole time and the first recipient, whole or cut at its end, all left of the details button; never
// " ..." alone. The recipients' tool tip lists every one of them.
void TestPanes::oneLineHeaderShowsRecipient()
{
    QFETCH(int, windowWidth);
    QFETCH(QString, mail);
    const int id = m_headerMails.value(mail);
    m_window->resize(windowWidth, 800);
    QTRY_COMPARE(m_window->width(), windowWidth);
    if (Singleton<IMailList>::instance()->currentMailFolder() != m_headerFolder) {
        m_window->selectFolder(m_headerFolder);
        QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_headerFolder);
        // A folder opened for the first time chooses its first mail itself: wait for that before choosing.
        QTRY_VERIFY(m_headerMails.values().contains(m_window->currentMailID()));
    }
    QTRY_VERIFY(MailListModel::instance()->indexOfID(id, 0).isValid());
    m_window->getMailListView()->selectIndex(MailListModel::instance()->indexOfID(id, 0));
    auto* reader = qobject_cast<MailReader*>(m_window->getMailReader());
    QVERIFY(reader);
    QTRY_COMPARE(reader->mailID(), id);
    MailHeader* header = reader->mailHeader();
    if (header->isDetailsShown())
        emit header->hideButton()->clicked(false);
    QTRY_VERIFY(!header->isDetailsShown());
    QWebFrame* frame = header->page()->mainFrame();
    const QStringList recipients = MailHeaderHtml::allRecipients(MailHeader::fieldsOf(id));
    QTRY_COMPARE(frame->findFirstElement(QStringLiteral("#compactRecipients")).attribute(QStringLiteral("title")),
                 recipients.join(QStringLiteral("; ")));
    QVERIFY(frame->toPlainText().contains(QStringLiteral("2026/12/16")));
    const QWebElement span = frame->findFirstElement(QStringLiteral("#compactRecipients"));
    const QWebElementCollection chips = span.findAll(QStringLiteral("a"));
    const QString shown = QStringLiteral("the header, %1 px wide, reads \"%2\"")
                              .arg(header->width()).arg(frame->toPlainText().simplified());
    QVERIFY2(chips.count() >= 1, qPrintable(shown));
    const QString first = chips.at(0).toPlainText();
    if (first != recipients.first())
        QVERIFY2(first.endsWith(QChar(0x2026)) && first.size() >= 4 && recipients.first().startsWith(first.chopped(1)),
                 qPrintable(shown));
    // Drawn whole, left of the button: so are the sender and the time before it.
    const int buttonLeft = header->showButton()->geometry().left();
    for (const QWebElement& chip : chips)
        QVERIFY2(chip.geometry().right() < buttonLeft,
                 qPrintable(QStringLiteral("%1; \"%2\" ends at %3, the button starts at %4")
                                .arg(shown, chip.toPlainText()).arg(chip.geometry().right()).arg(buttonLeft)));
    QCOMPARE(span.toPlainText().endsWith(QStringLiteral("...")), chips.count() < recipients.size());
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
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    QTRY_VERIFY(MailListModel::instance()->indexOfID(m_mails[2], 0).isValid());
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

void TestPanes::tabStopsShowTheFocus_data()
{
    QTest::addColumn<QString>("language");   // "" English, else the translation to load
    QTest::addColumn<QSize>("size");
    const QString zh = QStringLiteral(":/rs/zh_CN.qm");
    QTest::newRow("en 1024x600") << "" << QSize(1024, 600);
    QTest::newRow("en 1600x900") << "" << QSize(1600, 900);
    QTest::newRow("zh 1024x600") << zh << QSize(1024, 600);
    QTest::newRow("zh 1600x900") << zh << QSize(1600, 900);
}

// With the program's style sheets and style, a mail open: Tab walks the window's stops and comes round,
// each one a place whose keys act (the folder tree, the mail list and its sort bar, the reading pane,
// its buttons), none a bare frame; each shows the focus where it lies in the window (the region of the
// stop, or of the pane whose ring it lights, differs from the same region once Tab moved on).
void TestPanes::tabStopsShowTheFocus()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    InitGantryResources();
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    qApp->setStyleSheet(read(QStringLiteral(":/qss/common.qss")) + read(QStringLiteral(":/qss/dialog.qss")));
    if (!dynamic_cast<MyProxyStyle*>(qApp->style()))
        qApp->setStyle(new MyProxyStyle);
    KeyboardFocus::watch();
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(language));
        qApp->installTranslator(&translator);
    }
    m_window->show();
    m_window->resize(size);
    QTRY_COMPARE(m_window->size(), size);
    m_window->selectFolder(m_inbox);
    QTRY_COMPARE(Singleton<IMailList>::instance()->currentMailFolder(), m_inbox);
    MailListView* list = m_window->getMailListView();
    QTRY_VERIFY(MailListModel::instance()->indexOfID(m_mails[0], 0).isValid());
    list->selectIndex(MailListModel::instance()->indexOfID(m_mails[0], 0));
    QTRY_COMPARE(qobject_cast<MailReader*>(m_window->getMailReader())->mailID(), m_mails[0]);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto* folders = m_window->findChild<MailFolder*>();
    QVERIFY(folders);
    folders->setFocus(Qt::MouseFocusReason);   // a click on the tree: the walk starts there
    QTest::qWait(50);

    // Tab from the tree until it comes round to the tree. The panes whose keys act are stops; the frames
    // that take no key (the tool bar, the list's pane, the reading pane's frame and its header) are none;
    // every other stop is a button or box of the panes.
    auto nameOf = [](const QWidget* w) {
        if (!w)
            return QStringLiteral("none");
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    QStringList walked;
    QList<QWidget*> stops;
    QList<QImage> shots;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        walked << nameOf(now);
        stops << now;
        shots << m_window->grab().toImage();
    } while (stops.last() && stops.last() != folders && stops.size() < 40);
    QVERIFY2(stops.last() == folders, qPrintable(walked.join(' ')));
    for (const char* pane : {"MailListView", "m_textBrowser", "m_targetStarButton"})
        QVERIFY2(walked.contains(QLatin1String(pane)), qPrintable(walked.join(' ')));
    for (QWidget* stop : stops) {
        const bool pane = stop == folders || stop == list || stop->objectName() == QLatin1String("m_textBrowser");
        QVERIFY2(pane || qobject_cast<QAbstractButton*>(stop), qPrintable(nameOf(stop) + " in " + walked.join(' ')));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // on from the last: how it looks without
    shots << m_window->grab().toImage();
    // Each stop lies in the window and shows the focus there: the region of the stop (with its ring's
    // width), or of the pane whose ring it lights, differs once Tab moved on.
    const QRect window = m_window->rect();
    for (int i = 0; i < stops.size(); ++i) {
        QWidget* stop = stops.at(i);
        QVERIFY2(stop->isVisible(), qPrintable(walked.at(i)));
        QWidget* shownOn = stop;
        for (QWidget* p = stop; p && p != m_window; p = p->parentWidget())
            if (p->findChild<QWidget*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly))
                shownOn = p;
        const QRect region = QRect(shownOn->mapTo(m_window, QPoint(0, 0)), shownOn->size()).adjusted(-2, -2, 2, 2) & window;
        QVERIFY2(region.width() > 4 && region.height() > 4, qPrintable(walked.at(i)));
        const qreal ratio = shots.at(i).devicePixelRatio();
        const QRect pixels(QPoint(int(region.left() * ratio), int(region.top() * ratio)),
                           QSize(int(region.width() * ratio), int(region.height() * ratio)));
        QVERIFY2(shots.at(i).copy(pixels) != shots.at(i + 1).copy(pixels),
                 qPrintable(QStringLiteral("%1 (stop %2 of %3, \"%4\" in %5) looks the same with and without the focus")
                                .arg(walked.at(i)).arg(i + 1).arg(walked.join(' '), stop->property("text").toString(),
                                                                   nameOf(stop->parentWidget()))));
    }
    if (!language.isEmpty())
        qApp->removeTranslator(&translator);
    qApp->setStyleSheet(QString());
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
