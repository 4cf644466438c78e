/*
 * Lets a portable copy log in with one of its accounts, listed in the combo in their stored order.
 * slot_login checks that the password is not empty, asks the account manager to log in, then
 * waits. The engine's answer arrives through notifyCallback, which turns it into sig_Notify for
 * slot_Notify. Only the answer for the account in m_pendingAccount counts; success may bind the
 * drive to that account and closes the dialog as accepted.
 */
#include "UDiskLoginDialog.h"

#include "UDiskBinding.h"
#include "UDiskLinks.h"
#include "UDiskTypes.h"

#include "gantry/ComboBox.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/Notify.h"

#include <QVariant>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

UDiskLoginDialog::UDiskLoginDialog(const QString& text, QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("UDiskLoginDialog"));
    UDisk::registerMetaTypes();
    UDisk::restyle(this, QStringLiteral(":/rs/udisklogindialog.qss"));

    auto* accountRow = new QWidget(this);
    accountRow->setObjectName(QStringLiteral("backwidget"));
    auto* accountLayout = new QHBoxLayout(accountRow);
    accountLayout->setSpacing(0);
    accountLayout->setContentsMargins(1, 1, 1, 1);
    auto* accountPic = new QLabel(accountRow);
    accountPic->setObjectName(QStringLiteral("m_pAccPicLab"));
    m_pAccNameLab = new ComboBox(accountRow);
    m_pAccNameLab->setObjectName(QStringLiteral("m_pAccNameLab"));
    accountLayout->addWidget(accountPic);
    accountLayout->addWidget(m_pAccNameLab, 1);

    auto* passwordRow = new QWidget(this);
    passwordRow->setObjectName(QStringLiteral("backwidget"));
    auto* passwordLayout = new QHBoxLayout(passwordRow);
    passwordLayout->setSpacing(0);
    passwordLayout->setContentsMargins(1, 1, 1, 1);
    auto* passwordPic = new QLabel(passwordRow);
    passwordPic->setObjectName(QStringLiteral("m_pPassWdPicLab"));
    m_pPssWdEdit = new QLineEdit(passwordRow);
    m_pPssWdEdit->setObjectName(QStringLiteral("m_pPssWdEdit"));
    m_pPssWdEdit->setEchoMode(QLineEdit::Password);
    passwordLayout->addWidget(passwordPic);
    passwordLayout->addWidget(m_pPssWdEdit, 1);

    auto* tipRow = new QHBoxLayout;
    tipRow->setSpacing(0);
    tipRow->setContentsMargins(0, 0, 0, 10);
    m_pTipLab = new QLabel(this);
    m_pTipLab->setObjectName(QStringLiteral("m_pTipLab"));
    m_rememberBox = new QCheckBox(tr("remeber password"), this);
    tipRow->addWidget(m_pTipLab, 1);
    tipRow->addWidget(m_rememberBox);

    m_pLoginBtn = new QPushButton(tr("login"), this);
    m_pLoginBtn->setObjectName(QStringLiteral("m_pLoginBtn"));
    m_pLoginBtn->setFlat(true);
    m_pLoginBtn->setProperty("common", true);
    m_pForgetBtn = new QPushButton(tr("forget password"), this);
    m_pForgetBtn->setObjectName(QStringLiteral("m_pForgetBtn"));
    m_pForgetBtn->setFlat(true);
    m_pForgetBtn->setCursor(Qt::PointingHandCursor);
    m_pForgetBtn->setVisible(!UDiskLinks::passwordResetPage().isEmpty());

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(90, 0, 90, 0);
    column->addSpacing(40);
    column->addWidget(accountRow);
    column->addSpacing(10);
    column->addWidget(passwordRow);
    column->addSpacing(4);
    column->addLayout(tipRow);
    column->addWidget(m_pLoginBtn);
    auto* linkRow = new QHBoxLayout;
    linkRow->addStretch();
    linkRow->addWidget(m_pForgetBtn);
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 20);
    content->addLayout(column);
    content->addSpacing(30);
    content->addLayout(linkRow);
    // Hides the base dialog's bottom widget; the login button in the content takes its place.
    bottomWidget()->hide();

    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& a : accounts)
        m_pAccNameLab->addItem(a.address);
    // With no accounts the combo stays empty and currentText gives an empty address.
    m_pAccNameLab->setCurrentIndex(0);

    connect(m_pLoginBtn, &QPushButton::clicked, this, &UDiskLoginDialog::slot_login);
    connect(m_pForgetBtn, &QPushButton::clicked, this, &UDiskLoginDialog::slot_forgetPasswd);
    connect(this, &UDiskLoginDialog::sig_Notify, this, &UDiskLoginDialog::slot_Notify);
    m_pPssWdEdit->setFocus();
    // Registered last, once every widget the answer handling uses exists.
    AddNotify(NOTIFY_ACCOUNT, &UDiskLoginDialog::notifyCallback, this);
}

