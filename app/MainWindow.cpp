#include "MainWindow.h"

#include "CrashRptSetup.h"
#include "LabelMenuRules.h"
#include "MainWindowRules.h"
#include "ToolBar.h"
#include "UpdateCapacity.h"
#include "UpdateThread.h"
#include "UpdateTipsDlg.h"
#include "Work.h"
#include "WorkTitleBar.h"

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
#include "maillist/MailListModel.h"
#include "maillist/MailListView.h"
#include "reader/MailReader.h"
#include "settings/NewAccountDlg.h"
#include "reader/MailReaderWindow.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/CFTSStorage.h"
#include "marrow/CImapRecordInfo.h"
#include "marrow/ICalendar.h"
#include "marrow/ITaskInterface.h"
#include "marrow/IContactInfo.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailLabel.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "marrow/IMailSender.h"
#include "marrow/IWork.h"
#include "marrow/MarrowEnv.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/SettingsSingleton.h"
#include "tessel/WorkInfo.h"
#include "update/Update.h"
#include "migrate/IFerrow.h"
#include "writer/ComposerRules.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

#include <thread>

namespace {

const char* const kListWidthKey = "CONFIG_LASTMAILLISTWIDTH";
const char* const kListHeightKey = "CONFIG_LASTMAILLISTHEIGHT";
const char* const kAddressLayoutKey = "ADDRESS_CONFIGFILE_MAILLISTVIEW";
const char* const kPreviewKey = "CONFIGFILE_MAIL_PREVIEW";
const char* const kLayoutKey = "CONFIGFILE_MAILLISTVIEW";
const char* const kServiceDomainKey = "ServiceMailDomain";
// The title bar's parts; the same on every page, since the tool bar has one page only.
const int kMainTitleFlags = TitleBarLogo | TitleBarLeftTitle | TitleBarMinimize | TitleBarMaximize | TitleBarMove
                            | TitleBarClose | TitleBarMainMinimize;

std::function<void(const MainWindow::ReaderVisitor&)> g_readerEnumerator;

CConfigMgr* config()
{
    return Singleton<CConfigMgr>::instance();
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The mail a reading pane shows, -1 when it cannot tell.
int paneMailId(QObject* pane)
{
    if (auto* reader = qobject_cast<MailReader*>(pane))
        return reader->mailID();
    int id = -1;
    if (pane && pane->metaObject()->indexOfMethod("mailID()") >= 0)
        QMetaObject::invokeMethod(pane, "mailID", Qt::DirectConnection, Q_RETURN_ARG(int, id));
    return id;
}

// The current account's address, empty without one.
QString currentAccountAddress()
{
    MailAccount account;
    return AccountMgr::Instance()->currentAccount(account) ? account.address : QString();
}

void registerPayloadTypes()
{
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
    registerPayloadTypes();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QApplication::applicationName().isEmpty() ? QStringLiteral("Zedo") : QApplication::applicationName());
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")), this);

    m_titleBar = new TitleBar(this, 62, 10);
    m_titleBar->setTitleBarFlag(kMainTitleFlags);
    m_titleBar->setObjectName(QStringLiteral("m_titleBar"));
    m_titleBar->setLeftTitle(windowTitle());
    m_toolBar = new ToolBar;
    m_leftNavigation = new LeftNavigation;
    m_mailList = new MailList;
    m_mailList->setObjectName(QStringLiteral("mailListPane"));
    m_mailListView = m_mailList->mailListView();
    auto* reader = new MailReader;
    MailReaderWindow::setMainReader(reader);
    m_mailReader = reader;

    for (int channel : notifyChannels())
        AddNotify(static_cast<NotifyType>(channel), &MainWindow::notifyDispatch, this);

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

    m_rightSplitter = new Splitter(Qt::Vertical);
    m_listWidth = MainWindowRules::storedPaneSize(config()->get(QString::fromLatin1(kListWidthKey)), 284);
    m_listHeight = MainWindowRules::storedPaneSize(config()->get(QString::fromLatin1(kListHeightKey)), 220);

    buildLayout();
    wireSignals();
    setWindowIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")));

    m_calendarTimer = new QTimer;
    connect(m_calendarTimer, &QTimer::timeout, this, &MainWindow::slotUpdate);
    m_calendarTimer->start(60000);
    connect(this, &MainWindow::sigInited, this, &MainWindow::initAfterShown, Qt::QueuedConnection);
}

MainWindow::~MainWindow()
{
    DeleteNotify(&MainWindow::notifyDispatch, this);
    m_trayIcon->hide();
    delete m_calendarTimer;
}

QList<int> MainWindow::notifyChannels()
{
    return {NOTIFY_MAIL, NOTIFY_ACCOUNT, NOTIFY_NETWORK, NOTIFY_SEND, NOTIFY_UDISK, NOTIFY_WORK,
            NOTIFY_FOLDER, NOTIFY_UPDATE, NOTIFY_CAPACITY, NOTIFY_RESULT, NOTIFY_HISTORY};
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
    mailLayout->addWidget(mainSplitter, 1);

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

    m_clientWidget->addWidget(mailWidget);
    m_clientWidget->addWidget(m_calendarPage);
    m_clientWidget->addWidget(AddressBook::instance()->getMainWindow());

    resize(1100, 720);
    mainSplitter->setSizes({200, width() - 200});
    mainSplitter->setStretchFactor(1, 1);
    applyReaderLayout();
}

void MainWindow::applyReaderLayout()
{
    applyPreviewPane(false);
    applyListPlacement(false);
}

void MainWindow::applyPreviewPane(bool store)
{
    // Action 24: the reading pane is shown unless its data says false.
    const QVariant data = Action(ACTION_PREVIEW_PANE)->data();
    const bool shown = !data.isValid() || data.toBool();
    const bool changed = m_readingStack->isVisibleTo(this) != shown;
    m_readingStack->setVisible(shown);
    if (!store || !data.isValid())
        return;
    config()->set(QString::fromLatin1(kPreviewKey), shown ? QStringLiteral("true") : QStringLiteral("false"));
    // Shown again: the current selection appears without a new click.
    if (shown && changed)
        emit m_mailListView->sigMailSelectionChanged();
}

void MainWindow::applyListPlacement(bool store)
{
    // Action 26 true: the list stands above the reader; otherwise beside it.
    const QVariant data = Action(ACTION_READER_LAYOUT)->data();
    const bool listAbove = data.toBool();
    const Qt::Orientation orientation = listAbove ? Qt::Vertical : Qt::Horizontal;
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
        m_rightSplitter->setSizes({first, qMax(100, total - first)});
    }
    if (store && data.isValid())
        config()->set(QString::fromLatin1(kLayoutKey), listAbove ? QStringLiteral("true") : QStringLiteral("false"));
}

