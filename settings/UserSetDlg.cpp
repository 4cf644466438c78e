/*
 * Edits the stored mail accounts: a vertical tab bar lists them in stored order, and choosing a
 * tab reloads the base and server pages from the record AccountMgr holds. Apply and OK build a
 * record in accountFromWidgets by putting only the fields changed since the tab was chosen onto
 * the freshly stored record. A change to servers, ports, security, protocol or passwords goes
 * through CheckedModifyAccount and is finished in onChecked when EV_ACCOUNT_CHECKED arrives; other
 * changes are stored at once. Both paths end in afterStored. Moves, additions and deletions change
 * m_accounts, whose order saveOrder writes back.
 */
#include "UserSetDlg.h"


#include "CustomTabStyle.h"
#include "NewAccountDlg.h"
#include "ShellHooks.h"
#include "gantry/Action.h"
#include "gantry/Messagebox.h"
#include "gantry/QssWidget.h"
#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/CConfigMgr.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMailList.h"
#include "migrate/IFerrow.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Accounts in their stored sequence; without an AccountMgr instance the list is empty, which
// callers handle like having no accounts.
QVector<MailAccount> storedAccounts()
{
    std::vector<MailAccount> list;
    if (AccountMgr* mgr = AccountMgr::Instance())
        mgr->GetAllBySeq(list);
    return QVector<MailAccount>(list.begin(), list.end());
}

// A checkable push button with the "checkbox" property set, which the style sheet can select on.
QPushButton* checkButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setProperty("checkbox", true);
    return b;
}

// What only a login to the servers can prove: the servers, ports, security and the password.
bool needsServerCheck(const MailAccount& before, const MailAccount& after)
{
    // Only these fields are compared. Example: changing just the display name gives false and the
    // change is stored at once; changing the receive port gives true and the change waits for the
    // server check.
    return before.recvServer != after.recvServer || before.recvPort != after.recvPort || before.recvSSL != after.recvSSL
           || before.sendServer != after.sendServer || before.sendPort != after.sendPort
           || before.sendSSL != after.sendSSL || before.password != after.password
           || before.memberPassword != after.memberPassword || before.protocol != after.protocol;
}
}

