/*
 * Offers to resend mail that failed to send while offline. offerToSend reads the failed count from
 * the UDiskMail instance. It sends at once when the stored no-remind setting is on; otherwise it
 * shows this dialog modally and sends only on Ok. The dialog's check box writes that setting the
 * moment it is clicked, so the setting holds even if the user then cancels.
 */
#include "UDiskSendAllDialog.h"

#include "UDiskTypes.h"

#include "marrow/SettingsReaders.h"
#include "marrow/UDiskMail.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UDiskSendAllDialog::UDiskSendAllDialog(int failedCount, QWidget* parent)
    : Dialog(tr("tips"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_failedCount(failedCount)
{
    setObjectName(QStringLiteral("UDiskSendAllDialog"));
    setBtnText(QMessageBox::Ok, tr("send all"));
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(30, 1, 30, 1);
    // Passing failedCount as the plural number lets the translation pick its singular or plural
    // form; %1 is then filled with the same count.
    m_pTipLab = new QLabel(tr("send %1 all mail", nullptr, failedCount).arg(failedCount), this);
    m_pTipLab->setObjectName(QStringLiteral("m_pTipLab"));
    m_pTipLab->setWordWrap(true);
    content->addWidget(m_pTipLab);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 10);
    m_pCheckBox = new QCheckBox(tr("No Remind"), this);
    m_pCheckBox->setObjectName(QStringLiteral("m_pCheckBox"));
    row->addStretch();
    row->addWidget(m_pCheckBox);
    content->addLayout(row);
    connect(m_pCheckBox, &QCheckBox::clicked, this, &UDiskSendAllDialog::slotNotRemind);
    UDisk::restyle(this, QStringLiteral(":/rs/udisksendalldialog.qss"));
}

UDiskSendAllDialog::~UDiskSendAllDialog() = default;

void UDiskSendAllDialog::slotNotRemind()
{
    // Runs on every click, so unchecking the box clears the setting again; the value is stored
    // before the dialog's own answer is known.
    SettingsReaders::setSendFailedWithoutAsking(m_pCheckBox->isChecked());
}

bool UDiskSendAllDialog::noRemind()
{
    return SettingsReaders::sendFailedWithoutAsking();
}

int UDiskSendAllDialog::offerToSend(QWidget* parent)
{
    UDiskMail* udisk = UDiskMail::instance();
    if (!udisk)
        return 0;
    // Zero or a negative count means there is nothing to send, so no dialog appears and 0 is
    // returned.
    const int failed = udisk->getFaildMail();
    if (failed <= 0)
        return 0;
    if (noRemind())
        return udisk->sendFaildMail();
    // The network may come and go while the question is open: it is asked once at a time.
    static bool asking = false;
    // exec runs a nested event loop, so a call that arrives while the prompt is open lands here
    // and returns 0 without sending anything.
    if (asking)
        return 0;
    asking = true;
    UDiskSendAllDialog prompt(failed, parent);
    const int answer = prompt.exec();
    asking = false;
    // Cancel, or closing the window, gives something other than Ok, so nothing is queued and 0 is
    // returned.
    return answer == QMessageBox::Ok ? udisk->sendFaildMail() : 0;
}