void MainWindow::wireSignals()
{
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
    connect(this, &MainWindow::sigReaderStep, this, &MainWindow::onReaderStep, Qt::QueuedConnection);
    connectWorkStatus(m_mailReader);
    connect(m_work, &Work::sigStatusChanged, this, &MainWindow::sigStatusChanged);
    connect(m_workTitleBar, &WorkTitleBar::sigClicked, m_work, [this] {
        m_work->updateView();
        m_work->show();
        m_work->raise();
    });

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
    connect(Action(ACTION_READER_LAYOUT), &QAction::changed, this, [this] { applyListPlacement(true); });
    connect(Action(ACTION_PREVIEW_PANE), &QAction::changed, this, [this] { applyPreviewPane(true); });

    connect(getMailFolder(), &TreeView::sigSelectionChanged, this, &MainWindow::onFolderSelected);
    connect(m_rightSplitter, &QSplitter::splitterMoved, this, &MainWindow::onSplitterMoved);

    // The labels: a new label from the folder tree's label node (the manager has no window yet).
    connect(Action(ACTION_NEW_LABEL, tr("New Label")), &QAction::triggered, this, [this] { promptNewLabel({}); });

    connectPageNavigation(m_leftNavigation->pageNavigation());
    connectPageNavigation(m_calendarPage->pageNavigation());
    connectPageNavigation(AddressBook::instance()->pageNavigation());

    // The address book writes through the composer; by name, as the book is a library of its own.
    connect(AddressBook::instance(), SIGNAL(sigClickedSendMail(QList<int>)), this,
            SLOT(slotCreatNewMailWriterWin(QList<int>)));
    connect(AddressBook::instance(), SIGNAL(sigClickedSendOneMail(QString)), this,
            SLOT(slotCreatNewMailWriterWin(QString)));
    connect(Action(ACTION_ADDRESSBOOK_LAYOUT), &QAction::changed, this, [] {
        const QVariant data = Action(ACTION_ADDRESSBOOK_LAYOUT)->data();
        if (!data.isValid())
            return;
        AddressBook::instance()->setViewOrientation(data.toBool() ? Qt::Vertical : Qt::Horizontal);
        config()->set(QString::fromLatin1(kAddressLayoutKey), data.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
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
    connect(lock, &QAction::triggered, this, [this] {
        if (config()->get(QStringLiteral("isLock")) == QLatin1String("true"))
            promptUnlock();
        else
            lockClient();
    });
    // Quit: in the tray menu, and with Ctrl+Q in the main window whether or not there is a tray.
    m_quitAction = new QAction(tr("Quit"), this);
    m_quitAction->setObjectName(QStringLiteral("quitAction"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::tryQuit);
    addAction(m_quitAction);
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
        if (m_isReady && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
            showFromTray();
    });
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
    m_clientWidget->setCurrentIndex(0);
    IContactInfo::instance()->setReloadId(-9);
}

void MainWindow::showCalendarPage()
{
    m_clientWidget->setCurrentIndex(1);
    m_work->hide();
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
    m_work->hide();
    AddressBook::instance()->setCurrentMailID(Singleton<IMailList>::instance()->currentMailAccountID());
}

void MainWindow::onNimboPhoneClicked(QString phone)
{
    // The phone entry offers the service's account of that number: the new-account dialog, pre-filled.
    NewAccountDlg dialog(nullptr);
    dialog.setMailAccount(phone.trimmed());
    if (dialog.exec() == QDialog::Accepted)
        setNimboPhone(QString());
}

void MainWindow::onFolderSelected()
{
    const int folderId = MailFolderModel::folderId(getMailFolder()->currentIndex());
    if (folderId >= 0)
        config()->set(QStringLiteral("MailFolder_CURRENTINDEX"), QString::number(folderId));
    MailAccount account;
    if (AccountMgr::Instance()->Get(Singleton<IMailList>::instance()->currentMailAccountID(), account))
        m_workTitleBar->updateMsgSize(account.address);
}

void MainWindow::onSplitterMoved()
{
    const QList<int> sizes = m_rightSplitter->sizes();
    if (sizes.size() != 2 || sizes.first() <= 0)
        return;
    const bool listAbove = m_rightSplitter->orientation() == Qt::Vertical;
    (listAbove ? m_listHeight : m_listWidth) = sizes.first();
    config()->set(QString::fromLatin1(listAbove ? kListHeightKey : kListWidthKey), QString::number(sizes.first()));
}

void MainWindow::onMailSelectionChanged()
{
    if (!Action(ACTION_PREVIEW_PANE)->isEnabled()) {
        return;
    }
    int count = 0;
    qint64 totalSize = 0;
    int firstId = -1;
    MailListModel::instance()->selectionInfo(m_mailListView->selectedMailIDs(), &count, &totalSize, &firstId);
    m_readingStack->setCurrentIndex(1);
    if (count == 1) {
        m_readingStack->setCurrentIndex(0);
        if (Singleton<IMailList>::instance()->sortingColumn() == 0)
            m_mailListView->keepScrollTarget(false, firstId);
        if (!m_readingStack->isVisible())
            return;
        if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
            reader->setMailID(firstId);
        else
            QMetaObject::invokeMethod(m_mailReader, "setMailID", Q_ARG(int, firstId));
        return;
    }
    m_previewLabel->setText(MainWindowRules::previewText(count, totalSize, currentAccountAddress()));
}

QString MainWindow::previewText() const
{
    return m_readingStack->currentIndex() == 1 ? m_previewLabel->text() : QString();
}

void MainWindow::connectWorkStatus(QWidget* pane)
{
    // By name: the work list reports each work's state to the embedded reading pane.
    if (pane && pane->metaObject()->indexOfSlot("slotWorkStatus(int,int)") >= 0)
        connect(m_work, SIGNAL(sigStatusChanged(int,int)), pane, SLOT(slotWorkStatus(int,int)));
}

void MainWindow::setMailReader(QWidget* reader)
{
    if (!reader || reader == m_mailReader)
        return;
    connectWorkStatus(reader);
    m_readingStack->removeWidget(m_mailReader);
    m_mailReader->deleteLater();
    m_mailReader = reader;
    MailReaderWindow::setMainReader(qobject_cast<MailReader*>(reader));
    m_readingStack->insertWidget(0, reader);
}

MailFolder* MainWindow::getMailFolder() const
{
    return m_leftNavigation->mailFolder();
}

int MainWindow::currentMailID() const
{
    const QSet<int> ids = m_mailListView->selectedMailIDs();
    return ids.isEmpty() ? -1 : *ids.begin();
}

// ---- labels -------------------------------------------------------------------------------------

namespace {

// The label's picture: the resource of its colour when there is one, else a dot of that colour.
QIcon labelIcon(const QString& color)
{
    const QString path = LabelMenuRules::labelIconPath(color);
    if (QFile::exists(path))
        return QIcon(path);
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

int currentFolderType()
{
    return IMailFolder::Instance()->GetType(Singleton<IMailList>::instance()->currentMailFolder());
}

// Drops the list's selection, so that mails leaving the list take no reading pane with them.
void dropListSelection()
{
    Action(ACTION_SELECT_MAIL)->setData(-1);
    Action(ACTION_SELECT_MAIL)->trigger();
}

} // namespace

QMenu* MainWindow::createLabelMenu(int mailId)
{
    QVector<int> mails;
    if (mailId == -1) {
        const QSet<int> selected = m_mailListView->selectedMailIDs();
        mails = QVector<int>(selected.begin(), selected.end());
        std::sort(mails.begin(), mails.end());
    } else {
        mails << mailId;
    }
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("labelMenu"));
    menu->addAction(tr("new label"), this, [this, mails] { promptNewLabel(mails); });
    QAction* clearAll = menu->addAction(tr("delete all labels"));
    clearAll->setEnabled(!mails.isEmpty() && labels->hasAttachedMailLabel(mails));
    connect(clearAll, &QAction::triggered, this, [mails] {
        if (LabelMenuRules::clearAllDropsSelection(currentFolderType()))
            dropListSelection();
        if (!Singleton<IMailLabel>::instance()->clear(mails))
            LOG_ERROR(0, "removing every label of %d mail(s) failed", int(mails.size()));
    });
    QList<MailLabel> attached;
    if (mails.size() == 1)
        attached = labels->allAttachedMailLabels(mails.first());
    const QList<MailLabel> all = labels->allMailLabels();
    if (!all.isEmpty())
        menu->addSeparator();
    for (const MailLabel& label : all) {
        QAction* entry = menu->addAction(labelIcon(label.color), tr("     %1").arg(label.name));
        entry->setCheckable(true);
        entry->setChecked(attached.contains(label));
        entry->setEnabled(!mails.isEmpty());
        connect(entry, &QAction::triggered, this, [this, mails, label] { toggleLabel(mails, label); });
    }
    return menu;
}

void MainWindow::toggleLabel(const QVector<int>& mailIds, const MailLabel& label)
{
    if (mailIds.isEmpty() || !label.isValid())
        return;
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    QList<QList<int>> carried;
    for (int id : mailIds) {
        QList<int> ids;
        for (const MailLabel& l : labels->allAttachedMailLabels(id))
            ids << l.id;
        carried << ids;
    }
    const int folder = Singleton<IMailList>::instance()->currentMailFolder();
    const int type = IMailFolder::Instance()->GetType(folder);
    const int folderLabel = type == 11 ? labels->findByMfID(folder).id : -1;
    const LabelMenuRules::ToggleDecision decision = LabelMenuRules::toggleLabel(carried, label.id, type, folderLabel);
    if (decision.attach) {
        if (!labels->attach(mailIds, label))
            LOG_ERROR(0, "attaching label %d to %d mail(s) failed", label.id, int(mailIds.size()));
        return;
    }
    if (decision.clearSelectionFirst)
        dropListSelection();
    if (!labels->dettach(mailIds, label))
        LOG_ERROR(0, "removing label %d from %d mail(s) failed", label.id, int(mailIds.size()));
}

void MainWindow::promptNewLabel(const QVector<int>& mailIds)
{
    bool ok = false;
    const QString name = QInputDialog::getText(nullptr, tr("New Label"), tr("Label name:"), QLineEdit::Normal,
                                               QString(), &ok)
                             .trimmed();
    if (!ok)
        return;
    IMailLabel* labels = Singleton<IMailLabel>::instance();
    QStringList used;
    for (const MailLabel& l : labels->allMailLabels())
        used << l.color;
    const MailLabel label = labels->newMailLabels(LabelMenuRules::colorForNewLabel(used), name);
    if (!label.isValid()) {
        Messagebox::warning(tr("New Label"), name.isEmpty() ? tr("Please enter a label name.")
                                                            : tr("A label of that name exists already."));
        return;
    }
    if (!mailIds.isEmpty() && !labels->attach(mailIds, label))
        LOG_ERROR(0, "attaching the new label %d failed", label.id);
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
    return config()->get(QString::fromLatin1(kServiceDomainKey)).trimmed();
}

// ---- readiness, quitting, closing -------------------------------------------------------------

void MainWindow::markReady()
{
    m_isReady = true;
    setReady(true);
}

bool MainWindow::setReady(bool ready)
{
    qWarning() << "MainWindow::setReady" << "begin";
    // Leaving the ready state (quit or lock) closes the composers first; one the user keeps open
    // (Cancel in its save question) stops it.
    if (!ready && !MailWriterWindow::closeAllWin()) {
        qWarning() << "MainWindow::setReady" << "closeAllWin false";
        return false;
    }
    if (!ready) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != windowHandle())
                window->close();
        }
    }
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    m_trayIcon->setVisible(ready && tray);
    const QVariant autoRun = property("autoRun");
    // Started with the session: stay in the tray, or minimised where there is no tray.
    if (ready && autoRun.isValid() && autoRun.toBool()) {
        if (!tray)
            showMinimized();
    } else {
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
    if (Singleton<IWork>::instance()->HasAchiveProcessDoing()) {
        canQuit = Messagebox::question(tr("tips"), tr("That has achiveprocess doing ,are you sure quit? "),
                                       QMessageBox::Ok | QMessageBox::Cancel)
                  == QMessageBox::Ok;
    }
    qWarning() << "MainWindow::tryQuit" << "bCanQuit" << canQuit;
    if (!canQuit)
        return false;
    qWarning() << "MainWindow::tryQuit" << "setReady begin";
    if (!setReady(false))
        return false;
    qWarning() << "MainWindow::tryQuit" << "setReady end";
    clear2();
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
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->hide();
    clear2();
    QCoreApplication::quit();
}

void MainWindow::clear2()
{
    qWarning() << "MainWindow::clear2" << "begin";
    if (Singleton<MainWindow>::exists())
        Singleton<MainWindow>::instance()->m_trayIcon->hide();
    Singleton<IMailList>::instance()->clear();
    qWarning() << "MainWindow::clear2" << "begin ICalendar::clear";
    Singleton<ICalendar>::instance()->clear();
    qWarning() << "MainWindow::clear2" << "end";
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const QString exitOnClose = config()->get(SET_EXIT_ON_CLOSE);
    const bool lockPassword = !AccountMgr::Instance()->getLockPassword().isEmpty();
    const QString isLock = config()->get(QStringLiteral("isLock"));
    switch (MainWindowRules::closeAction(exitOnClose, lockPassword, isLock, QSystemTrayIcon::isSystemTrayAvailable())) {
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
        if (tryQuit())
            event->accept();
        else
            event->ignore();
        break;
    }
}

void MainWindow::showFromTray()
{
    if (config()->get(QStringLiteral("isLock")) == QLatin1String("true")) {
        promptUnlock();
        return;
    }
    setProperty("autoRun", QVariant());
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::onShowRequested()
{
    LOG_INFO(0, "show request received");
    if (m_isReady)
        showFromTray();
}

bool MainWindow::onOpenPathRequested(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    LOG_INFO(0, "open request received: %s", utf8.constData());
    if (!QFileInfo(path).isFile())
        LOG_INFO(0, "open request: no such file");
    return onOpenExternalFile(path);
}

// ---- lock ---------------------------------------------------------------------------------------

void MainWindow::lockClient()
{
    config()->set(QStringLiteral("isLock"), QStringLiteral("true"));
    m_hiddenWindows.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            m_hiddenWindows.append(widget);
            widget->hide();
        }
    }
    Action(ACTION_LOCK_CLIENT)->setText(tr("Unlock Password"));
    // Without a tray the locked client would be unreachable: ask for the password at once.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &MainWindow::promptUnlock);
}