UserSetDlg::UserSetDlg(int accountId, QWidget* parent)
    : Dialog(tr("account set"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
{
    setObjectName(QStringLiteral("UserSetDlg"));
    Q_INIT_RESOURCE(newaccount);   // the settings library's resources
    m_accounts = storedAccounts();
    // The accounts as the dialog opened; the destructor compares stored accounts against this copy
    // to find ones added meanwhile.
    m_opening = m_accounts;
    // The notification carries this dialog as its context; notifyCallback uses that to emit
    // sigChecked.
    AddNotify(NOTIFY_ACCOUNT, &UserSetDlg::notifyCallback, this);
    // Queued: onChecked runs later from this object's event loop rather than inside
    // notifyCallback, whatever thread raised the notification.
    connect(this, &UserSetDlg::sigChecked, this, &UserSetDlg::onChecked, Qt::QueuedConnection);

    auto makeButton = [this](const QString& text, const char* property, const char* name = nullptr) {
        auto* b = new QPushButton(text, this);
        b->setProperty(property, true);
        if (name)
            b->setObjectName(QLatin1String(name));
        return b;
    };
    m_okButton = makeButton(tr("OK"), "sensitive", "m_okButton");
    m_okButton->setDefault(true);   // Enter in a field saves, as in every other dialog
    m_cancelButton = makeButton(tr("Cancel"), "common", "m_cancelButton");
    m_applyButton = makeButton(tr("Apply"), "common", "m_applyButton");
    bottomLayout()->addWidget(m_okButton);
    bottomLayout()->addWidget(m_cancelButton);
    bottomLayout()->addWidget(m_applyButton);
    bottomWidget()->show();   // the base hides a bar without standard buttons: these are the dialog's own
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* area = middleWidget();
    m_addButton = makeButton(tr("Add"), "common", "m_button_style1");
    m_deleteButton = makeButton(tr("Delete"), "common", "m_button_style1");
    m_upButton = makeButton(tr("Up"), "common");
    m_downButton = makeButton(tr("Down"), "common");
    // Moved onto the middle area, where the geometry below places them in a row under the account
    // tabs.
    for (QPushButton* b : {m_addButton, m_deleteButton, m_upButton, m_downButton})
        b->setParent(area);

    m_accountWiget = new QTabBar(area);
    m_accountWiget->setObjectName(QStringLiteral("m_accountWiget"));
    m_accountWiget->setShape(QTabBar::TriangularWest);
    m_accountWiget->setExpanding(false);
    m_accountWiget->setDrawBase(false);
    m_accountWiget->setElideMode(Qt::ElideNone);   // the style shortens the upright label itself
    // The dialog owns this style; the destructor detaches it from the tab bar before deleting it.
    m_tabStyle = new CustomTabStyle(QSize(260, 40), 14);
    m_accountWiget->setStyle(m_tabStyle);
    // The fields do not exist yet, and refreshTabs reloads them only once m_addressEdit is set, so
    // this call only fills the tabs.
    refreshTabs(0);

    m_basePage = new QssWidget(area);
    m_basePage->setObjectName(QStringLiteral("m_set_widget"));
    m_serverPage = new QssWidget(area);
    m_serverPage->setObjectName(QStringLiteral("m_set_widget"));
    // The base page shows first; slotUpdateCheckButton switches between the two pages.
    m_serverPage->hide();
    m_baseButton = new QPushButton(tr("BaseSet"), this);
    m_serverButton = new QPushButton(tr("ServerSet"), this);
    for (QPushButton* b : {m_baseButton, m_serverButton}) {
        b->setObjectName(QStringLiteral("m_button_style3"));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, &UserSetDlg::slotUpdateCheckButton);
    }
    m_baseButton->setChecked(true);
    buildBasePage();
    buildServerPage();

    QFile qss(QStringLiteral(":/rs/usersetdlg.qss"));
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));
    setFixedSize(820, 560);
    if (!GetAppTitle().isEmpty())
        setWindowTitle(GetAppTitle());
    // Fixed coordinates: the tabs fill the left 260 px, and both pages share one rectangle to
    // their right with only one visible at a time.
    m_accountWiget->setGeometry(0, 0, 260, 412);
    m_basePage->setGeometry(262, 30, 498, 382);
    m_serverPage->setGeometry(262, 30, 498, 382);
    int x = 2;
    // The four list buttons sit 67 px apart under the tabs, at x = 2, 69, 136 and 203.
    for (QPushButton* b : {m_addButton, m_deleteButton, m_upButton, m_downButton}) {
        b->setGeometry(x, 420, 62, 28);
        x += 67;
    }
    m_baseButton->setGeometry(450, 46, 80, 30);
    m_serverButton->setGeometry(530, 46, 80, 30);
    // The server page is built and loaded for every account, but its button shows only when the
    // configuration allows editing the domain.
    m_serverButton->setVisible(Singleton<CConfigMgr>::instance()->isDomainComboBoxEditable());
    wire();

    // With no account the add dialog runs modally from inside the constructor; afterwards
    // refreshTabs selects the tab at index 0, if any.
    if (m_accountWiget->count() == 0) {
        // No account yet: adding one is the only thing to do; run it before the dialog shows.
        runAddFlow();
    } else if (accountId == -1) {
        m_accountWiget->setCurrentIndex(0);
        slotCurrentChanged(0);
    } else {
        // The explicit slotCurrentChanged call is needed because setCurrentIndex emits nothing
        // when the index is already current, as index 0 is after refreshTabs. An id not in the
        // list loads no account into the fields.
        for (int i = 0; i < m_accounts.size(); ++i) {
            if (m_accounts[i].id == accountId) {
                m_accountWiget->setCurrentIndex(i);
                slotCurrentChanged(i);
                break;
            }
        }
    }
}

UserSetDlg::~UserSetDlg()
{
    // Unregistered first, so no later EV_ACCOUNT_CHECKED is delivered with this dialog as its
    // context.
    DeleteNotify(&UserSetDlg::notifyCallback, this);
    // Detached before deletion because the tab bar still refers to the style until it is destroyed
    // along with the dialog.
    m_accountWiget->setStyle(nullptr);
    delete m_tabStyle;
    // Accounts added while the dialog was open get their older mail collected; without any account
    // left the program has nothing to show.
    const QVector<MailAccount> now = storedAccounts();
    QSet<int> opening;
    for (const MailAccount& a : m_opening)
        opening.insert(a.id);
    ShellHooks& hooks = ShellHooks::instance();
    for (const MailAccount& a : now) {
        // An account stored now but absent from m_opening, such as one made through Add, gets
        // collectOldMail once. Deleted accounts are not in the stored list and so are never
        // passed.
        if (!opening.contains(a.id) && hooks.collectOldMail)
            hooks.collectOldMail(AccountMgr::Instance()->mailFolder(a.id));
    }
    // A zero timer defers tryQuit until the dialog has been destroyed; the hook is checked again
    // when the timer fires.
    if (now.isEmpty() && hooks.tryQuit)
        QTimer::singleShot(0, [] {
            if (ShellHooks::instance().tryQuit)
                ShellHooks::instance().tryQuit();
        });
}

