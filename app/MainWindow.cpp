/*
 * Builds and runs the program's main window: the title bar, tool bar, folder navigation, mail list
 * with reading pane, the calendar and address book pages, and the tray icon. Engine notifications
 * reach notifyDispatch and go into the EngineEventBridge. Its signals are re-emitted directly as
 * this window's signals, and queued connections then carry them onto the window's thread for
 * handling. Many boxes and prompts go through ClientLockState::holdWhileLocked, which keeps them
 * back while the client is locked, and unlockClient runs what was held. Start-up runs as follows:
 * the constructor, then markReady/setReady(true) to place and show the window, then
 * initAfterShown() queued from sigInited. Leaving goes through tryQuit() or shutDownNow(), both
 * ending in clear2() and a quit of the event loop.
 */
#include "MainWindow.h"

#include "CertificateTrustFlow.h"
#include "ClientLockState.h"
#include "EngineEventBridge.h"
#include "ResultBoxes.h"
#include "LabelMenu.h"
#include "MainWindowRules.h"
#include "NewMailTip.h"
#include "NoticeHub.h"
#include "OlderMailFlow.h"
#include "SkyletButton.h"
#include "ToolBar.h"
#include "UpdatePrompts.h"
#include "UpdateThread.h"
#include "UpdateTipsDlg.h"
#include "WebviwDialog.h"
#include "Work.h"
#include "WorkTitleBar.h"

#include "folders/ADRuleManagerDialog.h"
#include "folders/LeftNavigation.h"
#include "folders/MailFolder.h"
#include "folders/MailFolderModel.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "gantry/PageNavigation.h"
#include "gantry/QssWidget.h"
#include "gantry/ReloginDialog.h"
#include "gantry/Splitter.h"
#include "gantry/TitleBar.h"
#include "gantry/TreeView.h"
#include "almanor/CalendarPage.h"
#include "pinfold/AddressBook.h"
#include "maillist/MailList.h"
#include "maillist/MailListCommands.h"
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "reader/MailToolBar.h"
#include "reader/MailReader.h"
#include "settings/NewAccountDlg.h"
#include "udisk/UDiskSendAllDialog.h"
#include "reader/MailReaderWindow.h"
#include "marrow/TolanNetWorkCheck.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/CFTSStorage.h"
#include "marrow/CImapRecordInfo.h"
#include "marrow/ICalendar.h"
#include "marrow/ITaskInterface.h"
#include "marrow/StoreRefusal.h"
#include "marrow/IContactInfo.h"
#include "marrow/IGroupFolderInfo.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/IWork.h"
#include "marrow/MarrowEnv.h"
#include "marrow/SettingsReaders.h"
#include "SettingsEntry.h"
#include "settings/ClientLockPrompts.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/WorkInfo.h"
#include "migrate/IFerrow.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QDateTime>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <thread>

namespace {

// The window's size at its first start where the screen has room (wider when the tool bar's captions need it).
const QSize kDefaultSize(1100, 720);

// The title bar's parts: the mail page has a tab per tool bar page, the other pages none.
const int kPageTitleFlags = TitleBarLogo | TitleBarLeftTitle | TitleBarMinimize | TitleBarMaximize | TitleBarMove
                            | TitleBarClose | TitleBarMainMinimize;
// The mail page adds the start, folder and view tabs to the flags the other pages use.
const int kMainTitleFlags = kPageTitleFlags | TitleBarStartTab | TitleBarFolderTab | TitleBarViewTab;

CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

QString readText(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty text, and an empty style sheet leaves the
    // default style.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The current account's address, empty without one.
QString currentAccountAddress()
{
    MailAccount account;
    return AccountMgr::Instance()->currentAccount(account) ? account.address : QString();
}

void registerPayloadTypes()
{
    // Registering these types by name lets them travel as arguments of the queued connections made
    // in wireSignals. Qt does not deliver a queued signal whose argument type is unregistered.
    qRegisterMetaType<LoginFailData>("LoginFailData");
    qRegisterMetaType<NewMailData>("NewMailData");
    qRegisterMetaType<NewMailTipData>("NewMailTipData");
    qRegisterMetaType<HistoryReceiceFinishData>("HistoryReceiceFinishData");
    qRegisterMetaType<VersionTexts>("VersionTexts");
}

// A warning box that closes itself after three seconds unless the user closes it first.
void selfClosingWarning(const QString& title, const QString& text)
{
    Messagebox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.closeAfter(Messagebox::kAutoCloseMs);
    box.exec();
}

} // namespace

MainWindow::MainWindow()
    : StretchWidget(nullptr)
{
    // Registration comes before any connection is made, so queued payloads can be delivered from
    // the first event on.
    registerPayloadTypes();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QApplication::applicationName().isEmpty() ? QStringLiteral("Zedo") : QApplication::applicationName());
    // The icon is created hidden. setReady decides when it shows.
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")), this);

    m_titleBar = new TitleBar(this, 62, 10);
    m_titleBar->setObjectName(QStringLiteral("m_titleBar"));
    m_titleBar->setLeftTitle(windowTitle());
    m_toolBar = new ToolBar;
    // The tool bar has to exist before mailTitleFlags() is called, because that function asks it
    // about the setting page.
    m_titleBar->setTitleBarFlag(mailTitleFlags());
    m_leftNavigation = new LeftNavigation;
    m_mailList = new MailList;
    m_mailList->setObjectName(QStringLiteral("mailListPane"));
    m_mailListView = m_mailList->mailListView();
    auto* reader = new MailReader;
    // The embedded reader is registered as the main reader. It is kept here only as a QWidget, so
    // setMailReader can later swap in a pane of another class.
    MailReaderWindow::setMainReader(reader);
    m_mailReader = reader;

    m_resultBoxes = new ResultBoxes(this);
    m_events = new EngineEventBridge(this);
    EngineEventBridge::setMainPane(m_mailReader);
    connectEngineEvents();
    // Each channel of the bridge is routed to the static notifyDispatch with this window as its
    // context. The destructor removes all of them with DeleteNotify.
    for (int channel : notifyChannels())
        AddNotify(static_cast<NotifyType>(channel), &MainWindow::notifyDispatch, this);
    // An existing account's server that shows an untrusted certificate is asked about here.
    new CertificateTrustFlow(CertificateTrustFlow::Ask(), this);

    m_readingStack = new QStackedWidget;
    m_readingStack->setObjectName(QStringLiteral("m_readingStack"));
    m_previewLabel = new QLabel;
    m_previewLabel->setObjectName(QStringLiteral("tolan_previewLabel"));
    m_previewLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_previewLabel->setTextFormat(Qt::PlainText);
    m_previewLabel->setWordWrap(true);
    m_workTitleBar = new WorkTitleBar;
    m_work = new Work;
    m_work->hide();
    m_clientWidget = new QStackedWidget;
    m_clientWidget->setObjectName(QStringLiteral("m_clientWidget"));
    m_calendarPage = new CalendarPage(m_titleBar);
    m_trayIcon->setToolTip(windowTitle());

    m_updates = new UpdatePrompts(this);
    m_rightSplitter = new Splitter(Qt::Vertical);
    // The stored list width and height are read once here. applyListPlacement uses them to size
    // the splitter, and onSplitterMoved keeps them current.
    m_listWidth = SettingsReaders::mailListWidth();
    m_listHeight = SettingsReaders::mailListHeight();

    buildLayout();
    wireSignals();
    setWindowIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")));

    // The timer has no parent, so the destructor deletes it. It is due after a minute, but
    // slotUpdate stops it on its first run, so it gives one delayed calendar sync rather than a
    // repeating one.
    m_calendarTimer = new QTimer;
    connect(m_calendarTimer, &QTimer::timeout, this, &MainWindow::slotUpdate);
    m_calendarTimer->start(60000);
    // Queued: the code that emits sigInited returns first, and initAfterShown runs on a later pass
    // of the event loop.
    connect(this, &MainWindow::sigInited, this, &MainWindow::initAfterShown, Qt::QueuedConnection);
}

MainWindow::~MainWindow()
{
    // The registrations hold a raw pointer to this window, so they go first. After that no engine
    // event is dispatched to the window while it is torn down.
    DeleteNotify(&MainWindow::notifyDispatch, this);
    EngineEventBridge::setMainPane(nullptr);
    m_trayIcon->hide();
    delete m_calendarTimer;
}

QList<int> MainWindow::notifyChannels()
{
    return EngineEventBridge::channels();
}