UDiskLoginDialog::~UDiskLoginDialog()
{
    disconnect();
    // Unregistered so the engine no longer calls back with this dialog as context.
    DeleteNotify(&UDiskLoginDialog::notifyCallback, this);
}

// Static so it can be handed to AddNotify; context is the dialog given at registration. Events
// other than a login result, or a payload busPayload does not accept, are dropped.
void UDiskLoginDialog::notifyCallback(int event, void* data, void* context)
{
    if (event != EV_LOGIN_RESULT || !context)
        return;
    if (const LoginFailData* result = busPayload<EV_LOGIN_RESULT>(data))
        emit static_cast<UDiskLoginDialog*>(context)->sig_Notify(*result);
}

void UDiskLoginDialog::slot_login()
{
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    const QString address = m_pAccNameLab->currentText();
    QString protocol;
    int accountId = -1;
    // When the same address appears twice, the last matching account's protocol and id are used.
    for (const MailAccount& a : accounts)
        if (a.address.compare(address) == 0) {
            protocol = a.protocol;
            accountId = a.id;
        }
    if (m_pPssWdEdit->text().isEmpty()) {
        m_pTipLab->setText(tr("passwd not empty"));
        return;
    }
    // Only a return of -10 goes on to wait for the engine's answer; any other value is shown at
    // once as a failed login.
    if (AccountMgr::Instance()->Login(address, m_pPssWdEdit->text(), protocol) != -10) {
        m_pTipLab->setText(tr("login failed"));
        return;
    }
    // Remembered so slot_Notify can ignore answers for other accounts. The button stays off so no
    // second login starts while this one waits.
    m_pendingAccount = accountId;
    m_pTipLab->clear();
    m_pLoginBtn->setEnabled(false);
}

void UDiskLoginDialog::slot_Notify(LoginFailData data)
{
    // Answers of other logins (another dialog, the receive) are not this dialog's.
    if (m_pendingAccount < 0 || data.accountid != m_pendingAccount)
        return;
    m_pendingAccount = -1;
    // A failed answer clears the password and enables the button for another try. m_pendingAccount
    // is already -1, so further answers are ignored until the next login.
    if (data.errorCode != 0) {
        m_pPssWdEdit->clear();
        m_pTipLab->setText(tr("password is wrong"));
        m_pLoginBtn->setEnabled(true);
        return;
    }
    // A failed binding is only logged: the login itself still succeeds and the dialog is accepted.
    if (m_rememberBox->isChecked()
        && !UDiskBinding::write(UDiskBinding::runningCopySerial(), UDiskBinding::runningCopyFolder(),
                                m_pAccNameLab->currentText()))
        qWarning("the portable copy could not be bound to its account");
    accept();
    m_pLoginBtn->setEnabled(true);
}

void UDiskLoginDialog::slotReleaseLogin()
{
    // Resets the dialog for a new try: the password is cleared and editable, the button is
    // enabled, and any answer still on its way is ignored.
    m_pPssWdEdit->clear();
    m_pPssWdEdit->setReadOnly(false);
    m_pLoginBtn->setEnabled(true);
    m_pendingAccount = -1;
}

void UDiskLoginDialog::slot_forgetPasswd()
{
    // Read again on each click; with no acceptable setting nothing opens.
    const QUrl page = UDiskLinks::passwordResetPage();
    if (!page.isEmpty())
        QDesktopServices::openUrl(page);
}