// Builds the base page: a grid of label and field rows, the receive-interval row, and the option
// buttons. The address and member fields are read-only because they identify the account.
void UserSetDlg::buildBasePage()
{
    auto* column = new QVBoxLayout(m_basePage);
    column->setSpacing(10);
    column->setContentsMargins(30, 50, 30, 30);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    auto edit = [this](const char* name = "m_set_edit") {
        auto* e = new QLineEdit(m_basePage);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, m_basePage);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_addressLabel = label(tr("mail account:"));
    m_addressEdit = edit();
    m_addressEdit->setReadOnly(true);
    m_memberLabel = label(tr("Member Mailbox:"));
    m_memberEdit = edit();
    m_memberEdit->setReadOnly(true);
    m_passwordEdit = edit();
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setProperty("field", QStringLiteral("password"));
    m_displayNameEdit = edit();
    m_displayNameEdit->setProperty("field", QStringLiteral("displayName"));
    m_senderNameLabel = label(tr("sender name:"));
    m_senderNameEdit = edit();
    m_senderNameEdit->setProperty("field", QStringLiteral("senderName"));
    // Sender names are capped at 50 characters while typing.
    m_senderNameEdit->setMaxLength(50);
    grid->addWidget(m_addressLabel, 0, 0);
    grid->addWidget(m_addressEdit, 0, 1);
    grid->addWidget(m_memberLabel, 1, 0);
    grid->addWidget(m_memberEdit, 1, 1);
    grid->addWidget(label(tr("password:")), 2, 0);
    grid->addWidget(m_passwordEdit, 2, 1);
    grid->addWidget(label(tr("display name:")), 3, 0);
    grid->addWidget(m_displayNameEdit, 3, 1);
    grid->addWidget(m_senderNameLabel, 4, 0);
    grid->addWidget(m_senderNameEdit, 4, 1);
    column->addLayout(grid);
    column->addSpacing(30);
    auto* every = new QHBoxLayout;
    m_everyBox = new QCheckBox(tr("Every"), m_basePage);
    m_minuteEdit = new QLineEdit(m_basePage);
    m_minuteEdit->setObjectName(QStringLiteral("m_minuteEdit"));
    // Accepts 1 to 99: a first digit from 1 to 9, then at most one more digit, so 0 or a leading
    // zero cannot be typed. An empty field is read as 1 by accountFromWidgets.
    m_minuteEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[1-9]{1}[0-9]{0,1}")), m_minuteEdit));
    every->addWidget(m_everyBox);
    every->addWidget(m_minuteEdit);
    every->addWidget(new QLabel(tr("minutes Regular mail"), m_basePage));
    every->addStretch();
    column->addLayout(every);
    m_autoSaveButton = checkButton(tr("Auto Save to Sender Folder"), m_basePage);
    m_autoSaveButton->setObjectName(QStringLiteral("m_autoSaveButton"));
    // Hidden, but still loaded and read back into saveSentMail.
    m_autoSaveButton->hide();
    m_isReadRecButton = checkButton(tr("Email is always request read receipt"), m_basePage);
    m_isReadRecButton->setObjectName(QStringLiteral("m_isReadRecButton"));
    column->addWidget(m_isReadRecButton, 0, Qt::AlignLeft);
    m_historyBox = new QCheckBox(tr("Auto Receive History Mails"), m_basePage);
    m_historyBox->setObjectName(QStringLiteral("m_historyBox"));
    column->addWidget(m_historyBox, 0, Qt::AlignLeft);
    // Hidden, but loaded and read back for IMAP accounts only.
    m_historyBox->hide();
    column->addStretch();
}