void MainWindow::buildLayout()
{
    setStyleSheet(readText(QStringLiteral(":/rs/mainwindow.qss")));
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(10, 10, 10, 10);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(m_titleBar);
    windowLayout->addWidget(m_clientWidget);

    auto* mailWidget = new QssWidget;
    mailWidget->setObjectName(QStringLiteral("mailWidget"));
    auto* mailLayout = new QVBoxLayout(mailWidget);
    mailLayout->setContentsMargins(0, 0, 0, 0);
    mailLayout->setSpacing(0);
    mailLayout->addWidget(m_toolBar);
    auto* mainSplitter = new QSplitter(Qt::Horizontal);
    mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter->setHandleWidth(1);
    mainSplitter->setChildrenCollapsible(false);
    // Stretch 1: the splitter takes all the height that the tool bar and the progress label leave.
    mailLayout->addWidget(mainSplitter, 1);
    // The move of an older version's mail runs in the background; its progress shows under the panes.
    m_migrateLabel = new QLabel;
    m_migrateLabel->setObjectName(QStringLiteral("migrateProgressLabel"));
    m_migrateLabel->setTextFormat(Qt::PlainText);
    m_migrateLabel->setContentsMargins(8, 2, 8, 2);
    m_migrateLabel->hide();
    mailLayout->addWidget(m_migrateLabel);
    IFerrow* ferrow = IFerrow::instance();
    // Queued, because progress is reported while the migration runs in the background. The label
    // is always changed on this window's thread.
    connect(ferrow, &IFerrow::progressChanged, this, [this, ferrow]() {
        m_migrateLabel->setText(ferrow->progressText());
        // The label stays visible only while the migration is unfinished, and progressText is
        // shown as plain text.
        m_migrateLabel->setVisible(!ferrow->isMigrateFinished());
    }, Qt::QueuedConnection);
    connect(ferrow, &IFerrow::sigMigrateFinished, m_migrateLabel, &QLabel::hide, Qt::QueuedConnection);
    connect(ferrow, &IFerrow::sigMigrateFinished, this, [this, ferrow] {
        // What an earlier start's box showed is not shown again.
        const MigrationEnd end = ferrow->migrationEnd();
        // The callback marks the end as told only when tellMigrationEnd really showed a box. A box
        // that was kept back (locked client, an earlier box) leaves it untold.
        if (end.news)
            tellMigrationEnd(MainWindowRules::migrationEndText(end), [ferrow] { ferrow->setEndTold(); });
    }, Qt::QueuedConnection);
    // The list of older mail may be made after the time to start moving it has come.
    connect(ferrow, &IFerrow::sigInitFinished, this, &MainWindow::startMigrationIfDue, Qt::QueuedConnection);

    auto* rightSide = new QWidget;
    rightSide->setObjectName(QStringLiteral("rightSide"));
    auto* rightLayout = new QVBoxLayout(rightSide);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_rightSplitter->setObjectName(QStringLiteral("m_rightSplitter"));
    m_rightSplitter->setChildrenCollapsible(false);
    m_rightSplitter->setHandleWidth(3);
    m_rightSplitter->addWidget(m_mailList);
    m_rightSplitter->addWidget(m_readingStack);
    rightLayout->addWidget(m_rightSplitter, 1);
    rightLayout->addWidget(m_workTitleBar);
    mainSplitter->addWidget(m_leftNavigation);
    mainSplitter->addWidget(rightSide);

    m_readingStack->addWidget(m_mailReader);
    m_readingStack->addWidget(m_previewLabel);
    m_readingStack->setVisible(Action(ACTION_PREVIEW_PANE)->isEnabled());

    // The order of pages is fixed: index 0 is mail, 1 the calendar and 2 the address book, as
    // showMailPage, showCalendarPage and showAddressBookPage select them.
    m_clientWidget->addWidget(mailWidget);
    m_clientWidget->addWidget(m_calendarPage);
    m_clientWidget->addWidget(AddressBook::instance()->getMainWindow());

    resize(kDefaultSize);
    // The navigation gets 200 pixels and the right side the rest. Only the right side grows with
    // the window (stretch factor 1).
    mainSplitter->setSizes({200, width() - 200});
    mainSplitter->setStretchFactor(1, 1);
    applyReaderLayout();
}

void MainWindow::applyReaderLayout()
{
    // Neither step stores anything. The widgets only follow the current data of the two actions.
    applyPreviewPane(false);
    applyListPlacement(false);
}

void MainWindow::applyPreviewPane(bool store)
{
    // Action 24: the reading pane is shown unless its data says false.
    const QVariant data = Action(ACTION_PREVIEW_PANE)->data();
    const bool shown = !data.isValid() || data.toBool();
    // Compared before setVisible: only a pane that was hidden and is now shown asks the list to
    // announce its selection again.
    const bool changed = m_readingStack->isVisibleTo(this) != shown;
    m_readingStack->setVisible(shown);
    // Nothing is stored for a layout-only call or for an action that has no data yet, so a default
    // never overwrites the user's setting.
    if (!store || !data.isValid())
        return;
    SettingsReaders::setPreviewShown(shown);
    // Shown again: the current selection appears without a new click.
    if (shown && changed)
        emit m_mailListView->sigMailSelectionChanged();
}

void MainWindow::applyListPlacement(bool store)
{
    // Action 26 true: the list stands above the reader; otherwise beside it.
    const QVariant data = Action(ACTION_READER_LAYOUT)->data();
    // An action without data converts to false, which puts the list beside the reader.
    const bool listAbove = data.toBool();
    const Qt::Orientation orientation = listAbove ? Qt::Vertical : Qt::Horizontal;
    // The first call lays out the splitter even when its orientation already matches, so the
    // stored sizes are applied once. After that only a change of orientation sets sizes again.
    if (m_rightSplitter->orientation() != orientation || !m_layoutApplied) {
        m_layoutApplied = true;
        if (listAbove) {
            m_rightSplitter->setOrientation(Qt::Vertical);
            m_mailList->setOrientation(2);
        } else {
            m_mailList->setOrientation(1);
            m_rightSplitter->setOrientation(Qt::Horizontal);
        }
        const int total = listAbove ? m_rightSplitter->height() : m_rightSplitter->width();
        const int first = listAbove ? m_listHeight : m_listWidth;
        // The reader keeps at least 100 pixels. Example: a splitter 900 wide with a stored width
        // of 380 gives 380 and 520. A splitter 400 wide with 350 stored gives 350 and max(100, 50)
        // = 100.
        m_rightSplitter->setSizes({first, qMax(100, total - first)});
    }
    if (store && data.isValid())
        SettingsReaders::setListAboveReader(listAbove);
}

