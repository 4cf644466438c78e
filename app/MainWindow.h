#pragma once
// The one main window of the mail client and the hub the rest of the program reaches through
// Singleton<MainWindow>::instance(): title bar, tool bar, folder tree, mail list, reading pane,
// status strip and client pages; the tray icon; the engine's events turned into signals and boxes;
// the ready, quit and close rules; stored geometry; the update prompts.
#include "gantry/StretchWidget.h"
#include "marrow/MarrowTypes.h"
#include "tessel/Singleton.h"

#include <QList>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

class CalendarPage;
class EngineEventBridge;
class LeftNavigation;
class MailFolder;
class MailList;
class MailListView;
class NoticeHub;
class Messagebox;
class ResultBoxes;
class PageNavigation;
class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QWindow;
class Splitter;
class TitleBar;
class ToolBar;
class UpdatePrompts;
class UpdateThread;
class Work;
class WorkTitleBar;

class MainWindow : public StretchWidget, public Singleton<MainWindow> {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The bus callback: hands an engine event to the window's typed adapter, whose signals the window's
    // own follow. Runs on the raising thread and touches no widget.
    static void notifyDispatch(int event, void* data, void* context);
    // The typed engine events the panes connect to.
    EngineEventBridge* events() const { return m_events; }
    // The bus channels the window listens on, in registration order.
    static QList<int> notifyChannels();

    void markReady();
    // Places the window as at its first showing on a screen whose available area (without panels) is
    // `available`: the stored geometry when it lies inside, else the wanted size fitted and centred.
    void placeOnScreen(const QRect& available);
    // True once the shown window ran its first round of work (the list, the folder tree, the reader).
    bool isInited() const { return m_isInited; }
    bool setReady(bool ready);
    bool tryQuit();
    // Ends the program without questions (a termination signal, the session ending).
    void shutDownNow();
    QAction* quitAction() const { return m_quitAction; }
    static void clear2();
    bool startUpdateThread();
    // At exit: ends the update thread's loop and waits for it, so no check runs into the shut-down.
    void stopUpdateThread();
    UpdateThread* updateThread() const;
    bool startCheckMailSize();
    // The end of the older version's migration: when mails could not be moved, rows could not be read or
    // the older store was kept, the person is told, once, in a box that does not stop the window (held
    // while the client is locked). Returns the box shown (null when none).
    Messagebox* tellMailsNotMoved(int count, qint64 rowsNotRead = 0, bool storeKept = false);
    // The same for a text of the migration's end; `shown` runs once the box is up (also after a lock).
    Messagebox* tellMigrationEnd(const QString& text, std::function<void()> shown = {});
    // The client lock: hides the windows, shrinks the tray menu; opened only with the lock password.
    void lockClient();
    void unlockClient();
    void promptUnlock();
    void onLockAction();
    void collectOldMail(int folderId);
    void collectOldMailIfPending(int folderId);
    void openCommandLineFile(const QStringList& arguments);
    bool onOpenExternalFile(const QString& path);

