#pragma once
// The account settings dialog: the accounts as tabs in the user's order, a base page (address,
// password, names, regular receiving, read receipt) and a server page (servers, ports, SSL) for the
// current tab; accounts are added through the new-account dialog, moved and deleted here. Changed
// server settings or passwords are stored only after both servers accepted them.
#include "gantry/Dialog.h"
#include "marrow/MarrowTypes.h"
#include "tessel/MailAccount.h"

#include <QVector>

class ComboBox;
class CustomTabStyle;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QssWidget;

class UserSetDlg : public Dialog {
    Q_OBJECT
public:
    // How long after an Apply that switched automatic history receiving on it restarts (30 s).
    static void setHistoryRestartDelay(int ms);
    UserSetDlg(int accountId, QWidget* parent = nullptr);
    ~UserSetDlg() override;

    void deleteCurrentAccount();
    void refreshTabs(int index);
    int moveAccountUp(int accountId);
    int moveAccountDown(int accountId);
    bool canMoveUp(int accountId) const;
    bool canMoveDown(int accountId) const;

    // The account the widgets describe now, built on the stored record of the current tab.
    bool accountFromWidgets(MailAccount& account, QString* problem) const;
    // Whether a server check is running (Apply and OK wait for it).
    bool isChecking() const { return m_pendingId >= 0; }
    const QVector<MailAccount>& accounts() const { return m_accounts; }
    QTabBar* tabBar() const { return m_accountWiget; }

    // The bus callback: copies the answer of a checked change and hands it to the GUI thread.
    static void notifyCallback(int event, void* data, void* context);

signals:
    void sigChecked(LoginFailData data);

protected slots:
    void slotUpdateCheckButton();
    void slotCurrentChanged(int index);
    // Stores the current account; false when a check failed at once. A change of servers or password
    // is stored when the servers' answer arrives (onChecked).
    bool slotApp();

private:
    void buildBasePage();
    void buildServerPage();
    void wire();
    void runAddFlow();
    void onOk();
    void onChecked(LoginFailData data);
    // historyTurnedOn: the account's automatic history receiving was switched on by this store.
    void afterStored(const MailAccount& account, bool historyTurnedOn);
    // Stores the tab order; each account's data stays as stored.
    void saveOrder();
    void setChecking(bool checking);
    void onSslToggled(bool receive, bool checked);
    void enableApply();
    void updateButtons();

    QVector<MailAccount> m_accounts;   // working copy in tab order
    QVector<MailAccount> m_opening;    // the accounts that existed at opening, less deleted ones
    int m_pendingId = -1;              // account whose checked change is pending
    MailAccount m_pending;
    bool m_pendingHistoryChange = false;
    MailAccount m_shown;               // the account as its fields showed it when it was chosen
    bool m_acceptAfterCheck = false;

    QTabBar* m_accountWiget = nullptr;
    CustomTabStyle* m_tabStyle = nullptr;
    QssWidget* m_basePage = nullptr;
    QssWidget* m_serverPage = nullptr;
    QPushButton* m_baseButton = nullptr;
    QPushButton* m_serverButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;

    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLabel* m_memberLabel = nullptr;
    QLineEdit* m_memberEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_displayNameEdit = nullptr;
    QLabel* m_senderNameLabel = nullptr;
    QLineEdit* m_senderNameEdit = nullptr;
    QCheckBox* m_everyBox = nullptr;
    QLineEdit* m_minuteEdit = nullptr;
    QPushButton* m_autoSaveButton = nullptr;
    QPushButton* m_isReadRecButton = nullptr;
    QCheckBox* m_historyBox = nullptr;   // automatic history receiving of an IMAP account; never shown

    QLabel* m_serverTypeLabel = nullptr;
    QLineEdit* m_recipientServerEdit = nullptr;
    QPushButton* m_recvSslButton = nullptr;
    QLineEdit* m_recipientPortEdit = nullptr;
    QLineEdit* m_senderServerEdit = nullptr;
    QPushButton* m_sendSslButton = nullptr;
    QLineEdit* m_senderPortEdit = nullptr;
};