void MainWindow::unlockClient()
{
    config()->set(QStringLiteral("isLock"), QStringLiteral("false"));
    Action(ACTION_LOCK_CLIENT)->setText(tr("Lock Client"));
    for (const QPointer<QWidget>& widget : m_hiddenWindows) {
        if (widget)
            widget->show();
    }
    m_hiddenWindows.clear();
    if (m_isReady && !isVisible())
        showFromTray();
    slotUnreadNotify(0);
}

void MainWindow::promptUnlock()
{
    Action(ACTION_LOCK_CLIENT)->setEnabled(false);
    bool ok = false;
    const QString password = QInputDialog::getText(nullptr, tr("System Lock Password"), tr("Lock password:"),
                                                    QLineEdit::Password, QString(), &ok);
    Action(ACTION_LOCK_CLIENT)->setEnabled(true);
    if (ok && AccountMgr::Instance()->verifyLockPassword(password))
        unlockClient();
    else if (ok)
        Messagebox::warning(tr("System Lock Password"), tr("The password is wrong."));
}

// ---- start-up steps ---------------------------------------------------------------------------

bool MainWindow::startUpdateThread()
{
    if (m_updateThread)
        return false;
    m_updateThread = new UpdateThread;
    m_updateThread->start(QThread::InheritPriority);
    return true;
}

