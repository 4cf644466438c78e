#pragma once
// The row of command buttons at the top of a reader window. It acts on the one mail that window shows:
// reply, reply all, forward, delete, spam, read and star toggles, move or copy, print, label, filter
// rules, and the import of a temporary mail. It keeps only the mail id; replying, forwarding and
// printing are signals the window connects.
#include "gantry/QssWidget.h"

#include <functional>

class QMenu;
class QPushButton;
struct MailToolBarState;

class MailToolBar : public QssWidget
{
    Q_OBJECT
public:
    explicit MailToolBar(QWidget* parent = nullptr);
    ~MailToolBar() override;

    void setMailID(int mailId);
    int mailID() const { return m_mailID; }

    // The label menu of a mail comes from the main window; it hands the bar its maker (the menu is
    // deleted after it closed). Without one the label button offers nothing.
    static void setLabelMenuFactory(std::function<QMenu*(int mailId)> factory);
    // "Manager Rule" opens the main window's filter-rule manager through this.
    static void setRuleManagerOpener(std::function<void()> opener);

    // The folder dialog of move, copy and import, replaceable so that tests answer it. It gets the
    // dialog mode, the mail and whether drafts may be picked; it returns the chosen folder or -1.
    using FolderPicker = std::function<int(int mode, int mailId, bool draftsSelectable)>;
    static void setFolderPicker(FolderPicker picker);
    // The completely-delete question (warning or information box), replaceable for the same reason.
    using Confirm = std::function<bool(bool warning)>;
    static void setConfirm(Confirm confirm);

    QPushButton* button(const QString& objectName) const;
    QMenu* moveMenu() const { return m_moveMenu; }
    QMenu* printMenu() const { return m_printMenu; }
    QMenu* ruleMenu() const { return m_ruleMenu; }
    // The drop-down menus as the slots build them (for tests; the slots show them modally).
    QMenu* buildReplyMenu(bool all);
    QMenu* buildDeleteMenu();

    // The commands of the buttons.
    void deleteMail();
    void completelyDeleteMail(bool warning);
    void spamMail();
    void toggleRead();
    void toggleStar();
    void moveMail();
    void copyMail();
    void showLabelMenu();
    void createRule();
    void manageRules();
    void importMail();

signals:
    void sigRespondTriggered();
    void sigReplyWithAttachment();
    void sigReplyAllWithAttachment();
    void sigRespondAllTriggered();
    void sigForwardTriggered();
    void sigPrintTriggered();
    void sigPrintPreviewTriggered();

public slots:
    void slotReplyDropdownClicked();
    void slotReplyAllDropdownClicked();
    void slotDeleteDropdownClicked();
    void slotChangeDelToCompletelyDel(bool on);
    void slotChangeMoveToCopy(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* makeButton(const char* objectName, const QString& text);
    void popupUnder(QMenu* menu, QPushButton* button);
    void runDropdown(QMenu* menu, QPushButton* under, QPushButton* dropdown);
    void stepOffMail();
    void closeWindow();

    int m_mailID = -1;
    QPushButton* m_replyButton;
    QPushButton* m_replydropdownButton;
    QPushButton* m_replyAllButton;
    QPushButton* m_replyalldropdownButton;
    QPushButton* m_forwardButton;
    QPushButton* m_deleteButton;
    QPushButton* m_deletedropdownButton;
    QPushButton* m_pDeleteAllButton;
    QPushButton* m_spamButton;
    QPushButton* m_readedMarkButton;
    QPushButton* m_targetStarButton;
    QPushButton* m_labelButton;
    QPushButton* m_moveButton;
    QPushButton* m_attackmentButton;
    QPushButton* m_printButton;
    QPushButton* m_dropdownButton;
    QPushButton* m_printPreviewButton;
    QPushButton* m_ruleButton;
    QPushButton* m_importMTBButton;
    QPushButton* m_previousMailButton;
    QPushButton* m_nextMailButton;
    QMenu* m_moveMenu;
    QMenu* m_printMenu;
    QMenu* m_ruleMenu;
};