// Server page: the protocol label and, for each direction, the server, an SSL toggle and the port.
// Port fields accept only 1 to 65535 as typed input.
void UserSetDlg::buildServerPage()
{
    auto* column = new QVBoxLayout(m_serverPage);
    column->setSpacing(10);
    column->setContentsMargins(30, 50, 30, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(m_serverPage);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, m_serverPage);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // The text is replaced with the account's protocol by slotCurrentChanged; onSslToggled
    // compares this label with "IMAP" to choose between IMAP and POP ports.
    m_serverTypeLabel = new QLabel(QStringLiteral("IMAP"), m_serverPage);
    m_serverTypeLabel->setObjectName(QStringLiteral("m_serverTypeLabel"));
    m_recipientServerEdit = edit("m_recipientServerEdit");
    m_recvSslButton = checkButton(QStringLiteral("SSL"), m_serverPage);
    m_recvSslButton->setObjectName(QStringLiteral("m_recvSslButton"));
    m_recipientPortEdit = edit("m_recipientPortEdit");
    m_recipientPortEdit->setValidator(new QIntValidator(1, 65535, m_recipientPortEdit));
    m_senderServerEdit = edit("m_senderServerEdit");
    m_sendSslButton = checkButton(QStringLiteral("SSL"), m_serverPage);
    m_sendSslButton->setObjectName(QStringLiteral("m_sendSslButton"));
    m_senderPortEdit = edit("m_senderPortEdit");
    m_senderPortEdit->setValidator(new QIntValidator(1, 65535, m_senderPortEdit));
    grid->addWidget(label(tr("Server Type:")), 0, 0);
    grid->addWidget(m_serverTypeLabel, 0, 1);
    grid->addWidget(label(tr("Recipient Server")), 1, 0);
    grid->addWidget(m_recipientServerEdit, 1, 1);
    grid->addWidget(m_recvSslButton, 1, 2);
    grid->addWidget(label(tr("Port:")), 2, 0);
    grid->addWidget(m_recipientPortEdit, 2, 1);
    grid->addWidget(label(tr("Sender Server")), 3, 0);
    grid->addWidget(m_senderServerEdit, 3, 1);
    grid->addWidget(m_sendSslButton, 3, 2);
    grid->addWidget(label(tr("Port:")), 4, 0);
    grid->addWidget(m_senderPortEdit, 4, 1);
    column->addLayout(grid);
    column->addStretch();
}

void UserSetDlg::wire()
{
    connect(m_addButton, &QPushButton::clicked, this, &UserSetDlg::runAddFlow);
    connect(m_okButton, &QPushButton::clicked, this, &UserSetDlg::onOk);
    connect(m_applyButton, &QPushButton::clicked, this, &UserSetDlg::slotApp);
    connect(m_accountWiget, &QTabBar::currentChanged, this, &UserSetDlg::slotCurrentChanged);
    connect(m_deleteButton, &QPushButton::clicked, this, &UserSetDlg::deleteCurrentAccount);
    connect(m_upButton, &QPushButton::clicked, this, [this] {
        const int index = m_accountWiget->currentIndex();
        // The move changes only m_accounts and the tabs. Example: with three accounts and index 1
        // selected, that account becomes index 0 and stays selected. The order is written by
        // saveOrder on a later successful Apply, OK or Add, and is not written on Cancel.
        if (index > 0 && index < m_accounts.size() && moveAccountUp(m_accounts[index].id) == 0)
            refreshTabs(index - 1);
    });
    connect(m_downButton, &QPushButton::clicked, this, [this] {
        const int index = m_accountWiget->currentIndex();
        // With one account, size() - 1 is 0, so nothing passes; the last account cannot move down.
        if (index >= 0 && index < m_accounts.size() - 1 && moveAccountDown(m_accounts[index].id) == 0)
            refreshTabs(index + 1);
    });
    // Toggling SSL also rewrites that direction's port with the domain's default for the new
    // setting.
    connect(m_recvSslButton, &QPushButton::toggled, this, [this](bool on) { onSslToggled(true, on); });
    connect(m_sendSslButton, &QPushButton::toggled, this, [this](bool on) { onSslToggled(false, on); });
    // Every editable field turns Apply on. Loading an account fires these too, because setText
    // emits textChanged, and that is why slotCurrentChanged disables Apply last.
    for (QLineEdit* e : {m_passwordEdit, m_senderNameEdit, m_displayNameEdit, m_minuteEdit, m_recipientServerEdit,
                         m_senderServerEdit, m_senderPortEdit, m_recipientPortEdit})
        connect(e, &QLineEdit::textChanged, this, &UserSetDlg::enableApply);
    // clicked rather than toggled, so setChecked during loading does not turn Apply on.
    connect(m_everyBox, &QCheckBox::clicked, this, &UserSetDlg::enableApply);
    connect(m_autoSaveButton, &QPushButton::clicked, this, &UserSetDlg::enableApply);
    connect(m_isReadRecButton, &QPushButton::clicked, this, &UserSetDlg::enableApply);
}

void UserSetDlg::enableApply()
{
    // While a server check runs, Apply stays off; setChecking(false) turns it back on.
    if (!isChecking())
        m_applyButton->setEnabled(true);
}

void UserSetDlg::notifyCallback(int event, void* data, void* context)
{
    // Static callback registered with AddNotify. It ignores other events, a null context and a
    // payload that busPayload does not yield, and hands the result on through the queued
    // sigChecked.
    if (event != EV_ACCOUNT_CHECKED || !context)
        return;
    if (const LoginFailData* checked = busPayload<EV_ACCOUNT_CHECKED>(data))
        emit static_cast<UserSetDlg*>(context)->sigChecked(*checked);
}