void MainWindow::wireSignals()
{
    // These queued connections move the handling onto this window's thread whatever thread emitted
    // the signal. sigNetNotify uses the default type, which still queues when it is emitted from
    // another thread.
    connect(this, &MainWindow::sigNotify, this, &MainWindow::handleNotify, Qt::QueuedConnection);
    connect(this, &MainWindow::sigNetNotify, this, &MainWindow::slotNetNotify);
    connect(this, &MainWindow::sigUnreadNotify, this, &MainWindow::slotUnreadNotify, Qt::QueuedConnection);
    connect(this, &MainWindow::sigMailAsynOpNotify, this, &MainWindow::onAsyncOperation, Qt::QueuedConnection);
    connect(this, &MainWindow::sigMailArchiveStopped, this, &MainWindow::onArchiveStopped, Qt::QueuedConnection);
    connect(this, &MainWindow::sigOptResultMsg, this, &MainWindow::showOptResult, Qt::QueuedConnection);
    connect(this, &MainWindow::sigErrorTip, this, &MainWindow::showErrorTip, Qt::QueuedConnection);
    connect(this, &MainWindow::sigDownloadComplete, this, &MainWindow::onDownloadComplete, Qt::QueuedConnection);
    connect(this, &MainWindow::sigTipsUpdate, this, &MainWindow::onTipsUpdate, Qt::QueuedConnection);
    connect(this, &MainWindow::sigRecommendUpdate, this, &MainWindow::onRecommendUpdate, Qt::QueuedConnection);
    connect(this, &MainWindow::sigForcedUpdate, this, &MainWindow::onForcedUpdate, Qt::QueuedConnection);
    connect(this, &MainWindow::sigOpenUrl, this, &MainWindow::onOpenUrl, Qt::QueuedConnection);
    connect(this, &MainWindow::sigNewMailTip, this, &MainWindow::onNewMailTip, Qt::QueuedConnection);
    connect(this, &MainWindow::sigNewMail, this, &MainWindow::onNewMail, Qt::QueuedConnection);
    // The step arrives on the window's thread. The work-status step updates the work views here,
    // and every other step goes to EngineEventBridge::stepReaders.
    connect(m_events, &EngineEventBridge::readerStep, this, [this](EngineEventBridge::ReaderStep step, int mailId) {
        if (step == EngineEventBridge::ReaderStep::WorkStatus)
            onWorkEvent();
        else
            EngineEventBridge::stepReaders(step, mailId);
    }, Qt::QueuedConnection);
    connectWorkStatus(m_mailReader);
    connect(m_work, &Work::sigStatusChanged, this, &MainWindow::sigStatusChanged);
    // The hub gets the widgets it works with, plus callbacks into this window for showing it and
    // selecting a folder. The hub is owned by the window.
    NoticeHub::Parts parts;
    parts.work = m_work;
    parts.strip = m_workTitleBar;
    parts.folders = getMailFolder();
    // findChild returns null when the tool bar has no such button, and the hub then gets null.
    parts.skyletButton = m_toolBar->findChild<SkyletButton*>();
    parts.mainWindow = this;
    parts.events = m_events;
    parts.showWindow = [this] { onShowRequested(); };
    parts.selectFolder = [this](int folderId) { selectFolder(folderId); };
    m_notices = new NoticeHub(parts, this);

    // The folder tree switches the engine's folder first; the list follows the engine.
    m_mailList->initAfterShown(getMailFolder());
    connect(m_mailList, &MailList::sigFolderReady, this, &MainWindow::collectOldMailIfPending);
    connect(m_mailListView, &MailListView::sigMailSelectionChanged, this, &MainWindow::onMailSelectionChanged);
    // Opening a row (double click, the open button): a draft goes to a composer, other mail to a reader window.
    connect(m_mailListView, &MailListView::sigOpenMail, this, [](int mailId, bool isDraft) {
        if (isDraft) {
            MailWriterWindow* writer = MailWriterWindow::openWin(mailId, WriterOpenDraft);
            writer->showWin();
            writer->activateWindow();
            return;
        }
        MailReaderWindow* window = MailReaderWindow::openMail(mailId);
        window->show();
        window->activateWindow();
    });
    // QAction::changed is emitted for changes other than data too, so each handler reads the data
    // again and applies it every time.
    connect(Action(ACTION_READER_LAYOUT), &QAction::changed, this, [this] { applyListPlacement(true); });
    connect(Action(ACTION_PREVIEW_PANE), &QAction::changed, this, [this] { applyPreviewPane(true); });

    connect(getMailFolder(), &TreeView::sigSelectionChanged, this, &MainWindow::onFolderSelected);
    SettingsEntry::attach(this);
    connect(m_rightSplitter, &QSplitter::splitterMoved, this, &MainWindow::onSplitterMoved);

    // The labels: a new label and the label manager, from the folder tree's label node.
    connect(Action(ACTION_NEW_LABEL, tr("New Label")), &QAction::triggered, this, [] { LabelMenu::promptNewLabel({}); });
    connect(Action(ACTION_MANAGE_LABEL, tr("Manage label")), &QAction::triggered, this, [] { LabelMenu::manageLabels(); });
    // The reader windows' label and rule buttons use the same menu and manager.
    MailToolBar::setLabelMenuFactory([](int mailId) { return LabelMenu::create({mailId}); });
    MailToolBar::setRuleManagerOpener([] {
        ADRuleManagerDialog dialog(nullptr);
        dialog.exec();
    });
    // The filter rules' run over a folder starts from the progress dialog, which follows it.
    ADRuleManagerDialog::setProgressShower([this](int taskType, const QString& title) {
        // Nothing happens while the hub does not exist.
        if (m_notices)
            m_notices->runTaskWithProgress(taskType, title);
    });

    wireCommands();

    // The mail, calendar and address book pages each have their own navigation, and all three
    // switch pages in the same way. A null navigation is skipped in connectPageNavigation.
    connectPageNavigation(m_leftNavigation->pageNavigation());
    connectPageNavigation(m_calendarPage->pageNavigation());
    connectPageNavigation(AddressBook::instance()->pageNavigation());

    // The address book writes through the composer; by name, as the book is a library of its own.
    connect(AddressBook::instance(), SIGNAL(sigClickedSendMail(QList<int>)), this,
            SLOT(slotCreatNewMailWriterWin(QList<int>)));
    // String-based connections are checked only at run time. A signature that does not match
    // prints a warning and leaves the connection unmade.
    connect(AddressBook::instance(), SIGNAL(sigClickedSendOneMail(QString)), this,
            SLOT(slotCreatNewMailWriterWin(QString)));
    connect(Action(ACTION_ADDRESSBOOK_LAYOUT), &QAction::changed, this, [] {
        const QVariant data = Action(ACTION_ADDRESSBOOK_LAYOUT)->data();
        // Without data there is nothing to apply or to store.
        if (!data.isValid())
            return;
        AddressBook::instance()->setViewOrientation(data.toBool() ? Qt::Vertical : Qt::Horizontal);
        SettingsReaders::setAddressBookVertical(data.toBool());
    });

    // The tray menu.
    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    trayMenu->addAction(tr("Show Main Window"), this, &MainWindow::showFromTray);
    trayMenu->addAction(tr("Minimization"), this, [this] {
        // Into the tray where there is one, else onto the task bar.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            hide();
        else
            showMinimized();
    });
    QAction* lock = Action(ACTION_LOCK_CLIENT, tr("Lock Client"));
    trayMenu->addAction(lock);
    connect(lock, &QAction::triggered, this, &MainWindow::onLockAction);
    trayMenu->addAction(tr("About"), this, [this] {
        if (m_notices)
            m_notices->showAbout();
    });
    // Quit: in the tray menu, and with Ctrl+Q in the main window whether or not there is a tray.
    m_quitAction = new QAction(tr("Quit"), this);
    m_quitAction->setObjectName(QStringLiteral("quitAction"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    // WindowShortcut: the key works while the main window is the active window, not in other
    // top-level windows.
    m_quitAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::tryQuit);
    addAction(m_quitAction);
    // The tray menu holds this same action. lockClient keeps it visible by comparing each entry's
    // text with the translated "Quit".
    trayMenu->addAction(m_quitAction);
    m_trayIcon->setContextMenu(trayMenu);
    // Without a notification area the same entries sit in a menu on the title bar: Quit is always reachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        auto* windowMenu = new QMenu(this);
        windowMenu->setObjectName(QStringLiteral("windowMenu"));
        windowMenu->addAction(lock);
        windowMenu->addSeparator();
        windowMenu->addAction(m_quitAction);
        m_titleBar->setWindowMenu(windowMenu);
    }
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // While locked a click does nothing; a double click asks for the password.
        if (SettingsReaders::clientLocked()) {
            if (reason == QSystemTrayIcon::DoubleClick)
                promptUnlock();
            return;
        }
        // m_isReady is set by markReady and cleared by shutDownNow. Outside that period, clicks on
        // the icon show nothing.
        if (m_isReady && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
            showFromTray();
    });
}

void MainWindow::wireCommands()
{
    // The title bar's tabs choose the tool bar's page.
    connect(m_titleBar, &TitleBar::sigStartClicked, m_toolBar, [this] { m_toolBar->setCurrentPage(ToolBar::MailPage); });
    connect(m_titleBar, &TitleBar::sigFolderClicked, m_toolBar, [this] { m_toolBar->setCurrentPage(ToolBar::FolderPage); });
    connect(m_titleBar, &TitleBar::sigViewClicked, m_toolBar, [this] { m_toolBar->setCurrentPage(ToolBar::ViewPage); });
    connect(m_titleBar, &TitleBar::sigSettingClicked, m_toolBar, [this] { m_toolBar->setCurrentPage(ToolBar::SettingPage); });

    connect(m_toolBar, &ToolBar::sigRespondTriggered, this, [this] { openWriterOnSelection(WriterReply); });
    connect(m_toolBar, &ToolBar::sigReplyWithAttachment, this, [this] { openWriterOnSelection(WriterReplyWithAttachments); });
    connect(m_toolBar, &ToolBar::sigRespondAllTriggered, this, [this] { openWriterOnSelection(WriterReplyAll); });
    connect(m_toolBar, &ToolBar::sigReplyAllWithAttachment, this,
            [this] { openWriterOnSelection(WriterReplyAllWithAttachments); });
    connect(m_toolBar, &ToolBar::sigForwardTriggered, this, [this] { openWriterOnSelection(WriterForward); });
    connect(this, &MainWindow::sigToolBarUpdate, m_toolBar, &ToolBar::slotToolBarUpdate, Qt::QueuedConnection);
    // The tool bar calls this each time it needs the mail, so it always sees the selection of that
    // moment.
    m_toolBar->setCurrentMailSource([this] { return currentMailID(); });
    // createLabelMenu reads -1 as the list's whole selection and any other id as that one mail.
    m_toolBar->setLabelMenuFactory([this](int mailId) { return createLabelMenu(mailId); });
    connect(m_toolBar, &ToolBar::sigCollectOldMail, this, &MainWindow::collectOldMail);

    // The account menu of the folder tree: receive that account's mail.
    connect(getMailFolder(), &MailFolder::sigReceiveMail, this, [this] {
        // The current folder's id is mapped to its first-level folder. Only a positive result
        // starts a sync.
        const int account = MailFolderModel::firstLevelMailFolder(MailFolderModel::folderId(getMailFolder()->currentIndex()));
        if (account > 0)
            Singleton<IMailReceiver>::instance()->syncAccount(account, -1);
    });
    // "View Mails" of the address book: that contact's mail in the list.
    connect(AddressBook::instance(), &AddressBook::sigClickedViewContact, m_mailList, &MailList::viewContactFromAddressBook);
}

int MainWindow::mailTitleFlags() const
{
    // The setting tab is added only when that tool bar page has buttons, so an empty page gets no
    // tab.
    return kMainTitleFlags | (m_toolBar->pageHasButtons(ToolBar::SettingPage) ? TitleBarSettingTab : 0);
}

