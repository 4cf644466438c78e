/*
 * Shows that an account's password is wrong, with an Ok button from the base dialog. The message
 * stays empty until setAccount puts the address in it. The hint and the link button under it
 * appear only when a password-reset page is set, and a click opens that page in the browser.
 */
#include "UDiskPasswdWrongDialog.h"

#include "UDiskLinks.h"
#include "UDiskTypes.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UDiskPasswdWrongDialog::UDiskPasswdWrongDialog(QWidget* parent)
    : Dialog(tr("tips"), QMessageBox::Ok, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("UDiskPasswdWrongDialog"));
    UDisk::restyle(this, QStringLiteral(":/rs/udiskpasswdwrongdialog.qss"));
    m_pPasswdWrongLab = new QLabel(this);
    m_pPasswdWrongLab->setObjectName(QStringLiteral("m_pPasswdWrongLab"));
    m_pPasswdWrongLab->setWordWrap(true);
    m_pTipsLab = new QLabel(tr("not modify password"), this);
    m_pTipsLab->setObjectName(QStringLiteral("m_pTipsLab"));
    m_pTipsLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pForgetPswd = new QPushButton(tr("search password"), this);
    m_pForgetPswd->setObjectName(QStringLiteral("m_pForgetPswd"));
    m_pForgetPswd->setFlat(true);
    m_pForgetPswd->setCursor(Qt::PointingHandCursor);
    // The hint and its link show or hide together, so the hint never points at a hidden link.
    const bool haveLink = !UDiskLinks::passwordResetPage().isEmpty();
    m_pTipsLab->setVisible(haveLink);
    m_pForgetPswd->setVisible(haveLink);
    auto* linkRow = new QHBoxLayout;
    linkRow->addStretch();
    linkRow->addWidget(m_pTipsLab);
    linkRow->addWidget(m_pForgetPswd);
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(30, 1, 30, 15);
    content->addStretch();
    content->addWidget(m_pPasswdWrongLab);
    content->addSpacing(20);
    content->addLayout(linkRow);
    connect(m_pForgetPswd, &QPushButton::clicked, this, &UDiskPasswdWrongDialog::slotForgetPasswd);
}

UDiskPasswdWrongDialog::~UDiskPasswdWrongDialog() = default;

void UDiskPasswdWrongDialog::setAccount(const QString& address)
{
    // The address fills %1 of the translated text; calling setAccount again replaces it.
    m_pPasswdWrongLab->setText(tr("dear user, you mail %1 password is wrong").arg(address));
}

void UDiskPasswdWrongDialog::slotForgetPasswd()
{
    // Empty when the setting is missing or not acceptable; nothing opens then.
    const QUrl page = UDiskLinks::passwordResetPage();
    if (!page.isEmpty())
        QDesktopServices::openUrl(page);
}