void MainWindow::stopUpdateThread()
{
    if (!m_updateThread)
        return;
    m_updateThread->stop();
    if (!m_updateThread->wait(10000))
        LOG_ERROR(0, "the update thread did not end within 10 s");
}

bool MainWindow::startCheckMailSize()
{
    if (!Singleton<CheckMailSize>::instance()->startCheckMailSize())
        LOG_ERROR(0, "the mailbox size check did not start: the engine is not running");
    return true;
}

void MainWindow::collectOldMail(int folderId)
{
    const int waiting = Singleton<IMailReceiver>::instance()->unSyncOldNumber(folderId);
    if (waiting <= 0) {
        m_pendingOldMailFolders.insert(folderId);
        return;
    }
    m_pendingOldMailFolders.remove(folderId);
    Singleton<IMailReceiver>::instance()->syncOld(folderId, waiting, true);
}

void MainWindow::collectOldMailIfPending(int folderId)
{
    if (m_pendingOldMailFolders.contains(folderId))
        collectOldMail(folderId);
}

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
    std::thread(InitAfterMainWindow, nullptr).detach();
    m_readingStack->setCurrentIndex(1);
    getMailFolder()->initAfterShown();
    m_mailListView->initAfterShown();
    PageNavigation::gotoMailPage();
    m_toolBar->initAfterShown();
    applyReaderLayout();
    if (QSystemTrayIcon::isSystemTrayAvailable() && m_isReady) {
        m_trayIcon->hide();
        m_trayIcon->show();
    }
    restoreGeometryOnShow();
    m_calendarPage->initAfterShown();
    Singleton<CFTSStorage>::instance()->InitMailContentTransferThread();
    QTimer::singleShot(30000, this, &MainWindow::timerUpDate);
    QTimer::singleShot(2000, this, [] {
        // Older mail still to migrate: the engine holds its IMAP tasks back until the thread is done.
        IFerrow* ferrow = IFerrow::instance();
        if (ferrow->isMigrateFinished()) {
            Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(true);
        } else {
            Singleton<CImapRecordInfo>::instance()->SetMigrateFinished(false);
            ferrow->startMigrate();
        }
    });
    const QString addressLayout = config()->get(QString::fromLatin1(kAddressLayoutKey));
    Action(ACTION_ADDRESSBOOK_LAYOUT)->setData(!(addressLayout.isEmpty() || addressLayout == QLatin1String("false")));
    Singleton<ITaskInterface>::instance()->startUdiskThreadWinLoop();
    m_isInited = true;
}