void MainWindow::openWriterOnSelection(int mode)
{
    // Nothing selected: the buttons are off; a stray signal opens nothing.
    const int mail = currentMailID();
    if (mail > 0)
        MailListCommands::openWriter(mail, mode);
}

void MainWindow::connectPageNavigation(PageNavigation* pages)
{
    if (!pages)
        return;
    connect(pages, &PageNavigation::sigMailClicked, this, &MainWindow::showMailPage);
    connect(pages, &PageNavigation::sigCalendarClicked, this, &MainWindow::showCalendarPage);
    connect(pages, &PageNavigation::sigAddressBookClicked, this, &MainWindow::showAddressBookPage);
    connect(pages, &PageNavigation::sigNimboPhoneClicked, this, &MainWindow::onNimboPhoneClicked);
}

void MainWindow::showMailPage()
{
    // Only the mail page shows the tool bar's tabs in the title bar. The other pages use
    // kPageTitleFlags.
    m_clientWidget->setCurrentIndex(0);
    m_titleBar->setTitleBarFlag(mailTitleFlags());
    IContactInfo::instance()->setReloadId(-9);
}

void MainWindow::showCalendarPage()
{
    m_clientWidget->setCurrentIndex(1);
    m_titleBar->setTitleBarFlag(kPageTitleFlags);
    // The work list is hidden on the calendar and address book pages.
    m_work->hide();
    // While the flag is set, a visit syncs the calendar at once and clears the flag, and
    // slotUpdate stops the minute timer. Later visits only refresh reminders and reload.
    if (m_calendarNotSynced) {
        slotUpdate();
        m_calendarNotSynced = false;
    }
    Singleton<ICalendar>::instance()->refreshReMindTime();
    m_calendarPage->reload();
}

void MainWindow::showAddressBookPage()
{
    m_clientWidget->setCurrentIndex(2);
    m_titleBar->setTitleBarFlag(kPageTitleFlags);
    m_work->hide();
    AddressBook::instance()->setCurrentMailID(Singleton<IMailList>::instance()->currentMailAccountID());
}

void MainWindow::onNimboPhoneClicked(QString phone)
{
    // The phone entry offers the service's account of that number: the new-account dialog, pre-filled.
    NewAccountDlg dialog(nullptr);
    dialog.setMailAccount(phone.trimmed());
    // Only an accepted dialog clears the phone shown in the page navigation.
    if (dialog.exec() == QDialog::Accepted)
        setNimboPhone(QString());
}

void MainWindow::onFolderSelected()
{
    const int folderId = MailFolderModel::folderId(getMailFolder()->currentIndex());
    // A negative id, meaning no valid index, is not stored.
    if (folderId >= 0)
        SettingsReaders::setCurrentFolder(folderId);
    MailAccount account;
    // The size text of the strip is refreshed only for an account the manager knows.
    if (AccountMgr::Instance()->Get(Singleton<IMailList>::instance()->currentMailAccountID(), account))
        m_workTitleBar->updateMsgSize(account.address);
    if (m_notices)
        m_notices->onFolderSelected();
}

void MainWindow::onSplitterMoved()
{
    const QList<int> sizes = m_rightSplitter->sizes();
    if (sizes.size() != 2 || sizes.first() <= 0)
        return;
    // A drag is kept only for the current orientation: a horizontal split stores the list's width,
    // a vertical one its height. The other value waits until the layout is switched back.
    const bool listAbove = m_rightSplitter->orientation() == Qt::Vertical;
    (listAbove ? m_listHeight : m_listWidth) = sizes.first();
    if (listAbove)
        SettingsReaders::setMailListHeight(sizes.first());
    else
        SettingsReaders::setMailListWidth(sizes.first());
}

void MainWindow::onMailSelectionChanged()
{
    // While the preview-pane action is disabled, a new selection leaves the stack and its label as
    // they are.
    if (!Action(ACTION_PREVIEW_PANE)->isEnabled()) {
        return;
    }
    int count = 0;
    qint64 totalSize = 0;
    int firstId = -1;
    MailListModel::instance()->selectionInfo(m_mailListView->selectedMailIDs(), &count, &totalSize, &firstId);
    // Page 1, the summary label, is the default. Only exactly one selected mail switches to page
    // 0, the reader.
    m_readingStack->setCurrentIndex(1);
    if (count == 1) {
        m_readingStack->setCurrentIndex(0);
        if (Singleton<IMailList>::instance()->sortingColumn() == 0)
            m_mailListView->keepScrollTarget(false, firstId);
        // A hidden stack skips loading the mail. When the pane shows again, applyPreviewPane
        // re-emits the selection, so the mail loads then.
        if (!m_readingStack->isVisible())
            return;
        // A pane set through setMailReader may not be a MailReader. It is then asked by name, and
        // a pane without setMailID gets nothing.
        if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
            reader->setMailID(firstId);
        else
            QMetaObject::invokeMethod(m_mailReader, "setMailID", Q_ARG(int, firstId));
        return;
    }
    // With zero or several mails, the label shows a summary built from the count, the total size
    // and the account's address.
    m_previewLabel->setText(MainWindowRules::previewText(count, totalSize, currentAccountAddress()));
}

QString MainWindow::previewText() const
{
    // Empty while the reader page is shown.
    return m_readingStack->currentIndex() == 1 ? m_previewLabel->text() : QString();
}

// indexOfSlot needs the normalised signature. A pane without that slot gets no connection, and no
// warning is printed.
void MainWindow::connectWorkStatus(QWidget* pane)
{
    // By name: the work list reports each work's state to the embedded reading pane.
    if (pane && pane->metaObject()->indexOfSlot("slotWorkStatus(int,int)") >= 0)
        connect(m_work, SIGNAL(sigStatusChanged(int,int)), pane, SLOT(slotWorkStatus(int,int)));
}

void MainWindow::setMailReader(QWidget* reader)
{
    // A null pane or the pane already in use changes nothing.
    if (!reader || reader == m_mailReader)
        return;
    connectWorkStatus(reader);
    // The old pane leaves the stack and is deleted on a later pass of the event loop. The new one
    // is registered with the reader window and the bridge, and is inserted at index 0, where
    // onMailSelectionChanged expects the reader.
    m_readingStack->removeWidget(m_mailReader);
    m_mailReader->deleteLater();
    m_mailReader = reader;
    MailReaderWindow::setMainReader(qobject_cast<MailReader*>(reader));
    EngineEventBridge::setMainPane(reader);
    m_readingStack->insertWidget(0, reader);
}

MailFolder* MainWindow::getMailFolder() const
{
    return m_leftNavigation->mailFolder();
}

int MainWindow::currentMailID() const
{
    const QSet<int> ids = m_mailListView->selectedMailIDs();
    // With several mails selected, the id the set yields first is used. QSet has no defined order,
    // so that can be any of them.
    return ids.isEmpty() ? -1 : *ids.begin();
}

// ---- labels -------------------------------------------------------------------------------------

QMenu* MainWindow::createLabelMenu(int mailId)
{
    QVector<int> mails;
    // -1 stands for the whole selection. The ids are sorted so the menu always gets them in
    // ascending order.
    if (mailId == -1) {
        const QSet<int> selected = m_mailListView->selectedMailIDs();
        mails = QVector<int>(selected.begin(), selected.end());
        std::sort(mails.begin(), mails.end());
    } else {
        mails << mailId;
    }
    return LabelMenu::create(mails);
}

void MainWindow::toggleLabel(const QVector<int>& mailIds, const MailLabel& label)
{
    LabelMenu::toggle(mailIds, label);
}

void MainWindow::selectFolder(int folderId)
{
    getMailFolder()->setCurrentIndex(MailFolderModel::folderIndex(folderId));
}

void MainWindow::setNimboPhone(const QString& phone)
{
    m_leftNavigation->pageNavigation()->setNimboPhone(phone);
}

QString MainWindow::serviceDomain()
{
    return SettingsReaders::serviceMailDomain();
}

// ---- readiness, quitting, closing -------------------------------------------------------------

void MainWindow::markReady()
{
    // From now on tray clicks and show requests are honoured.
    m_isReady = true;
    setReady(true);
}