void UserSetDlg::refreshTabs(int index)
{
    // Blocking signals keeps removeTab and addTab from calling slotCurrentChanged for every
    // intermediate tab; the fields are reloaded once at the end instead.
    const QSignalBlocker block(m_accountWiget);
    while (m_accountWiget->count() > 0)
        m_accountWiget->removeTab(m_accountWiget->count() - 1);
    for (const MailAccount& a : m_accounts)
        m_accountWiget->addTab(a.address);
    if (index >= 0)
        m_accountWiget->setCurrentIndex(index < m_accountWiget->count() ? index : m_accountWiget->count() - 1);
    if (m_addressEdit)
        slotCurrentChanged(m_accountWiget->currentIndex());
}

void UserSetDlg::slotUpdateCheckButton()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b)
        return;
    // Both buttons are unchecked and the clicked one checked again, so clicking the page already
    // shown keeps its button checked instead of toggling it off.
    m_baseButton->setChecked(false);
    m_serverButton->setChecked(false);
    m_basePage->setVisible(b == m_baseButton);
    m_serverPage->setVisible(b == m_serverButton);
    b->setChecked(true);
}

void UserSetDlg::slotCurrentChanged(int)
{
    // The signal's argument is ignored; the tab bar's current index decides. The loaded account
    // becomes m_shown, the baseline accountFromWidgets compares typed values against.
    const int index = m_accountWiget->currentIndex();
    const bool valid = index >= 0 && index < m_accounts.size() && AccountMgr::Instance();
    // An invalid index or a missing AccountMgr loads a default-constructed MailAccount into the
    // fields.
    MailAccount a = valid ? m_accounts[index] : MailAccount();
    // The fields show what is stored now: another window may have changed the account meanwhile.
    if (valid && AccountMgr::Instance()->Get(a.id, a))
        m_accounts[index] = a;
    m_shown = a;
    // Blocked so that loading does not run onSslToggled, which would replace the stored ports with
    // the domain's defaults.
    const QSignalBlocker b1(m_recvSslButton);
    const QSignalBlocker b2(m_sendSslButton);
    m_addressEdit->setText(a.address);
    // A public mailbox shows its member password in this field, and accountFromWidgets writes the
    // field back to memberPassword.
    m_passwordEdit->setText(a.publicMailbox ? a.memberPassword : a.password);
    m_displayNameEdit->setText(a.displayName);
    m_senderNameEdit->setText(a.senderName);
    m_everyBox->setChecked(a.regularRecv);
    m_minuteEdit->setText(QString::number(a.recvInterval));
    m_autoSaveButton->setChecked(a.saveSentMail);
    m_isReadRecButton->setChecked(a.readReceiptDefault);
    // For a POP3 account the hidden history box keeps its previous state and is not read back.
    if (a.IsImap())
        m_historyBox->setChecked(a.autoHistory);
    m_serverTypeLabel->setText(a.protocol);
    m_recipientServerEdit->setText(a.recvServer);
    m_recvSslButton->setChecked(a.recvSSL);
    m_recipientPortEdit->setText(QString::number(a.recvPort));
    m_senderServerEdit->setText(a.sendServer);
    m_sendSslButton->setChecked(a.sendSSL);
    m_senderPortEdit->setText(QString::number(a.sendPort));
    m_memberLabel->setVisible(a.publicMailbox);
    m_memberEdit->setVisible(a.publicMailbox);
    m_memberEdit->setText(a.memberAccount);
    m_senderNameLabel->setVisible(!a.publicMailbox);
    m_senderNameEdit->setVisible(!a.publicMailbox);
    m_addressLabel->setText(a.publicMailbox ? tr("Public Mailbox:") : tr("Mail Account:"));
    updateButtons();
    // Last, because the setText calls above have already turned Apply on through textChanged.
    m_applyButton->setEnabled(false);
}

void UserSetDlg::updateButtons()
{
    const int index = m_accountWiget->currentIndex();
    // While a check runs, list editing, OK and switching tabs are all off, so the pending account
    // cannot change under the check; Cancel is not touched.
    const bool valid = index >= 0 && index < m_accounts.size() && !isChecking();
    m_upButton->setEnabled(valid && index > 0);
    m_downButton->setEnabled(valid && index < m_accounts.size() - 1);
    m_deleteButton->setEnabled(valid);
    m_addButton->setEnabled(!isChecking());
    m_okButton->setEnabled(!isChecking());
    m_accountWiget->setEnabled(!isChecking());
}