void MainWindow::restoreGeometryOnShow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const MainWindowRules::GeometryChoice choice = MainWindowRules::chooseGeometry(
        config()->mainWindowGeometry(), config()->isMainWindowMaximized(), screen->availableGeometry(),
        screen->geometry(), size());
    if (choice.maximize)
        m_titleBar->showMaximized();
    else if (choice.useStored)
        setGeometry(choice.geometry);
    else
        move(choice.geometry.topLeft());
}

void MainWindow::timerUpDate()
{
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
    if (!m_isInited)
        return;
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
    if (m_updateCapacity && !m_updateCapacity->isHidden())
        m_updateCapacity->move(mapToGlobal(UpdateCapacity::placeIn(size())));
}

void MainWindow::slotCheckRult()
{
    auto* thread = qobject_cast<UpdateThread*>(sender());
    if (!thread || thread->text().isEmpty())
        return;
    m_updateCapacity = new UpdateCapacity(thread->text(), this);
    m_updateCapacity->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_updateCapacity, &QObject::destroyed, this, [this] { m_updateCapacity = nullptr; });
    m_updateCapacity->move(mapToGlobal(UpdateCapacity::placeIn(size())));
    m_updateCapacity->show();
}

// ---- engine events ----------------------------------------------------------------------------

void MainWindow::setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator)
{
    g_readerEnumerator = std::move(enumerator);
}