bool MainWindow::setReady(bool ready)
{
    qWarning() << "MainWindow::setReady" << "begin";
    // Leaving the ready state (quit or lock) closes the composers first; one the user keeps open
    // (Cancel in its save question) stops it.
    if (!ready && !MailWriterWindow::closeAllWin()) {
        // A composer stayed open, so nothing below runs: the windows, the icon and the visibility
        // stay as they were.
        qWarning() << "MainWindow::setReady" << "closeAllWin false";
        return false;
    }
    if (!ready) {
        // Every other top-level window is closed. The main window's own visibility is set below.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != windowHandle())
                window->close();
        }
    }
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    // The icon shows only when the window is ready and a tray exists. Leaving hides it.
    m_trayIcon->setVisible(ready && tray);
    if (ready && !m_placed) {
        // Size and place come before the first show: a window manager may keep where it put a shown window
        // and ignore a later move, which left the window in a corner and too narrow for its captions.
        m_placed = true;
        placeBeforeFirstShow();
    }
    // When autoRun is set and true, the window does not show: it stays in the tray, or is
    // minimised where there is none. showFromTray clears the property, so later calls show the
    // window normally.
    const QVariant autoRun = property("autoRun");
    // Started with the session: stay in the tray, or minimised where there is no tray.
    if (ready && autoRun.isValid() && autoRun.toBool()) {
        if (!tray)
            showMinimized();
    } else {
        // This also covers leaving: setReady(false) hides the main window.
        setVisible(ready);
    }
    m_toolBar->setReady(ready);
    qWarning() << "MainWindow::setReady" << "end";
    return true;
}

bool MainWindow::tryQuit()
{
    qWarning() << "MainWindow::tryQuit" << "begin";
    bool canQuit = true;
    // Only running archiving leads to a question, and Cancel keeps the program running.
    if (Singleton<IWork>::instance()->HasAchiveProcessDoing()) {
        canQuit = Messagebox::question(tr("tips"), tr("That has achiveprocess doing ,are you sure quit? "),
                                       QMessageBox::Ok | QMessageBox::Cancel)
                  == QMessageBox::Ok;
    }
    qWarning() << "MainWindow::tryQuit" << "bCanQuit" << canQuit;
    if (!canQuit)
        return false;
    qWarning() << "MainWindow::tryQuit" << "setReady begin";
    // setReady(false) fails when a composer stays open, and then nothing is torn down.
    if (!setReady(false))
        return false;
    qWarning() << "MainWindow::tryQuit" << "setReady end";
    // m_leaving stops promptUnlock from queuing another prompt while quitting.
    m_leaving = true;
    clear2();
    // quit() only asks the event loop to end. closeEvent still receives true and accepts the
    // event.
    QCoreApplication::quit();
    qWarning() << "MainWindow::tryQuit" << "end";
    return true;
}

void MainWindow::shutDownNow()
{
    // Asked from outside (a signal, the end of the session): no question can be answered now. Mail
    // waiting to be sent stays queued in the store; the engine closes the store after the loop ends.
    LOG_INFO(0, "orderly shut-down requested");
    m_isReady = false;
    m_leaving = true;
    // What the person was writing is kept: nobody is there to answer "save?".
    MailWriterWindow::saveOpenDrafts();
    // Every top-level widget is hidden, the main window included, rather than closed.
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->hide();
    clear2();
    QCoreApplication::quit();
}

void MainWindow::clear2()
{
    qWarning() << "MainWindow::clear2" << "begin";
    // The tray icon is reached through the singleton, and only when one exists.
    if (Singleton<MainWindow>::exists())
        Singleton<MainWindow>::instance()->m_trayIcon->hide();
    Singleton<IMailList>::instance()->clear();
    qWarning() << "MainWindow::clear2" << "begin ICalendar::clear";
    Singleton<ICalendar>::instance()->clear();
    qWarning() << "MainWindow::clear2" << "end";
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const bool lockPassword = AccountMgr::Instance()->hasLockPassword();
    // Every outcome except CloseQuits ignores the event, so the window stays in existence and only
    // locks, hides or minimises.
    switch (MainWindowRules::closeAction(SettingsReaders::exitOnClose(), lockPassword, SettingsReaders::clientLocked(),
                                         QSystemTrayIcon::isSystemTrayAvailable())) {
    case MainWindowRules::CloseAndLock:
        event->ignore();
        lockClient();
        break;
    case MainWindowRules::CloseToTray:
        event->ignore();
        hide();
        break;
    case MainWindowRules::CloseMinimizes:
        event->ignore();
        showMinimized();
        break;
    case MainWindowRules::CloseQuits:
        // A refused quit (Cancel on the archive question, or a composer kept open) ignores the
        // event and leaves the window open.
        if (tryQuit())
            event->accept();
        else
            event->ignore();
        break;
    }
}

void MainWindow::showFromTray()
{
    if (SettingsReaders::clientLocked()) {
        promptUnlock();
        return;
    }
    // Cleared so that a later setReady(true) shows the window instead of leaving it in the tray.
    setProperty("autoRun", QVariant());
    // showNormal also restores a minimised or hidden window.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::onShowRequested()
{
    LOG_INFO(0, "show request received");
    // Requests that come before markReady are dropped, because the window has not been placed or
    // shown yet.
    if (m_isReady)
        showFromTray();
}

bool MainWindow::onOpenPathRequested(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    const bool mailto = path.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    // A mailto link names addresses: only its scheme goes to the log.
    LOG_INFO(0, "open request received: %s", mailto ? "mailto link" : utf8.constData());
    // A missing file is only logged here. onOpenExternalFile refuses it below and returns false.
    if (!mailto && !QFileInfo(path).isFile())
        LOG_INFO(0, "open request: no such file");
    // A locked client opens nothing before the password was given.
    if (SettingsReaders::clientLocked()) {
        // The prompt returns when it is done, so the lock is read again: it stays set when the
        // prompt was cancelled, or when none opened because one was already showing.
        promptUnlock();
        if (SettingsReaders::clientLocked()) {
            LOG_INFO(0, "open request refused: the client is locked");
            return false;
        }
    }
    // A mailto link resets m_openedInReaderWindow, so openCommandLineFile does not hide the main
    // window for a composer.
    if (mailto) {
        // The program is the desktop's mail handler: a mailto link opens a composer filled from it.
        m_openedInReaderWindow = false;
        MailWriterWindow::newWinForMailto(QUrl(path));
        LOG_INFO(0, "open request: a composer opened from the mailto link");
        return true;
    }
    return onOpenExternalFile(path);
}

// ---- lock ---------------------------------------------------------------------------------------

void MainWindow::lockClient()
{
    // Without a lock password nobody could unlock, so locking is refused and only logged.
    if (!AccountMgr::Instance()->hasLockPassword()) {
        LOG_ERROR(0, "lock refused: no lock password is set");
        return;
    }
    SettingsReaders::setClientLocked(true);
    // The pushed notices come back over the main window once it is active again, not with the others.
    if (m_notices)
        m_notices->holdPushedNotices();
    // Only the windows this call hides are remembered, so unlockClient shows exactly those again.
    // Windows hidden earlier stay hidden.
    m_hiddenWindows.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // ClientLockPrompts decides, from the object name and the window flags, which visible
        // windows stay up while locked.
        if (!widget->isVisible() || ClientLockPrompts::windowStaysWhileLocked(widget->objectName(), widget->windowFlags()))
            continue;
        m_hiddenWindows.append(widget);
        widget->hide();
    }
    // The tray menu shrinks to the unlock entry and "Quit".
    if (QMenu* menu = m_trayIcon->contextMenu()) {
        for (QAction* action : menu->actions()) {
            // The lock entry is matched by identity and only its text changes. Quit is matched by
            // its translated text and stays. Every other entry is hidden.
            if (action == Action(ACTION_LOCK_CLIENT))
                action->setText(tr("Unlock Password"));
            else if (action->text() != tr("Quit"))
                action->setVisible(false);
        }
    }
    // The lock picture replaces the program icon until unlockClient resets it through
    // slotUnreadNotify. Without a tray, the unlock prompt is queued so that it opens after
    // lockClient has returned.
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/rs/mainframe/icon_lock.png")));
    // Without a tray the locked client would be unreachable: ask for the password at once.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &MainWindow::promptUnlock);
}

void MainWindow::unlockClient()
{
    // QPointer: a window deleted while the client was locked is skipped.
    for (const QPointer<QWidget>& widget : m_hiddenWindows) {
        if (widget)
            widget->show();
    }
    m_hiddenWindows.clear();
    if (QMenu* menu = m_trayIcon->contextMenu()) {
        for (QAction* action : menu->actions())
            action->setVisible(true);
    }
    Action(ACTION_LOCK_CLIENT)->setText(tr("Lock Client"));
    SettingsReaders::setClientLocked(false);
    // Puts the program icon back in place of the lock picture.
    slotUnreadNotify(0);
    // The main window comes back only when it is ready. Before markReady it stays as it was.
    if (m_isReady) {
        if (isMinimized())
            showNormal();
        else if (!isVisible())
            show();
        raise();
        activateWindow();
    }
    // What came up while locked (a password question, a result box) shows now, once the prompt is gone.
    QTimer::singleShot(0, this, [] { ClientLockState::runWaiting(); });
}