bool UserSetDlg::accountFromWidgets(MailAccount& account, QString* problem) const
{
    const int index = m_accountWiget->currentIndex();
    // No selection or no AccountMgr gives false with no problem text, and slotApp then shows
    // nothing; a missing server or port gives false with the message.
    if (index < 0 || index >= m_accounts.size() || !AccountMgr::Instance())
        return false;
    QString message;
    if (m_recipientServerEdit->text().trimmed().isEmpty())
        message = tr("Should write recipientServer!");
    else if (m_senderServerEdit->text().trimmed().isEmpty())
        message = tr("Should write senderServer!");
    else if (m_recipientPortEdit->text().isEmpty() || m_senderPortEdit->text().isEmpty())
        message = tr("Should write Port!");
    else if (m_recipientPortEdit->text().toInt(nullptr, 10) == 0 || m_senderPortEdit->text().toInt(nullptr, 10) == 0)
        message = tr("Port number can not be 0!");
    if (!message.isEmpty()) {
        if (problem)
            *problem = message;
        return false;
    }
    // What the fields hold, over what they showed when the account was chosen.
    MailAccount typed = m_shown;
    // Passwords are taken as typed: blanks can be part of them.
    if (typed.publicMailbox)
        typed.memberPassword = m_passwordEdit->text();
    else
        typed.password = m_passwordEdit->text();
    typed.senderName = m_senderNameEdit->text().trimmed();
    typed.displayName = m_displayNameEdit->text().trimmed();
    typed.regularRecv = m_everyBox->isChecked();
    // Example: an empty field gives 1, and "15" gives 15.
    typed.recvInterval = m_minuteEdit->text().trimmed().isEmpty() ? 1 : m_minuteEdit->text().toInt(nullptr, 10);
    typed.saveSentMail = m_autoSaveButton->isChecked();
    typed.readReceiptDefault = m_isReadRecButton->isChecked();
    typed.recvServer = m_recipientServerEdit->text().trimmed();
    typed.recvSSL = m_recvSslButton->isChecked();
    typed.recvPort = m_recipientPortEdit->text().toInt(nullptr, 10);
    typed.sendServer = m_senderServerEdit->text().trimmed();
    typed.sendSSL = m_sendSslButton->isChecked();
    typed.sendPort = m_senderPortEdit->text().toInt(nullptr, 10);
    // Only an IMAP account has older mail apart (a POP3 account keeps its stored flag).
    if (typed.IsImap())
        typed.autoHistory = m_historyBox->isChecked();

    // The stored record is the base, and only the fields the person changed go onto it: fields this
    // dialog does not show, and fields another window changed since (a password typed at a login
    // question), keep their stored values.
    if (!AccountMgr::Instance()->Get(m_accounts[index].id, account))
        account = m_accounts[index];
    // A field is copied only when its typed value differs from m_shown. Example: the person edits
    // only the display name while another window stored a new password; the typed password still
    // equals m_shown.password, so the newly stored password stays.
    auto take = [&](auto MailAccount::*field) {
        if (typed.*field != m_shown.*field)
            account.*field = typed.*field;
    };
    take(&MailAccount::password);
    take(&MailAccount::memberPassword);
    take(&MailAccount::senderName);
    take(&MailAccount::displayName);
    take(&MailAccount::regularRecv);
    take(&MailAccount::recvInterval);
    take(&MailAccount::saveSentMail);
    take(&MailAccount::readReceiptDefault);
    take(&MailAccount::recvServer);
    take(&MailAccount::recvSSL);
    take(&MailAccount::recvPort);
    take(&MailAccount::sendServer);
    take(&MailAccount::sendSSL);
    take(&MailAccount::sendPort);
    take(&MailAccount::autoHistory);
    // Names left empty after the merge are rebuilt from the address with MailAddressName and
    // MailAddress, so a cleared name field is never stored empty.
    if (account.senderName.isEmpty())
        account.senderName = MailAddressName(account.address);
    if (account.displayName.isEmpty())
        account.displayName = MailAddress(account.address);
    return true;
}

// Returns true when the account was stored or a check has started, and false on any failure; onOk
// uses this together with isChecking() to decide whether to close.
bool UserSetDlg::slotApp()
{
    if (isChecking())
        return false;
    MailAccount account;
    QString problem;
    if (!accountFromWidgets(account, &problem)) {
        if (!problem.isEmpty())
            Messagebox::critical(tr("add new account"), problem, QMessageBox::Ok, QMessageBox::NoButton, nullptr);
        return false;
    }
    MailAccount stored;
    // The comparison is against the stored record, not m_shown, so server settings already stored
    // by another window count as unchanged.
    AccountMgr::Instance()->Get(account.id, stored);
    // True only when history receiving goes from off to on.
    const bool historyTurnedOn = account.autoHistory && !stored.autoHistory;
    if (needsServerCheck(stored, account)) {
        // Stored only after both servers accepted the new settings (onChecked).
        if (AccountMgr::Instance()->CheckedModifyAccount(account.id, account) != -10) {
            Messagebox::critical(tr("add new account"), tr("Check Fail!"), QMessageBox::Ok, QMessageBox::NoButton, nullptr);
            return false;
        }
        // The account and its history flag are held until onChecked receives an answer with the
        // same account id.
        m_pendingId = account.id;
        m_pending = account;
        m_pendingHistoryChange = historyTurnedOn;
        setChecking(true);
        return true;
    }
    const int result = AccountMgr::Instance()->ModifyAccount(account.id, account);
    if (result != 0) {
        LOG_ERROR(0, "account %d not stored: %d", account.id, result);
        Messagebox::critical(tr("add new account"), tr("The account could not be stored."), QMessageBox::Ok,
                             QMessageBox::NoButton, nullptr);
        return false;
    }
    afterStored(account, historyTurnedOn);
    return true;
}