void MainWindow::forEachReader(const ReaderVisitor& visit)
{
    if (g_readerEnumerator) {
        g_readerEnumerator(visit);
        return;
    }
    for (MailReaderWindow* window : MailReaderWindow::windows())
        visit(window->mailReader());
    if (Singleton<MainWindow>::exists())
        visit(Singleton<MainWindow>::instance()->getMailReader());
}

void MainWindow::notifyDispatch(int event, void* data, void* context)
{
    auto* window = static_cast<MainWindow*>(context);
    if (!window)
        return;
    LoginFailData record;
    switch (event) {
    case EV_UNREAD_CHANGED:
        emit window->sigUnreadNotify(Singleton<IMailFolder>::instance()->getAllUnreadMailNum());
        break;
    case EV_UDISK_REMOVED:
        emit window->sigNetNotify(4);
        break;
    case EV_CAPACITY_FULL:
        emit window->sigNetNotify(3);
        break;
    case EV_NETWORK_STATE:
        if (!data)
            return;
        emit window->sigNetNotify(*static_cast<bool*>(data) ? 2 : 1);
        break;
    case EV_MAIL_CHANGED:
    case EV_MAIL_REFRESH:
        if (!data)
            return;
        record.accountid = *static_cast<int*>(data);
        break;
    case EV_NEW_MAIL:
        if (data)
            emit window->sigNewMail(*static_cast<NewMailData*>(data));
        return;
    case EV_READERS_UPDATE_HEADER:
        emit window->sigReaderStep(event, -1);
        break;
    case EV_MAIL_CONTENT_READY:
        if (!data)
            return;
        emit window->sigReaderStep(event, *static_cast<int*>(data));
        break;
    case EV_ASYNC_OP_BEGIN:
    case EV_ASYNC_OP_TEXT:
    case EV_ASYNC_OP_END:
    case EV_ASYNC_OP_RESULT:
    case 31:
    case EV_ASYNC_OP_UNSTOPPABLE:
        emit window->sigMailAsynOpNotify(event, data ? *static_cast<QString*>(data) : QString());
        break;
    case EV_ARCHIVE_STOPPED:
        emit window->sigMailArchiveStopped(static_cast<int>(reinterpret_cast<intptr_t>(data)));
        break;
    case EV_LOGIN_FAILED:
    case EV_ACCOUNT_MESSAGE:
    case EV_ACCOUNT_ERROR:
    case EV_READER_MESSAGE:
        if (!data)
            return;
        record = *static_cast<LoginFailData*>(data);
        break;
    case EV_OFFLINE_SEND:
        if (!data)
            emit window->sigNetNotify(0);
        break;
    case EV_WORK_CHANGED:
        emit window->sigReaderStep(event, -1);
        break;
    case EV_OPT_RESULT_CRITICAL:
    case EV_OPT_RESULT_WARNING:
    case EV_OPT_RESULT_INFO:
        emit window->sigOptResultMsg(EV_OPT_RESULT_INFO - event, data ? *static_cast<QString*>(data) : QString());
        break;
    case EV_HISTORY_RECV_FINISHED:
        if (data)
            emit window->sigHistoryRecvFinished(*static_cast<HistoryReceiceFinishData*>(data));
        return;
    case EV_UPDATE_DOWNLOADED:
        emit window->sigDownloadComplete(true);
        break;
    case EV_UPDATE_TIPS:
    case EV_UPDATE_RECOMMEND:
    case EV_UPDATE_FORCED: {
        if (!data)
            return;
        const VersionTexts texts = *static_cast<VersionTexts*>(data);
        if (event == EV_UPDATE_TIPS)
            emit window->sigTipsUpdate(texts.versionName, texts.versionDesc);
        else if (event == EV_UPDATE_RECOMMEND)
            emit window->sigRecommendUpdate(texts.versionName, texts.versionDesc);
        else
            emit window->sigForcedUpdate(texts.versionName, texts.versionDesc);
        break;
    }
    case EV_NEW_MAIL_TIP:
        if (data)
            emit window->sigNewMailTip(*static_cast<NewMailTipData*>(data));
        return;
    case EV_OPEN_URL:
        if (!data)
            return;
        emit window->sigOpenUrl(QString::fromStdString(*static_cast<std::string*>(data)));
        break;
    case EV_TOOLBAR_UPDATE:
        emit window->sigToolBarUpdate();
        break;
    case EV_ERROR_TIP:
        if (data)
            emit window->sigErrorTip(*static_cast<NewMailTipData*>(data));
        return;
    default:
        if (!data)
            return;
        record.errorCode = *static_cast<int*>(data);
        break;
    }
    emit window->sigNotify(event, record, context);
}

