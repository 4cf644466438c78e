#pragma once
// The strip of buttons at the top of the mail page: four pages (mail, folder, view, settings) that
// the title bar's tabs choose. The mail and folder buttons trigger the shared actions and mirror
// their enabled state and text, so the folder tree and the mail list keep the tool bar in step with
// the selection; the arrows open the receive, reply, delete, move and file-mail menus.
#include <QStackedWidget>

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

    // After the main window is shown: restore the stored reading layout into actions 24 and 26.
    void initAfterShown();
    // The main window became ready (true) or is on its way out (false).
    void setReady(bool ready);
    QPushButton* button(const QString& objectName) const;
    // Shows that page; an index past the last page changes nothing.
    void setCurrentPage(int index);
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

signals:
    void sigWriteMail();
    void sigRespondTriggered();
    void sigReplyWithAttachment();
    void sigRespondAllTriggered();
    void sigReplyAllWithAttachment();
    void sigForwardTriggered();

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
    QPushButton* m_updownlayoutButton = nullptr;
    QPushButton* m_leftRightLayoutButton = nullptr;
    QPushButton* m_onlylistButton = nullptr;
    QButtonGroup* m_layoutGroup = nullptr;
    bool m_completeDelete = false;
    bool m_archiveCopy = false;
};
