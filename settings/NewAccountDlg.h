#pragma once
// The modal dialog through which a mail account is added: a personal or a public mailbox, quick
// creation from the engine's domain defaults or a manual server page, then a checking page that waits
// for the engine's answer to this dialog's own request.
#include "gantry/Dialog.h"
#include "marrow/MarrowTypes.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMovie;
class QPushButton;
class TabBar;

class NewAccountDlg : public Dialog {
    Q_OBJECT
public:
    explicit NewAccountDlg(QWidget* parent = nullptr);
    ~NewAccountDlg() override;

    void setMailAccount(const QString& text);
    QString accountText() const;
    QStringList matchDomains(const QString& prefix) const;
    void createAccount();
    void setManualSettingVisible(bool on);
    void showManualSetting();

    // The bus callback: copies the answer and hands it to the GUI thread; touches no widget.
    static void notifyCallback(int event, void* data, void* context);

    // For callers and tests: the last creation result and the status text shown.
    int lastResult() const { return m_lastResult; }
    QString statusText() const;

signals:
    void sigNotify(LoginFailData data);

public slots:
    void onNotify(LoginFailData data);
    void slotTextChanged(const QString&);
    // Any end but "finish" while the servers are asked cancels the request: the engine stores nothing
    // when the check ends. A check that had already passed keeps the dialog open for its success page.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTabChanged(int index);
    void onReturnClicked();
    void onFinishClicked();
    void onServerTypeChanged();
    void onReceiveSslToggled(bool checked);
    void onSendSslToggled(bool checked);
    void showChecking();
    bool personalTab() const;

    TabBar* m_tabBar = nullptr;
    QWidget* m_contentArea = nullptr;   // the base dialog's content area: tab strip and form
    QWidget* m_content = nullptr;       // the form below the tab strip
    QLabel* m_accountLabel = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_senderLabel = nullptr;
    QLineEdit* m_senderEdit = nullptr;
    QLabel* m_memberLabel = nullptr;
    QLineEdit* m_memberEdit = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_lanNotice = nullptr;
    QPushButton* m_manualButton = nullptr;
    QPushButton* m_returnButton = nullptr;
    QPushButton* m_createButton = nullptr;
    QPushButton* m_finishButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QWidget* m_resultStrip = nullptr;
    QLabel* m_animationLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QMovie* m_movie = nullptr;
    QListWidget* m_completion = nullptr;

    // The manual page.
    QList<QWidget*> m_manualWidgets;
    QLabel* m_serverTypeLabel = nullptr;
    QComboBox* m_serverType = nullptr;
    QLineEdit* m_recvServerEdit = nullptr;
    QLineEdit* m_recvPortEdit = nullptr;
    QPushButton* m_recvSsl = nullptr;
    QLineEdit* m_sendServerEdit = nullptr;
    QLineEdit* m_sendPortEdit = nullptr;
    QPushButton* m_sendSsl = nullptr;
    // Where the send port's text came from: a port taken from another account goes with that account's
    // server, one the person typed here stays through every server-type switch.
    enum class SendPortSource { Form, OtherAccount, Typed };
    SendPortSource m_sendPortSource = SendPortSource::Form;

    QString m_personalAddress, m_personalPassword, m_publicAddress, m_publicPassword;
    QString m_requestAddress;   // the address of the pending request: only its answer counts
    int m_lastResult = -1;
    bool m_addressChanged = true;
    QStringList m_domains;
};