void MainWindow::onReaderStep(int event, int mailId)
{
    if (event == EV_WORK_CHANGED) {
        onWorkEvent();
        return;
    }
    forEachReader([event, mailId](QObject* pane) {
        if (!pane)
            return;
        if (event == EV_READERS_UPDATE_HEADER) {
            if (pane->metaObject()->indexOfMethod("updateHeader()") >= 0)
                QMetaObject::invokeMethod(pane, "updateHeader", Qt::QueuedConnection);
        } else if (event == EV_MAIL_CONTENT_READY && paneMailId(pane) == mailId) {
            QMetaObject::invokeMethod(pane, "reloadText", Qt::QueuedConnection);
        }
    });
}

void MainWindow::onWorkEvent()
{
    m_workTitleBar->updateText();
    IWork* works = Singleton<IWork>::instance();
    const int total = works->totalNumber();
    forEachReader([total](QObject* pane) {
        if (!pane || pane->metaObject()->indexOfMethod("slotWorkStatus(int,int)") < 0)
            return;
        for (int i = 0; i < total; ++i) {
            const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
            if (info)
                QMetaObject::invokeMethod(pane, "slotWorkStatus", Qt::QueuedConnection, Q_ARG(int, info->mailId),
                                          Q_ARG(int, info->status.load()));
        }
    });
    if (m_work->isVisible())
        m_work->updateView();
}

