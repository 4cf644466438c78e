#pragma once
// The strip of buttons at the top of the mail page: four pages (mail, folder, view, settings) that
// the title bar's tabs choose. The mail and folder buttons trigger the shared actions and mirror
// their enabled state and text, so the folder tree and the mail list keep the tool bar in step with
// the selection; the arrows open the receive, reply, delete, move and file-mail menus.
#include <QStackedWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QMenu;
class QPushButton;

class ToolBar : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { MailPage = 0, FolderPage = 1, ViewPage = 2, SettingPage = 3 };

    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // What the tool bar asks of the window that holds it; unset, there is no current mail and no label menu.
    // The mail the reply entries concern (-1: none).
    void setCurrentMailSource(std::function<int()> source);
    // The label menu for a mail (-1: the list's selection), which the caller owns.
    void setLabelMenuFactory(std::function<QMenu*(int mailId)> factory);

    // After the main window is shown: restore the stored reading layout into actions 24 and 26.
    void initAfterShown();
    // The main window became ready (true) or is on its way out (false).
    void setReady(bool ready);
    QPushButton* button(const QString& objectName) const;
    // Shows that page; an index past the last page changes nothing.
    void setCurrentPage(int index);
    // The width the widest page needs for every caption whole (its gaps given away), in whichever folder.
    int wholeCaptionsWidth() const;
    // Whether the page offers any button (the title bar shows no tab for an empty page).
    bool pageHasButtons(int index) const;

    // The menus of the arrows and buttons, built but not run (the caller owns them).
    QMenu* receiveMenu();
    QMenu* replyMenu(bool all);
    QMenu* deleteMenu();
    QMenu* moveMenu();
    // "Create Distribution Rule" and "Manager Rule"; the caller owns it.
    QMenu* ruleMenu();
    QMenu* fileMailMenu();

    // The portable-drive install wizard, in the mode the flags below hold.
    void runUDiskWizard();
    // The wizard's state between runs: copy-only mode, the account page's first run, download first.
    bool udiskCopyOnly = false;
    bool udiskFirstRun = true;
    bool udiskDownload = true;

signals:
    void sigWriteMail();
    void sigRespondTriggered();
    void sigReplyWithAttachment();
    void sigRespondAllTriggered();
    void sigReplyAllWithAttachment();
    void sigForwardTriggered();
    // An account added from the portable-drive button: its older mail may be collected.
    void sigCollectOldMail(int folderId);

public slots:
    void soltRevicedMail();
    void slotSyncAll();
    // Actions 24 and 26 changed: check the layout button that matches them.
    void slotStateChange();
    // Action 49 changed: the delete button deletes, or (deleted folder, archives) completely deletes.
    void slotChangeDelToCompletelyDel();
    // Action 48 changed: the move button moves with a menu, or (archives) copies.
    void slotFolderStateChange();
    void slotToolBarUpdate();
    // The portable-drive button: the full install, after making sure an account can go onto the drive.
    void slotInstallUDisk();
    // Its arrow: the full install or the program alone.
    void slotOnlyInstallClicked();

protected slots:
    void slotWriteButtonClicked();
    void slotDropdownClicked();
    void slotReplyDropdownClicked();
    void slotReplyAllDropdownClicked();
    void slotDeleteDropdownClicked();
    void slotMoveClicked();
    void slotLabelBtnClicked();
    void slotFileMailClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* addPage(const char* name);
    QPushButton* addButton(QWidget* page, const char* name, const QString& text);
    // A button standing for a shared action: clicking triggers it, its enabled state follows it.
    QPushButton* addActionButton(QWidget* page, const char* name, const QString& text, QAction* action);
    QPushButton* addArrow(QWidget* page, const char* name);
    // The view button: reading pane on or off, list beside or above the reader.
    QPushButton* addViewButton(QWidget* page);
    // Runs the menu below the button (the caller's arrow is unchecked afterwards).
    void runMenu(QMenu* menu, QWidget* below, QPushButton* arrow, int dx = 0);
    void buildMailPage();
    void buildFolderPage();
    void buildViewPage();
    void buildSettingPage();
    void mirrorActions();

    QPushButton* m_receiveMailButton = nullptr;
    QPushButton* m_dropdownButton = nullptr;
    QPushButton* m_replyButton = nullptr;
    QPushButton* m_replydropdownButton = nullptr;
    QPushButton* m_replyAllButton = nullptr;
    QPushButton* m_replyalldropdownButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_deletedropdownButton = nullptr;
    QPushButton* m_moveButton = nullptr;
    QPushButton* m_labelButton = nullptr;
    QPushButton* m_ruleButton = nullptr;
    QPushButton* m_fileMailButton = nullptr;
    QPushButton* m_exportUDiskButton = nullptr;
    QPushButton* m_udiskArrow = nullptr;
    QPushButton* m_updownlayoutButton = nullptr;
    QPushButton* m_leftRightLayoutButton = nullptr;
    QPushButton* m_onlylistButton = nullptr;
    QButtonGroup* m_layoutGroup = nullptr;
    bool m_completeDelete = false;
    bool m_archiveCopy = false;
    std::function<int()> m_currentMail;
    std::function<QMenu*(int)> m_labelMenu;
};