    ToolBar* getToolBar() const { return m_toolBar; }
    MailListView* getMailListView() const { return m_mailListView; }
    MailFolder* getMailFolder() const;
    QWidget* getMailReader() const { return m_mailReader; }
    // Replaces the reading pane in page 0 of the reading stack (tests put a recorder there).
    void setMailReader(QWidget* reader);
    int currentMailID() const;
    // The label menu of the tool bar's label button and the reader's action bar, for one mail or, with
    // -1, the main list's selection. The caller owns the menu.
    QMenu* createLabelMenu(int mailId);
    // Attaches the label to every mail unless all carry it already; then removes it from all.
    void toggleLabel(const QVector<int>& mailIds, const MailLabel& label);
    void selectFolder(int folderId);
    void setNimboPhone(const QString& phone);
    Work* work() const { return m_work; }
    NoticeHub* notices() const { return m_notices; }
    WorkTitleBar* workTitleBar() const { return m_workTitleBar; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    bool isReady() const { return m_isReady; }
    bool isReloginShowing() const { return m_reloginShowing; }
    // Quitting or shutting down has begun.
    bool isLeaving() const { return m_leaving; }
    // The text of the preview page while it is shown instead of a mail, else empty.
    QString previewText() const;

    // Walks every reading pane (reader windows first, then the main window's own) on the GUI thread.
    // Tests may install their own walk.
    using ReaderVisitor = std::function<void(QObject*)>;
    static void setReaderEnumerator(std::function<void(const ReaderVisitor&)> enumerator);
    static void forEachReader(const ReaderVisitor& visit);

    // The mail service's own domain: accounts there get a note that they do not work on a LAN.
    static QString serviceDomain();

signals:
    void sigUnreadNotify(int);
    void sigNotify(int event, LoginFailData data, void* content);
    void sigNewMail(NewMailData data);
    void sigNewMailTip(NewMailTipData data);
    void sigErrorTip(NewMailTipData data);
    void sigNetNotify(int iEvent);
    void sigStatusChanged(int, int);
    void sigInited();
    void sigMailAsynOpNotify(int, QString);
    void sigMailArchiveStopped(int);
    void sigDownloadComplete(bool);
    void sigRecommendUpdate(QString versionName, QString versionDesc);
    void sigForcedUpdate(QString versionName, QString versionDesc);
    void sigTipsUpdate(QString versionName, QString versionDesc);
    void sigHistoryRecvFinished(HistoryReceiceFinishData hData);
    void sigOptResultMsg(int level, QString errorInfo);
    void sigOpenUrl(QString);
    void sigToolBarUpdate();

public slots:
    void slotUnreadNotify(int);
    // A new composer to the chosen contacts, or to one address.
    void slotCreatNewMailWriterWin(QList<int> contactIds);
    void slotCreatNewMailWriterWin(QString email);
    void slotNetNotify(int iEvent);
    void slotUpdate();
    // Shows the "update mail" notice for the version text of the sending update thread.
    void slotCheckRult();
    void onDownloadComplete(bool downloaded);
    void onRecommendUpdate(QString versionName, QString versionDesc);
    void onForcedUpdate(QString versionName, QString versionDesc);
    void onTipsUpdate(QString versionName, QString versionDesc);
    void onOpenUrl(QString url);
    void onNewMailTip(NewMailTipData data);
    // New mail arrived: the new-mail popup.
    void onNewMail(NewMailData data);
    void handleNotify(int event, LoginFailData data, void* content);
    void onAsyncOperation(int event, QString text);
    void onArchiveStopped(int accountId);
    void showOptResult(int level, QString errorInfo);
    void showErrorTip(NewMailTipData data);
    // A second start asked to raise the window, or to open a file.
    void onShowRequested();
    bool onOpenPathRequested(const QString& path);

protected slots:
    void initAfterShown();
    void timerUpDate();
    void onWorkEvent();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void wireSignals();
    // The stored place, or centred on the screen at the size the window wants; before the window is shown.
    void placeBeforeFirstShow();
    // The size the window takes when nothing is stored: its default, widened for the tool bar's captions.
    QSize wantedSize();
    void saveGeometryIfInited();
    void applyReaderLayout();
    // The view actions' change handlers; store: the choice is written to the settings.
    void applyPreviewPane(bool store);
    void applyListPlacement(bool store);
    // The box or question of a login failure (35), an account message (45) or error (54).
    void showAccountNotice(int event, const LoginFailData& data);
    void onLoginFailed(const LoginFailData& data);
    void relogin(const LoginFailData& data);
    // The window's signals follow the adapter's typed ones, emitted on the raising thread as before.
    void connectEngineEvents();
    // A changed selection of the main list: one mail goes to the reading pane, otherwise the preview
    // page tells how many mails are chosen, or shows the current account.
    void onMailSelectionChanged();
    void showFromTray();
    // The four page connections of a page navigation (the left pane's, the calendar's, the address book's).
    void connectPageNavigation(PageNavigation* pages);
    // The tool bar's tabs and reply signals, the folder tree's account menu, the address book's
    // "View Mails".
    void wireCommands();
    // A composer in that writer mode on the first selected mail of the main list.
    void openWriterOnSelection(int mode);
    // The title bar of the mail page: a tab per tool bar page that offers buttons.
    int mailTitleFlags() const;
    void showMailPage();
    void showCalendarPage();
    void showAddressBookPage();
    void onNimboPhoneClicked(QString phone);
    // The folder tree's current folder changed: remember it and show its account's capacity.
    void onFolderSelected();
    void onSplitterMoved();
    void connectWorkStatus(QWidget* pane);

    bool m_reloginShowing = false;
    ResultBoxes* m_resultBoxes = nullptr;   // the engine's results, one box at a time
    TitleBar* m_titleBar = nullptr;
    ToolBar* m_toolBar = nullptr;
    LeftNavigation* m_leftNavigation = nullptr;
    MailList* m_mailList = nullptr;
    MailListView* m_mailListView = nullptr;
    int m_listWidth = 284;
    int m_listHeight = 220;
    QWidget* m_mailReader = nullptr;
    QStackedWidget* m_readingStack = nullptr;
    QLabel* m_previewLabel = nullptr;
    QLabel* m_migrateLabel = nullptr;   // the older version's mail moving in
    WorkTitleBar* m_workTitleBar = nullptr;
    Work* m_work = nullptr;
    NoticeHub* m_notices = nullptr;
    EngineEventBridge* m_events = nullptr;
    QStackedWidget* m_clientWidget = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    // Windows the client lock hid, shown again when it opens.
    QList<QPointer<QWidget>> m_hiddenWindows;
    QAction* m_quitAction = nullptr;
    bool m_isReady = false;
    bool m_leaving = false;   // quitting or shutting down: no prompt comes again
    Messagebox* m_capacityBox = nullptr;
    QPointer<Messagebox> m_notMovedBox;
    bool m_notMovedTold = false;
    // The time to start the migration of older mail has come (2 s after the window showed): a list of
    // older mail finished later starts it then.
    bool m_migrationStartDue = false;
    void startMigrationIfDue();
    Splitter* m_rightSplitter = nullptr;
    bool m_isInited = false;
    bool m_placed = false;
    bool m_calendarNotSynced = true;
    QTimer* m_calendarTimer = nullptr;
    UpdatePrompts* m_updates = nullptr;
    CalendarPage* m_calendarPage = nullptr;
    bool m_openedInReaderWindow = false;
    bool m_layoutApplied = false;
};