void MainWindow::handleNotify(int event, LoginFailData data, void* content)
{
    Q_UNUSED(content);
    // The reader events carry a mail id: the account is that mail's.
    const bool mailEvent = event == EV_MAIL_CHANGED || event == EV_MAIL_REFRESH || event == EV_READER_MESSAGE;
    const int accountId = mailEvent ? Singleton<IMail>::instance()->toAccountID(data.accountid) : data.accountid;
    if (MainWindowRules::isServiceDomainAccount(AccountMgr::Instance()->GetAccountName(accountId), serviceDomain()))
        data.message += tr("\n (Nimbo account can not used in lan,please check)");

    const QString accountName = AccountMgr::Instance()->GetAccountName(data.accountid);
    switch (event) {
    case EV_LOGIN_FAILED:
        onLoginFailed(data);
        break;
    case EV_ACCOUNT_MESSAGE:
        if (data.errorCode != 0)
            Messagebox::critical(accountName, data.message);
        else
            selfClosingWarning(accountName, data.message);
        break;
    case EV_ACCOUNT_ERROR:
        Messagebox::critical(accountName, data.message);
        break;
    case EV_READER_MESSAGE:
        if (paneMailId(m_mailReader) == data.accountid) {
            if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
                reader->showMessage(data.accountid, data.message);
            else
                QMetaObject::invokeMethod(m_mailReader, "showMessage", Q_ARG(int, data.accountid), Q_ARG(QString, data.message));
        }
        if (MailReaderWindow* window = MailReaderWindow::findWindow(data.accountid))
            window->showMessage(data.accountid, data.message);
        break;
    case EV_MAIL_CHANGED:
        if (paneMailId(m_mailReader) == data.accountid) {
            if (auto* reader = qobject_cast<MailReader*>(m_mailReader))
                reader->setMailID(data.accountid);
            else
                QMetaObject::invokeMethod(m_mailReader, "setMailID", Q_ARG(int, data.accountid));
        }
        if (MailReaderWindow* window = MailReaderWindow::findWindow(data.accountid))
            window->setMailID(data.accountid);
        break;
    case EV_MAIL_REFRESH:
        if (paneMailId(m_mailReader) == data.accountid) {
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

void MainWindow::onLoginFailed(const LoginFailData& data)
{
    if (data.errorCode == LoginFailData::PasswordRefused) {
        relogin(data);
        return;
    }
    QString title = AccountMgr::Instance()->GetAccountName(data.accountid);
    if (data.errorCode == 8) {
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
    const bool showDialog = known && !m_reloginShowing;
    bool accepted = false;
    if (showDialog) {
        ReloginDialog dialog;
        dialog.setAccount(account.address);
        if (account.publicMailbox)
            dialog.setMemberAccount(account.memberAccount);
        m_reloginShowing = true;
        accepted = dialog.exec() == QMessageBox::Ok;
        if (accepted) {
            if (account.publicMailbox)
                account.memberPassword = dialog.password();
            else
                account.password = dialog.password();
            if (AccountMgr::Instance()->ModifyAccount(data.accountid, account) != 0)
                accepted = false;
        }
    }
    const MainWindowRules::ReloginSteps steps =
        MainWindowRules::reloginSteps(data.type, data.bWait, data.sendText, showDialog, accepted);
    // The calendar logs in with the account's password too (it answers that no server is supported).
    if (accepted && data.type != 3)
        Singleton<ICalendar>::instance()->login(data.accountid);
    if (steps.resumeReceive)
        Singleton<IMailReceiver>::instance()->syncAccount(data.accountid, -1);
    if (steps.resumeSend)
        Singleton<IMailSender>::instance()->continueSend(data.accountid, data.mailId, steps.resend);
    if (steps.wakeContacts)
        IContactInfo::instance()->SetWaitPwdEvent();
    if (showDialog)
        m_reloginShowing = false;
}

void MainWindow::slotNetNotify(int iEvent)
{
    if (!m_isReady)
        return;
    if (iEvent == 0) {
        // The mail waits in the outbox until the network is back.
        Messagebox::information(tr("tips"), tr("offline send email"));
        return;
    }
    if (iEvent != 3)
        return;
    if (!m_capacityBox)
        m_capacityBox = new Messagebox(QMessageBox::Critical, tr("tips"), tr("capacity have full, should clear data"),
                                       QMessageBox::Ok);
    if (m_capacityBox->isVisible())
        return;
    m_capacityBox->exec();
    ExecNotify(NOTIFY_UDISK, EV_UDISK_INSTALL_ABORTED, nullptr);
}

void MainWindow::slotUnreadNotify(int)
{
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/rs/mainframe/program.ico")));
}

void MainWindow::onAsyncOperation(int event, QString text)
{
    // The shared progress dialog of long operations belongs to a later step; results are shown here.
    if (event == EV_ASYNC_OP_RESULT) {
        const QStringList parts = MainWindowRules::asyncResultParts(text);
        if (!parts.isEmpty())
            Messagebox::information(parts.at(0), parts.at(1));
    }
}

void MainWindow::onArchiveStopped(int accountId)
{
    selfClosingWarning(AccountMgr::Instance()->GetAccountName(accountId), tr("mails archive is stopped."));
}

void MainWindow::showOptResult(int level, QString errorInfo)
{
    if (level == 0)
        Messagebox::information(QString(), errorInfo, QMessageBox::Ok, QMessageBox::Ok);
    else if (level == 1)
        Messagebox::warning(QString(), errorInfo, QMessageBox::Ok, QMessageBox::Ok);
    else
        Messagebox::critical(QString(), errorInfo, QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::showErrorTip(NewMailTipData data)
{
    Messagebox::information(data.title, data.text);
}

void MainWindow::onNewMail(NewMailData data)
{
    if (!m_trayIcon->isVisible() || data.newMailIDs.empty())
        return;
    IMail* mail = Singleton<IMail>::instance();
    const int first = data.newMailIDs.front();
    const MainWindowRules::NewMailNotice notice =
        MainWindowRules::newMailNotice(data.mailCount, mail->Sender(first), mail->Subject(first));
    m_trayIcon->showMessage(notice.title, notice.text);
}

void MainWindow::onNewMailTip(NewMailTipData data)
{
    if (m_trayIcon->isVisible())
        m_trayIcon->showMessage(data.title, data.text);
}

void MainWindow::onOpenUrl(QString url)
{
    const QUrl target(url);
    // Only web pages: a URL from outside must not start programs or open local files.
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(target);
}

// ---- update prompts ---------------------------------------------------------------------------

void MainWindow::installUpdate()
{
    const QString respond = Singleton<SettingsSingleton>::instance()->getValue(QStringLiteral("respond")).toString();
    UninstallCrashRpt();
    if (!install(respond.toStdString()))
        LOG_ERROR(0, "starting the installer failed: %s", getlasterr());
}

void MainWindow::onDownloadComplete(bool downloaded)
{
    if (!downloaded)
        return;
    if (Messagebox::question(tr("install tips:"), tr("the new version had downloaded,if you install now?"),
                             QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok)
        installUpdate();
    else
        Singleton<SettingsSingleton>::instance()->setValue(QStringLiteral("bInstall"), false);
}

void MainWindow::onTipsUpdate(QString versionName, QString versionDesc)
{
    if (m_tipsUpdateShowing)
        return;
    m_tipsUpdateShowing = true;
    UpdateTipsDlg dialog(UpdateTipsDlg::Notice);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    if (dialog.exec() == QMessageBox::Ok)
        UpdateCapacity::startUpdater();
    m_tipsUpdateShowing = false;
}

void MainWindow::onRecommendUpdate(QString versionName, QString versionDesc)
{
    UpdateTipsDlg dialog(UpdateTipsDlg::Recommended);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    if (dialog.exec() == QMessageBox::Ok) {
        installUpdate();
        return;
    }
    QTimer::singleShot(600000, this, [this, versionName, versionDesc] { onRecommendUpdate(versionName, versionDesc); });
}

void MainWindow::onForcedUpdate(QString versionName, QString versionDesc)
{
    UpdateTipsDlg dialog(UpdateTipsDlg::Forced);
    dialog.setVersionName(versionName);
    dialog.setVersionDesc(versionDesc);
    dialog.exec();
    installUpdate();
}
