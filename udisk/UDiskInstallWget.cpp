/*
 * Shows the agreement step of the portable install: a ticked agreement box, a link button to the
 * help page, Cancel and Next. Next ends the dialog as accepted, and Cancel rejects it after a
 * confirmation. Unticking the box disables Next until it is ticked again.
 */
#include "UDiskInstallWget.h"

#include "UDiskLinks.h"
#include "UDiskTypes.h"

#include "gantry/Messagebox.h"
#include "gantry/UdishTitleBar.h"

#include <QVariant>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

UDiskInstallWget::UDiskInstallWget(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UDiskInstallWget"));
    setWindowFlags(Qt::FramelessWindowHint);
    m_pTitleBar = new UdishTitleBar(this, QString(), true);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setBtnEnable(false, true);
    m_pUserDealBtn = new QPushButton(tr("Rozavudido user deal"), this);
    m_pUserDealBtn->setObjectName(QStringLiteral("m_pUserDealBtn"));
    m_pUserDealBtn->setCursor(Qt::PointingHandCursor);
    // The agreement opens only where its page is known.
    m_pUserDealBtn->setVisible(!UDiskLinks::helpPage().isEmpty());
    m_cancelBtn = new QPushButton(tr("cancel"), this);
    m_cancelBtn->setProperty("common", true);
    m_nextBtn = new QPushButton(tr("next step"), this);
    m_nextBtn->setProperty("common", true);
    m_pCheckBox = new QCheckBox(tr("have read and agreen"), this);
    m_pCheckBox->setObjectName(QStringLiteral("m_pCheckBox"));
    m_pCheckBox->setCheckable(true);
    // Starts ticked, so Next is enabled from the start; stateChanged fires only on later changes.
    m_pCheckBox->setChecked(true);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->setContentsMargins(10, 0, 10, 10);
    bottom->addWidget(m_pCheckBox);
    bottom->addWidget(m_pUserDealBtn);
    bottom->addStretch();
    bottom->addWidget(m_cancelBtn);
    bottom->addSpacing(10);
    bottom->addWidget(m_nextBtn);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(1, 6, 1, 1);
    column->addWidget(m_pTitleBar);
    column->addStretch();
    column->addLayout(bottom);
    connect(m_cancelBtn, &QPushButton::clicked, this, &UDiskInstallWget::slotCancel);
    connect(m_nextBtn, &QPushButton::clicked, this, &UDiskInstallWget::slotNextStep);
    connect(m_pUserDealBtn, &QPushButton::clicked, this, &UDiskInstallWget::slotEnterUserDeal);
    connect(m_pCheckBox, &QCheckBox::stateChanged, this, &UDiskInstallWget::slotChecked);
    UDisk::restyle(this, QStringLiteral(":/rs/udiskinstallwget.qss"));
}

UDiskInstallWget::~UDiskInstallWget()
{
    // Drops every connection made from this dialog's signals.
    disconnect();
}

void UDiskInstallWget::slotCancel()
{
    // The question has no parent. Only an Ok answer rejects the dialog; any other answer leaves
    // the install page open.
    if (Messagebox::question(tr("RozavUDido"), tr("are you sure quit install"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok, nullptr)
        == QMessageBox::Ok)
        reject();
}

void UDiskInstallWget::slotEnterUserDeal()
{
    // The setting is read again on each click; an empty link opens nothing.
    const QUrl page = UDiskLinks::helpPage();
    if (!page.isEmpty())
        QDesktopServices::openUrl(page);
}

void UDiskInstallWget::slotChecked(int iStatus)
{
    // stateChanged gives 0 for unchecked, so any other state enables Next.
    m_nextBtn->setEnabled(iStatus != 0);
}

void UDiskInstallWget::slotNextStep()
{
    // Accepting closes the dialog with the Accepted result for its caller.
    accept();
}