void MainWindow::promptUnlock()
{
    // The disabled action keeps a second prompt (tray, lock action, a second start) from opening.
    QAction* lock = Action(ACTION_LOCK_CLIENT);
    // Also returns once the client is unlocked, so a queued repeat does nothing after an unlock.
    if (!lock->isEnabled() || !SettingsReaders::clientLocked())
        return;
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    lock->setEnabled(false);
    // Without a tray the prompt is the only way back: it offers Quit as well.
    const ClientLockPrompts::UnlockOutcome outcome = ClientLockPrompts::askUnlock(!tray);
    // The action is enabled again before the outcome is handled. A prompt queued again below
    // therefore passes the check at the top.
    lock->setEnabled(true);
    switch (outcome) {
    case ClientLockPrompts::UnlockOutcome::Unlocked:
    case ClientLockPrompts::UnlockOutcome::LockRemoved:
        unlockClient();
        return;
    case ClientLockPrompts::UnlockOutcome::Quit:
        // A refused quit, with a composer kept open, falls through to the repeated prompt when
        // there is no tray.
        if (tryQuit())
            return;
        break;
    case ClientLockPrompts::UnlockOutcome::StillLocked:
        break;
    }
    // With no tray icon nothing else could lead back to the locked client: the prompt comes again.
    if (!tray && SettingsReaders::clientLocked() && !m_leaving)
        QTimer::singleShot(0, this, &MainWindow::promptUnlock);
}

void MainWindow::onLockAction()
{
    QAction* lock = Action(ACTION_LOCK_CLIENT);
    if (!AccountMgr::Instance()->hasLockPassword()) {
        // No lock password yet: set one first, lock only when that succeeded.
        lock->setEnabled(false);
        // The action stays disabled while the dialog is open, so a second lock request cannot open
        // another dialog.
        const bool set = ClientLockPrompts::askNewLockPassword();
        lock->setEnabled(true);
        if (set)
            lockClient();
        return;
    }
    // With a password set, the action works both ways: a locked client is asked for the password,
    // an unlocked one is locked.
    if (SettingsReaders::clientLocked())
        promptUnlock();
    else
        lockClient();
}

// ---- start-up steps ---------------------------------------------------------------------------

bool MainWindow::startUpdateThread()
{
    return m_updates->startThread();
}

void MainWindow::stopUpdateThread()
{
    m_updates->stopThread();
}

UpdateThread* MainWindow::updateThread() const
{
    return m_updates->thread();
}

bool MainWindow::startCheckMailSize()
{
    // A failed start is only logged, and the function returns true in every case.
    if (!Singleton<CheckMailSize>::instance()->startCheckMailSize())
        LOG_ERROR(0, "the mailbox size check did not start: the engine is not running");
    return true;
}

void MainWindow::collectOldMail(int folderId)
{
    // The hub is created in wireSignals during construction, so it exists whenever this runs.
    m_notices->olderMail()->collectOldMail(folderId);
}

void MainWindow::collectOldMailIfPending(int folderId)
{
    m_notices->olderMail()->collectOldMailIfPending(folderId);
}

// Only the first argument is opened. The main window hides only when the open succeeded and the
// file showed in a reader window; a composer or a refusal leaves the main window as it is.
void MainWindow::openCommandLineFile(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    // Only the reader window shows when the file opened in one.
    if (onOpenPathRequested(arguments.first()) && m_openedInReaderWindow)
        hide();
}

void MainWindow::slotCreatNewMailWriterWin(QList<int> contactIds)
{
    MailWriterWindow* writer = MailWriterWindow::newWin();
    writer->addContacts(contactIds);
    writer->showWin();
    writer->activateWindow();
}

void MainWindow::slotCreatNewMailWriterWin(QString email)
{
    MailWriterWindow* writer = MailWriterWindow::newWin();
    writer->setAddressee(email);
    writer->showWin();
    writer->activateWindow();
}

bool MainWindow::onOpenExternalFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        qCritical() << "MainWindow::onOpenExternalFile" << "File " << path << "does not exist!";
        return false;
    }
    // Reset first, so the flag is false for the attachment path. It is set only after a reader
    // window has opened.
    m_openedInReaderWindow = false;
    const int id = Singleton<IMail>::instance()->openEmlFile(path);
    if (id == -1) {
        // Not a mail: the file goes into a new mail as its attachment.
        QStringList files{path};
        MailWriterWindow* writer = MailWriterWindow::newWinWithAttachments(files, -1);
        writer->show();
        writer->activateWindow();
        return true;
    }
    MailReaderWindow* window = MailReaderWindow::openMail(id);
    window->show();
    window->activateWindow();
    m_openedInReaderWindow = true;
    return true;
}

void MainWindow::initAfterShown()
{
    // InitAfterMainWindow runs on a detached thread. Nothing here waits for it or joins it.
    std::thread(InitAfterMainWindow, nullptr).detach();
    // The status strip says "checking the network" from the start: the check runs now, not at a click.
    Singleton<TolanNetWorkCheck>::instance()->UpdateNetWork();
    // The stack starts on the summary page until a single mail is selected.
    m_readingStack->setCurrentIndex(1);
    getMailFolder()->initAfterShown();
    m_mailListView->initAfterShown();
    PageNavigation::gotoMailPage();
    m_toolBar->initAfterShown();
    // Reads the actions' data again, which may have changed since buildLayout. Splitter sizes are
    // set again only if the orientation differs now.
    applyReaderLayout();
    if (QSystemTrayIcon::isSystemTrayAvailable() && m_isReady) {
        // Hiding and showing the icon again registers it anew with the tray.
        m_trayIcon->hide();
        m_trayIcon->show();
    }
    m_calendarPage->initAfterShown();
    Singleton<CFTSStorage>::instance()->InitMailContentTransferThread();
    // IMAP tasks are started 30 seconds later, and timerUpDate starts them only if the migration
    // has finished by then.
    QTimer::singleShot(30000, this, &MainWindow::timerUpDate);
    // Migration may start two seconds later. If the list of older mail is still being made then,
    // sigInitFinished calls startMigrationIfDue again.
    QTimer::singleShot(2000, this, [this] {
        m_migrationStartDue = true;
        startMigrationIfDue();
    });
    // Setting different data emits the action's changed signal, so the handler from wireSignals
    // applies the stored orientation and stores it.
    Action(ACTION_ADDRESSBOOK_LAYOUT)->setData(SettingsReaders::addressBookVertical());
    Singleton<ITaskInterface>::instance()->startUdiskThreadWinLoop();
    // A store's refusal met before this window could show it (under a start-up box) is shown now.
    for (const QString& text : StoreRefusal::untoldTexts())
        emit sigOptResultMsg(int(EngineEventBridge::ResultLevel::Warning), text);
    // From now on, moves and resizes save the geometry. The placement done during start-up is not
    // written.
    m_isInited = true;
}

void MainWindow::placeBeforeFirstShow()
{
    // Sizes come from the style sheets' fonts, which a widget gets when it is polished.
    ensurePolished();
    // An invalid stored rectangle, as on a first start, skips the screenAt lookup.
    const QRect stored = config()->mainWindowGeometry();
    // The screen the stored rectangle lies on, else the one the window opened on.
    QScreen* screen = stored.isValid() ? QGuiApplication::screenAt(stored.center()) : nullptr;
    if (!screen && windowHandle())
        screen = windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, the window keeps the size buildLayout gave it.
    if (screen)
        placeOnScreen(screen->availableGeometry());
}

void MainWindow::placeOnScreen(const QRect& available)
{
    const MainWindowRules::GeometryChoice choice = MainWindowRules::chooseGeometry(
        config()->mainWindowGeometry(), config()->isMainWindowMaximized(), available, wantedSize(), minimumSizeHint());
    // A window not yet visible only gets the maximised state, so it opens maximised later. A
    // visible window is maximised through its title bar.
    if (choice.maximize && !isVisible())
        setWindowState(windowState() | Qt::WindowMaximized);   // shown so, also when it stays in the tray now
    else if (choice.maximize)
        m_titleBar->showMaximized();
    else
        setGeometry(choice.geometry);
}

QSize MainWindow::wantedSize()
{
    // Wide enough for every tool bar caption whole where the screen allows; a narrower window shortens
    // the widest captions instead.
    if (layout())
        layout()->activate();
    // The window's width beyond the tool bar is added to the captions' width. Example: captions
    // 1180, window 1100, tool bar 1060 give 1180 + 40 = 1220, which is more than 1100, so 1220 by
    // 720.
    const int captions = m_toolBar->wholeCaptionsWidth() + (width() - m_toolBar->width());
    return QSize(qMax(kDefaultSize.width(), captions), kDefaultSize.height());
}

void MainWindow::startMigrationIfDue()
{
    // The flag is set by the two-second timer in initAfterShown, so an earlier sigInitFinished
    // does nothing.
    if (!m_migrationStartDue)
        return;
    // Older mail still to migrate: the engine holds its IMAP tasks back until the thread is done. A list
    // still being made refuses the start; its end comes back here.
    IFerrow* ferrow = IFerrow::instance();
    if (ferrow->isMigrateFinished()) {
        Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(true);
    } else {
        Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(false);
        ferrow->startMigrate();
    }
}

Messagebox* MainWindow::tellMailsNotMoved(int count, qint64 rowsNotRead, bool storeKept)
{
    return tellMigrationEnd(MainWindowRules::mailsNotMovedText(count, rowsNotRead, storeKept));
}