void UserSetDlg::onOk()
{
    if (isChecking())
        return;
    // Set before slotApp, so that if a check starts, onChecked can close the dialog after success.
    m_acceptAfterCheck = true;
    if (!slotApp()) {
        m_acceptAfterCheck = false;   // a failed check keeps the dialog open
        return;
    }
    // Stored directly: close now. Check pending: the dialog stays open until onChecked closes it.
    if (!isChecking())
        accept();
}

void UserSetDlg::setChecking(bool checking)
{
    // What the user typed stays in the fields while and after the servers answer.
    setBtmLabText(checking ? tr("Checking") + QStringLiteral("...") : QString());
    setWorking(checking);
    updateButtons();
    // Apply is off during the check and on afterwards, so fields left by a failed check can be
    // applied again.
    m_applyButton->setEnabled(!checking);
}

void UserSetDlg::onChecked(LoginFailData data)
{
    if (data.accountid != m_pendingId)
        return;   // someone else's request
    const MailAccount account = m_pending;
    // Cleared before either outcome, so a repeated answer for the same account finds no match and
    // is ignored.
    m_pendingId = -1;
    const bool acceptNow = m_acceptAfterCheck;
    m_acceptAfterCheck = false;
    if (data.errorCode != 0) {
        setChecking(false);
        // Keep what the user typed so that it can be corrected.
        // The engine's reason names the account and the server that failed, in the person's language.
        const QString reason = data.message.isEmpty() ? tr("Check Fail!") : data.message;
        Messagebox::critical(tr("add new account"), reason, QMessageBox::Ok, QMessageBox::NoButton, nullptr);
        return;
    }
    setChecking(false);
    // A successful check means the account has been stored; afterStored updates the local copies,
    // the order and the history start.
    afterStored(account, m_pendingHistoryChange);
    if (acceptNow)
        accept();
}

namespace {
// File-wide delay before history receiving restarts, 30000 ms unless setHistoryRestartDelay
// changes it; the value is shared by every instance of the dialog.
int g_historyRestartMs = 30000;
}

void UserSetDlg::setHistoryRestartDelay(int ms)
{
    g_historyRestartMs = ms;
}

void UserSetDlg::afterStored(const MailAccount& account, bool historyTurnedOn)
{
    // Half a minute later, whether the dialog is still open or not.
    if (historyTurnedOn && AccountMgr::Instance()->isAutoReceiveHistoryMail(account.id)) {
        const int id = account.id;
        // Only the id is captured, so the timer can fire after the dialog is gone without touching
        // it.
        QTimer::singleShot(g_historyRestartMs, [id]() {
            if (Singleton<IMailList>::instance()->startAutoHistoryReceive(id, -1) < 0)
                LOG_ERROR(0, "history receiving of account %d could not start", id);
        });
    }
    // The list and the baseline take the stored record, so the next Apply compares against what
    // was just stored.
    for (MailAccount& a : m_accounts) {
        if (a.id == account.id)
            a = account;
    }
    if (m_shown.id == account.id)
        m_shown = account;
    // The current tab order is written with every successful store.
    saveOrder();
    m_applyButton->setEnabled(false);
    // Shows the names after the fallbacks in accountFromWidgets; for example, an emptied sender
    // name reappears as the one taken from the address.
    m_senderNameEdit->setText(account.senderName);
    m_displayNameEdit->setText(account.displayName);
    if (ShellHooks::instance().reselectCurrentFolder)
        ShellHooks::instance().reselectCurrentFolder();
}

