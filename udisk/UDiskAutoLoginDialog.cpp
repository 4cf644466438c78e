/*
 * Builds the one-click login page of a bound portable copy. The tips label holds the bound
 * address, read from the copy folder's settings, and bindingValid and slot_login look that text up
 * in the account manager. The login button's enabled state is set only once, here, so slot_login
 * checks the binding again before logging in. The dialog ends with 2 after a login and with
 * Accepted after a release.
 */
#include "UDiskAutoLoginDialog.h"

#include "UDiskBinding.h"
#include "UDiskTypes.h"

#include "marrow/AccountMgr.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

UDiskAutoLoginDialog::UDiskAutoLoginDialog(QWidget* parent)
    : Dialog(QStringLiteral("NimboRadud"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
{
    setObjectName(QStringLiteral("UDiskAutoLoginDialog"));
    UDisk::restyle(this, QStringLiteral(":/rs/udiskautologindialog.qss"));
    m_pLogoLab = new QLabel(this);
    m_pLogoLab->setObjectName(QStringLiteral("m_pLogoLab"));
    m_pTipsLab = new QLabel(this);
    m_pTipsLab->setObjectName(QStringLiteral("m_pTipsLab"));
    m_pTipsLab->setAlignment(Qt::AlignCenter);
    m_pLoginBtn = new QPushButton(tr("login"), this);
    m_pLoginBtn->setObjectName(QStringLiteral("m_pLoginBtn"));
    m_pLoginBtn->setProperty("common", true);
    m_pReleaseBtn = new QPushButton(tr("release this computer"), this);
    m_pReleaseBtn->setObjectName(QStringLiteral("m_pReleaseBtn"));
    m_pReleaseBtn->setFlat(true);
    m_pReleaseBtn->setCursor(Qt::PointingHandCursor);

    auto* logoRow = new QHBoxLayout;
    logoRow->addStretch();
    logoRow->addWidget(m_pLogoLab);
    logoRow->addStretch();
    auto* loginRow = new QHBoxLayout;
    loginRow->setContentsMargins(66, 0, 66, 0);
    loginRow->addWidget(m_pLoginBtn);
    auto* releaseRow = new QHBoxLayout;
    releaseRow->addStretch();
    releaseRow->addWidget(m_pReleaseBtn);
    releaseRow->addStretch();
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(100, 40, 100, 45);
    content->addLayout(logoRow);
    content->addSpacing(12);
    content->addWidget(m_pTipsLab);
    content->addSpacing(12);
    content->addLayout(loginRow);
    content->addSpacing(25);
    content->addLayout(releaseRow);
    bottomWidget()->hide();

    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    // Left empty when the manager has no accounts, which makes bindingValid false and disables the
    // login button.
    if (!accounts.empty())
        m_pTipsLab->setText(UDiskBinding::boundAccount(UDiskBinding::runningCopyFolder()));
    m_pLoginBtn->setEnabled(bindingValid());
    connect(m_pLoginBtn, &QPushButton::clicked, this, &UDiskAutoLoginDialog::slot_login);
    connect(m_pReleaseBtn, &QPushButton::clicked, this, &UDiskAutoLoginDialog::slot_release);
}

UDiskAutoLoginDialog::~UDiskAutoLoginDialog() = default;

bool UDiskAutoLoginDialog::bindingValid() const
{
    // All three must hold: a bound address is shown, this computer's record and the drive's bound
    // account both exist, and an account with exactly that address (case-sensitive compare) is
    // present.
    if (m_pTipsLab->text().isEmpty())
        return false;
    if (!UDiskBinding::isValid(UDiskBinding::runningCopySerial(), UDiskBinding::runningCopyFolder()))
        return false;
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    for (const MailAccount& a : accounts)
        if (a.address.compare(m_pTipsLab->text()) == 0)
            return true;
    return false;
}

void UDiskAutoLoginDialog::slot_login()
{
    // This computer released the drive, or the bound account is not in the copy: no login without a
    // valid binding.
    if (!bindingValid())
        return;
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    const QString bound = m_pTipsLab->text();
    QString password;
    QString protocol;
    // If several accounts share the address, the last one's password and protocol are used.
    for (const MailAccount& a : accounts)
        if (a.address.compare(bound) == 0) {
            password = a.password;
            protocol = a.protocol;
        }
    AccountMgr::Instance()->Login(bound, password, protocol);
    // Result 2 sets a login apart from Accepted (1), which follows a release, and Rejected (0).
    done(2);
}

void UDiskAutoLoginDialog::slot_release()
{
    // Only this computer's record is removed and the drive's bound account stays, so isValid fails
    // until write is called again.
    UDiskBinding::release(UDiskBinding::runningCopySerial());
    accept();
}