Messagebox* MainWindow::tellMigrationEnd(const QString& text, std::function<void()> shown)
{
    // At most one box per run. Once a box has shown, later ends and empty texts return null.
    if (text.isEmpty() || m_notMovedTold)
        return nullptr;
    LOG_INFO(0, "migration ended: the person is told: %s", qPrintable(text));
    // While locked, the call is held under one key and run again after the unlock, when it passes
    // this check anew. m_notMovedTold is set only when a box really shows.
    if (ClientLockState::holdWhileLocked(QStringLiteral("older mails not moved"), [this, text, shown] {
            tellMigrationEnd(text, shown);
        }))
        return nullptr;
    m_notMovedTold = true;
    m_notMovedBox = new Messagebox(QMessageBox::Warning, tr("tips"), text, QMessageBox::Ok, QMessageBox::Ok, this);
    // The box deletes itself when it closes, so the returned pointer is valid only until then.
    m_notMovedBox->setAttribute(Qt::WA_DeleteOnClose);
    // show() and not exec(): the box is modeless and the function returns at once.
    m_notMovedBox->show();
    if (shown)
        shown();
    return m_notMovedBox;
}

void MainWindow::timerUpDate()
{
    // This runs once. With the migration unfinished at that moment, it only logs.
    if (!IFerrow::instance()->isMigrateFinished()) {
        LOG_INFO(0, "migrateFinished is false, do not startImapTasks.");
        return;
    }
    LOG_INFO(0, "startImapTasks.");
    Singleton<IMailList>::instance()->startImapTasks();
}

void MainWindow::slotUpdate()
{
    if (m_calendarTimer->isActive())
        m_calendarTimer->stop();
    // Makes every account's calendar; there is no calendar server to synchronise with (logged there).
    Singleton<ICalendar>::instance()->syncAllAccount();
}

void MainWindow::saveGeometryIfInited()
{
    // Before initAfterShown, the placement moves and resizes the window. Those changes are not
    // saved, so they never replace the stored geometry.
    if (!m_isInited)
        return;
    // Both the maximised state and the rectangle are written on every move and resize.
    config()->setMainWindowMaximized(m_titleBar->isMaximized());
    config()->setMainWindowGeometry(geometry());
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    StretchWidget::moveEvent(event);
    saveGeometryIfInited();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    StretchWidget::resizeEvent(event);
    saveGeometryIfInited();
    // The update notice is placed again to follow the window's new size.
    m_updates->placeNotice();
}

void MainWindow::slotCheckRult()
{
    // Reacts only when the sender is an UpdateThread. A direct call has no sender and does
    // nothing.
    if (auto* thread = qobject_cast<UpdateThread*>(sender()))
        m_updates->showNotice(thread->text());
}

// ---- engine events ----------------------------------------------------------------------------

void MainWindow::setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator)
{
    EngineEventBridge::setReaderEnumerator(std::move(enumerator));
}

void MainWindow::forEachReader(const ReaderVisitor& visit)
{
    EngineEventBridge::forEachReader(visit);
}

void MainWindow::notifyDispatch(int event, void* data, void* context)
{
    auto* window = static_cast<MainWindow*>(context);
    // The context is the window registered in the constructor. A null context, or a window without
    // a bridge, drops the event.
    if (window && window->m_events)
        window->m_events->dispatch(event, data);
}

void MainWindow::connectEngineEvents()
{
    // Direct: the window's signals go out on the raising thread, at once, like the adapter's; the
    // connections of wireSignals carry them over to this thread.
    using Bridge = EngineEventBridge;
    const auto direct = Qt::DirectConnection;
    connect(m_events, &Bridge::unreadChanged, this, &MainWindow::sigUnreadNotify, direct);
    connect(m_events, &Bridge::netNotice, this, [this](Bridge::NetNotice notice) { emit sigNetNotify(int(notice)); }, direct);
    connect(m_events, &Bridge::newMail, this, &MainWindow::sigNewMail, direct);
    connect(m_events, &Bridge::newMailTip, this, &MainWindow::sigNewMailTip, direct);
    connect(m_events, &Bridge::errorTip, this, &MainWindow::sigErrorTip, direct);
    connect(m_events, &Bridge::asyncOperation, this,
            [this](Bridge::AsyncStep step, const QString& text) { emit sigMailAsynOpNotify(int(step), text); }, direct);
    connect(m_events, &Bridge::archiveStopped, this, &MainWindow::sigMailArchiveStopped, direct);
    connect(m_events, &Bridge::resultMessage, this,
            [this](Bridge::ResultLevel level, const QString& text) { emit sigOptResultMsg(int(level), text); }, direct);
    connect(m_events, &Bridge::historyReceiveFinished, this, &MainWindow::sigHistoryRecvFinished, direct);
    // The bridge's download signal carries no result, so it is always reported as downloaded.
    connect(m_events, &Bridge::updateDownloaded, this, [this] { emit sigDownloadComplete(true); }, direct);
    connect(m_events, &Bridge::updateOffered, this,
            [this](Bridge::UpdateOffer offer, const QString& name, const QString& desc) {
                switch (offer) {
                case Bridge::UpdateOffer::Tips: emit sigTipsUpdate(name, desc); break;
                case Bridge::UpdateOffer::Recommend: emit sigRecommendUpdate(name, desc); break;
                case Bridge::UpdateOffer::Forced: emit sigForcedUpdate(name, desc); break;
                }
            }, direct);
    connect(m_events, &Bridge::openUrl, this, &MainWindow::sigOpenUrl, direct);
    connect(m_events, &Bridge::toolBarUpdate, this, &MainWindow::sigToolBarUpdate, direct);
    // The window itself goes out as the third argument, which handleNotify does not use.
    connect(m_events, &Bridge::notice, this,
            [this](int event, const LoginFailData& record) { emit sigNotify(event, record, this); }, direct);
}

void MainWindow::onWorkEvent()
{
    // The strip's text and the pushed work status are updated every time, but the work view is
    // redrawn only while it is visible.
    m_workTitleBar->updateText();
    EngineEventBridge::pushWorkStatus();
    if (m_work->isVisible())
        m_work->updateView();
}

void MainWindow::handleNotify(int event, LoginFailData data, void* content)
{
    Q_UNUSED(content);
    // The reader events carry a mail id: the account is that mail's.
    const bool mailEvent = event == EV_MAIL_CHANGED || event == EV_MAIL_REFRESH || event == EV_READER_MESSAGE;
    // For reader events the id is a mail's, and it is mapped to that mail's account. For all other
    // events it is used as an account id directly.
    const int accountId = mailEvent ? Singleton<IMail>::instance()->toAccountID(data.accountid) : data.accountid;
    // Accounts of the service's domain get an extra line appended to the message before any box
    // shows it.
    if (MainWindowRules::isServiceDomainAccount(AccountMgr::Instance()->GetAccountName(accountId), serviceDomain()))
        data.message += tr("\n (Nimbo account can not used in lan,please check)");

    switch (event) {
    case EV_LOGIN_FAILED:
    case EV_ACCOUNT_MESSAGE:
    case EV_ACCOUNT_ERROR: {
        // Boxes and questions wait while the client is locked: nothing opens over the hidden windows,
        // and nothing is typed into them before the lock password was given.
        // One password question per account and interrupted work, whatever the server said each time.
        const bool passwordQuestion = event == EV_LOGIN_FAILED && data.errorCode == LoginFailData::PasswordRefused;
        // The key tells held notices apart. For a refused password the message is left out, so
        // refusals with different server texts give only one question.
        const QString key = QStringLiteral("account %1 %2 %3 %4 %5 %6")
                                .arg(event)
                                .arg(data.accountid)
                                .arg(data.errorCode)
                                .arg(data.type)
                                .arg(data.mailId)
                                .arg(passwordQuestion ? QString() : data.message);
        // holdWhileLocked returns false when the client is not locked, and the notice then shows
        // at once.
        if (!ClientLockState::holdWhileLocked(key, [this, event, data] { showAccountNotice(event, data); }))
            showAccountNotice(event, data);
        break;
    }
    case EV_READER_MESSAGE:
        // The embedded pane is updated only when it shows that mail. A reader window open on the
        // mail gets the same update.
        if (EngineEventBridge::paneMailId(m_mailReader) == data.accountid) {
            if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
                reader->showMessage(data.accountid, data.message);
            else
                QMetaObject::invokeMethod(m_mailReader, "showMessage", Q_ARG(int, data.accountid), Q_ARG(QString, data.message));
        }
        if (MailReaderWindow* window = MailReaderWindow::findWindow(data.accountid))
            window->showMessage(data.accountid, data.message);
        break;
    case EV_MAIL_CHANGED:
        if (EngineEventBridge::paneMailId(m_mailReader) == data.accountid) {
            if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
                reader->setMailID(data.accountid);
            else
                QMetaObject::invokeMethod(m_mailReader, "setMailID", Q_ARG(int, data.accountid));
        }
        if (MailReaderWindow* window = MailReaderWindow::findWindow(data.accountid))
            window->setMailID(data.accountid);
        break;
    case EV_MAIL_REFRESH:
        if (EngineEventBridge::paneMailId(m_mailReader) == data.accountid) {
            if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
                reader->refresh();
            else
                QMetaObject::invokeMethod(m_mailReader, "refresh");
        }
        if (MailReaderWindow* window = MailReaderWindow::findWindow(data.accountid))
            window->mailReader()->refresh();
        break;
    default:
        break;
    }
}