void UserSetDlg::onSslToggled(bool receive, bool checked)
{
    enableApply();
    DOMAIN_INFO info;
    // Uses the domain of the shown address; a domain without service settings leaves the port as
    // typed.
    if (!AccountMgr::Instance()->GetService(m_addressEdit->text().trimmed(), info))
        return;
    if (receive) {
        const bool imap = m_serverTypeLabel->text() == QLatin1String("IMAP");
        // Example: turning SSL on for an IMAP account writes the domain's imapSSLPort; with any
        // other label text the POP ports are used.
        const int port = imap ? (checked ? info.imapSSLPort : info.imapPort) : (checked ? info.popSSLPort : info.popPort);
        m_recipientPortEdit->setText(QString::number(port));
    } else {
        m_senderPortEdit->setText(QString::number(checked ? info.smtpSSLPort : info.smtpPort));
    }
}

void UserSetDlg::runAddFlow()
{
    saveOrder();   // the tab order so far
    const int before = m_accountWiget->count();
    {
        // Scoped so that the add dialog is destroyed before the account list is read again.
        NewAccountDlg dialog(nullptr);
        dialog.exec();
    }
    // Read again from AccountMgr so that accounts the add dialog stored appear. refreshTabs then
    // selects the tab at the old count, clamped to the last tab when nothing was added.
    m_accounts = storedAccounts();
    refreshTabs(before);
}

void UserSetDlg::saveOrder()
{
    // Only the order is this dialog's to store: each account's data stays what is stored now, never
    // the copy taken when the dialog opened.
    QVector<int> ids;
    for (const MailAccount& a : qAsConst(m_accounts))
        ids << a.id;
    AccountMgr::Instance()->SaveOrder(ids);
}

// Returns 0 after swapping the account with the one before it, and -1 when there are fewer than
// two accounts, the account is first, or the id is not found.
int UserSetDlg::moveAccountUp(int accountId)
{
    if (m_accounts.size() < 2)
        return -1;
    for (int i = 1; i < m_accounts.size(); ++i) {
        if (m_accounts[i].id == accountId) {
            std::swap(m_accounts[i], m_accounts[i - 1]);
            return 0;
        }
    }
    return -1;
}

// Returns 0 after swapping the account with the one after it, and -1 when there are fewer than two
// accounts, the account is last, or the id is not found.
int UserSetDlg::moveAccountDown(int accountId)
{
    if (m_accounts.size() < 2)
        return -1;
    for (int i = 0; i < m_accounts.size() - 1; ++i) {
        if (m_accounts[i].id == accountId) {
            std::swap(m_accounts[i], m_accounts[i + 1]);
            return 0;
        }
    }
    return -1;
}

bool UserSetDlg::canMoveUp(int accountId) const
{
    return m_accounts.size() >= 2 && m_accounts.first().id != accountId;
}

bool UserSetDlg::canMoveDown(int accountId) const
{
    return m_accounts.size() >= 2 && m_accounts.last().id != accountId;
}

void UserSetDlg::deleteCurrentAccount()
{
    const int index = m_accountWiget->currentIndex();
    if (!AccountMgr::Instance() || isChecking() || m_accountWiget->count() == 0 || index < 0 || index >= m_accounts.size())
        return;
    const MailAccount account = m_accounts[index];
    // There are two confirmations, and the second warns that local mail will be deleted; Cancel at
    // either one changes nothing.
    if (Messagebox::question(tr("Delete Account"), tr("Do you want to delete ") + account.address + QStringLiteral("?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, nullptr)
        != QMessageBox::Ok)
        return;
    const QString second = tr("Do you want to delete account \"%1\" ?").arg(account.email()) + QLatin1Char('\n')
                           + tr("Local mail in your account will be permanently deleted (messages on the server will not be affected).");
    if (Messagebox::question(tr("Delete Account"), second, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, nullptr)
        != QMessageBox::Ok)
        return;
    // The account is removed from IFerrow before its record. A failed Delete is only logged, and
    // the account still leaves the list.
    IFerrow::instance()->removeAccount(account.id);
    const int result = AccountMgr::Instance()->Delete(account.id);
    if (result != 0)
        LOG_ERROR(0, "account %d not deleted: %d", account.id, result);
    for (int i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].id == account.id) {
            m_accounts.remove(i);
            break;
        }
    }
    // Selects the previous tab, or the new first tab when the first was deleted: deleting index 2
    // selects 1, and deleting index 0 selects 0.
    refreshTabs(qMax(0, index - 1));
    // An account added during this session is not in m_opening and leaves it unchanged.
    for (int i = 0; i < m_opening.size(); ++i) {
        if (m_opening[i].id == account.id) {
            m_opening.remove(i);
            break;
        }
    }
    // The client-lock action is turned off once every account the dialog opened with has been
    // deleted.
    if (m_opening.isEmpty())
        Action(ACTION_LOCK_CLIENT)->setEnabled(false);
    // setReady(false) is called only when AccountMgr has no account left at all.
    if (AccountMgr::Instance()->accountCount() == 0 && ShellHooks::instance().setReady)
        ShellHooks::instance().setReady(false);
}