void MainWindow::showAccountNotice(int event, const LoginFailData& data)
{
    const QString accountName = AccountMgr::Instance()->GetAccountName(data.accountid);
    // Login failures have their own handling. An account message without an error code is a
    // self-closing warning, and everything else is a critical box.
    if (event == EV_LOGIN_FAILED)
        onLoginFailed(data);
    else if (event == EV_ACCOUNT_MESSAGE && data.errorCode == 0)
        selfClosingWarning(accountName, data.message);
    else
        Messagebox::critical(accountName, data.message);
}

void MainWindow::onLoginFailed(const LoginFailData& data)
{
    if (data.errorCode == LoginFailData::PasswordRefused) {
        relogin(data);
        return;
    }
    QString title = AccountMgr::Instance()->GetAccountName(data.accountid);
    // For this code the title is the account's address instead of its name, but only when the
    // account is known.
    if (data.errorCode == MainWindowRules::LoginFailedForAddress) {
        MailAccount account;
        if (AccountMgr::Instance()->Get(data.accountid, account))
            title = account.address;
    }
    const MainWindowRules::LoginFailureBox box = MainWindowRules::loginFailureBox(data.errorCode, title, data.message);
    Messagebox::critical(box.title, box.text);
}

void MainWindow::relogin(const LoginFailData& data)
{
    LOG_ERROR(0, "AccountMgr::PASSWORD_ERROR, accountid: %d, type: %d, bWait: %d, bRecvNew: %d", data.accountid,
              data.type, int(data.bWait), int(data.bRecvNew));
    MailAccount account;
    const bool known = AccountMgr::Instance()->Get(data.accountid, account);
    // The flag keeps a second dialog from opening while one is up. exec() runs a nested event
    // loop, so another login failure can arrive during it.
    const bool showDialog = known && !m_reloginShowing;
    bool accepted = false;
    if (showDialog) {
        ReloginDialog dialog;
        dialog.setAccount(account.address);
        // The server's reason goes into this one dialog: no second box stands over it.
        dialog.setReason(data.message);
        dialog.setPasswordMissing(account.password.isEmpty());
        if (account.publicMailbox)
            dialog.setMemberAccount(account.memberAccount);
        m_reloginShowing = true;
        // Only Ok counts as accepted, and a failed ModifyAccount turns the answer back to not
        // accepted.
        accepted = dialog.exec() == QMessageBox::Ok;
        if (accepted) {
            // A public mailbox takes the new password as the member's password. Other accounts
            // take it as their own.
            if (account.publicMailbox)
                account.memberPassword = dialog.password();
            else
                account.password = dialog.password();
            if (AccountMgr::Instance()->ModifyAccount(data.accountid, account) != 0)
                accepted = false;
        }
    }
    // Which work resumes depends on the failure's type, whether the engine waits, whether a dialog
    // showed and how it ended.
    const MainWindowRules::ReloginSteps steps =
        MainWindowRules::reloginSteps(data.type, data.bWait, data.sendText, showDialog, accepted);
    // The calendar logs in with the account's password too (it answers that no server is supported).
    if (accepted && data.type != LoginFailData::ContactsService)
        Singleton<ICalendar>::instance()->login(data.accountid);
    // The public-mailbox service that waits for the password gets the stored record's one.
    if (accepted)
        IGroupFolderInfo::instance()->setPassword(data, account.password.toLocal8Bit().toStdString(), data.type);
    if (steps.resumeReceive)
        Singleton<IMailReceiver>::instance()->syncAccount(data.accountid, -1);
    if (steps.resumeSend)
        Singleton<IMailSender>::instance()->continueSend(data.accountid, data.mailId, steps.resend);
    if (steps.wakeContacts)
        IContactInfo::instance()->SetWaitPwdEvent();
    // The flag is cleared only by the call that set it. A nested call that skipped its dialog
    // cannot clear the flag of the dialog still open.
    if (showDialog)
        m_reloginShowing = false;
}

void MainWindow::slotNetNotify(int iEvent)
{
    // Before the window is ready, network notices are dropped, not held.
    if (!m_isReady)
        return;
    // While locked, each event id is held once and run again through this slot after the unlock.
    if (ClientLockState::holdWhileLocked(QStringLiteral("network %1").arg(iEvent), [this, iEvent] { slotNetNotify(iEvent); }))
        return;
    using NetNotice = EngineEventBridge::NetNotice;
    if (iEvent == int(NetNotice::OfflineSend)) {
        // The mail waits in the outbox until the network is back.
        Messagebox::information(tr("tips"), tr("offline send email"));
        return;
    }
    if (iEvent == int(NetNotice::NetworkBack)) {
        // Back online: the mail that failed meanwhile goes out, asked first unless the user said not to.
        UDiskSendAllDialog::offerToSend(nullptr);
        return;
    }
    if (iEvent != int(NetNotice::CapacityFull))
        return;
    // One capacity box is reused. While it is open, a new notice returns at once, so repeated
    // events do not stack boxes.
    if (!m_capacityBox)
        m_capacityBox = new Messagebox(QMessageBox::Critical, tr("tips"), tr("capacity have full, should clear data"),
                                       QMessageBox::Ok);
    if (m_capacityBox->isVisible())
        return;
    m_capacityBox->exec();
    // Only after the box has closed is EV_UDISK_INSTALL_ABORTED sent on the udisk channel.
    ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_ABORTED, nullptr);
}

void MainWindow::slotUnreadNotify(int)
{
    // Any unread change puts the program icon back. The count itself is not used.
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")));
}

void MainWindow::onAsyncOperation(int event, QString text)
{
    if (event == EV_ASYNC_OP_RESULT) {
        if (ClientLockState::holdWhileLocked(QStringLiteral("async result ") + text,
                                             [this, event, text] { onAsyncOperation(event, text); }))
            return;
        // asyncResultParts splits the text into a title and a message. An empty result shows no
        // box.
        const QStringList parts = MainWindowRules::asyncResultParts(text);
        if (!parts.isEmpty())
            Messagebox::information(parts.at(0), parts.at(1));
        return;
    }
    // Every other step goes to the notice hub.
    m_notices->onAsyncOperation(event, text);
}

void MainWindow::onArchiveStopped(int accountId)
{
    if (ClientLockState::holdWhileLocked(QStringLiteral("archive stopped %1").arg(accountId),
                                         [this, accountId] { onArchiveStopped(accountId); }))
        return;
    selfClosingWarning(AccountMgr::Instance()->GetAccountName(accountId), tr("mails archive is stopped."));
}

void MainWindow::showOptResult(int level, QString errorInfo)
{
    if (ClientLockState::holdWhileLocked(QStringLiteral("result %1 ").arg(level) + errorInfo,
                                         [this, level, errorInfo] { showOptResult(level, errorInfo); }))
        return;
    // A level that is neither info nor warning shows as critical.
    const ResultBoxes::Level shown = level == int(EngineEventBridge::ResultLevel::Info)      ? ResultBoxes::Level::Info
                                     : level == int(EngineEventBridge::ResultLevel::Warning) ? ResultBoxes::Level::Warning
                                                                                             : ResultBoxes::Level::Critical;
    m_resultBoxes->show(shown, errorInfo);
}

void MainWindow::showErrorTip(NewMailTipData data)
{
    if (ClientLockState::holdWhileLocked(QStringLiteral("tip ") + data.title + QLatin1Char('\n') + data.text,
                                         [this, data] { showErrorTip(data); }))
        return;
    Messagebox::information(data.title, data.text);
}

void MainWindow::onNewMail(NewMailData data)
{
    NewMailTip::showText(data);
}

void MainWindow::onNewMailTip(NewMailTipData data)
{
    NewMailTip::showTextTip(data);
}

void MainWindow::onOpenUrl(QString url)
{
    // Only web pages, and never while the client is locked.
    WebviwDialog::openUrl(url);
}

// ---- update prompts ---------------------------------------------------------------------------

void MainWindow::onDownloadComplete(bool downloaded)
{
    // These update slots only pass their arguments on to the UpdatePrompts object, which owns the
    // prompts.
    m_updates->onDownloadComplete(downloaded);
}

void MainWindow::onTipsUpdate(QString versionName, QString versionDesc)
{
    m_updates->onTipsUpdate(versionName, versionDesc);
}

void MainWindow::onRecommendUpdate(QString versionName, QString versionDesc)
{
    m_updates->onRecommendUpdate(versionName, versionDesc);
}

void MainWindow::onForcedUpdate(QString versionName, QString versionDesc)
{
    m_updates->onForcedUpdate(versionName, versionDesc);
}
