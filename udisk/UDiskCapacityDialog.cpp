/*
 * Shows a looping loading page while the engine counts what syncing mailCount mails of the first
 * account to the drive the program runs from would take. When the bus reports a capacity result,
 * the dialog swaps to a page with the two sizes; a count failure swaps instead to a failure label.
 * Bus callbacks reach notifyCallback, which re-emits them as signals handled by this dialog's
 * slots. The caller reads canSync after the dialog ends. It is true when free space covers the
 * count or when the user pressed "sync now".
 */
#include "UDiskCapacityDialog.h"

#include "UDiskTypes.h"

#include "gantry/TextHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/AppPaths.h"
#include "tessel/Notify.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

UDiskCapacityDialog::UDiskCapacityDialog(int mailCount, QWidget* parent)
    : Dialog(tr("inline sync"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("UDiskCapacityDialog"));
    UDisk::registerMetaTypes();
    UDisk::restyle(this, QStringLiteral(":/rs/udiskcapacitydialog.qss"));

    m_pLoadingWget = new QWidget(this);
    m_pLoadingWget->setObjectName(QStringLiteral("m_pLoadingWget"));
    auto* loading = new QVBoxLayout(m_pLoadingWget);
    loading->setSpacing(0);
    loading->setContentsMargins(0, 0, 0, 10);
    auto* gifRow = new QHBoxLayout;
    gifRow->setContentsMargins(0, 40, 0, 0);
    m_pGifLab = new QLabel(m_pLoadingWget);
    m_pGifLab->setObjectName(QStringLiteral("m_pGifLab"));
    m_movie = new QMovie(QStringLiteral(":/rs/mainframe/loading.gif"), QByteArray(), this);
    m_pGifLab->setMovie(m_movie);
    gifRow->addStretch();
    gifRow->addWidget(m_pGifLab);
    gifRow->addStretch();
    loading->addLayout(gifRow);
    loading->addStretch();
    auto* tipRow = new QHBoxLayout;
    m_pLoadTipLab = new QLabel(m_pLoadingWget);
    m_pLoadTipLab->setObjectName(QStringLiteral("m_pLoadTipLab"));
    m_pLoadTipLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pSyncBtn = new QPushButton(m_pLoadingWget);
    m_pSyncBtn->setObjectName(QStringLiteral("m_pSyncBtn"));
    m_pSyncBtn->setProperty("common", true);
    m_pSyncBtn->setCursor(Qt::PointingHandCursor);
    tipRow->addWidget(m_pLoadTipLab);
    tipRow->addWidget(m_pSyncBtn);
    tipRow->addStretch();
    loading->addLayout(tipRow);

    m_pCapacityWget = new QWidget(this);
    m_pCapacityWget->setObjectName(QStringLiteral("m_pCapacityWget"));
    auto* capacity = new QVBoxLayout(m_pCapacityWget);
    capacity->setSpacing(0);
    capacity->setContentsMargins(40, 0, 20, 0);
    m_pTipsLab = new QLabel(m_pCapacityWget);
    m_pTipsLab->setObjectName(QStringLiteral("m_pTipsLab"));
    m_pTotalLab = new QLabel(m_pCapacityWget);
    m_pTotalLab->setObjectName(QStringLiteral("m_pTotalLab"));
    m_pFreeLab = new QLabel(m_pCapacityWget);
    m_pFreeLab->setObjectName(QStringLiteral("m_pFreeLab"));
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(m_pTotalLab);
    sizes->addSpacing(40);
    sizes->addWidget(m_pFreeLab);
    sizes->addStretch();
    capacity->addStretch();
    capacity->addWidget(m_pTipsLab);
    capacity->addSpacing(20);
    capacity->addLayout(sizes);
    capacity->addStretch();

    m_failureLab = new QLabel(this);
    m_failureLab->setAlignment(Qt::AlignCenter);
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(1, 1, 1, 1);
    content->addWidget(m_pLoadingWget);
    content->addWidget(m_pCapacityWget);
    content->addWidget(m_failureLab);
    m_pCapacityWget->hide();
    m_failureLab->hide();
    m_pSyncBtn->hide();
    // Ok stays hidden until a result or a failure arrives, so while counting the only way out is
    // Cancel or the later "sync now" button.
    button(QMessageBox::Ok)->hide();

    m_pLoadTipLab->setText(tr("count cloud data"));
    m_pTipsLab->setText(tr("sync data num:%1").arg(mailCount));
    m_failureLab->setText(tr("count wrong"));
    m_pSyncBtn->setText(tr("sync now"));
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    // The first account in sequence order is both shown in the bottom label and counted; with no
    // accounts the label stays as it was and countCapacity is never called.
    if (!accounts.empty())
        setBtmLabText(accounts.front().address);

    connect(this, &UDiskCapacityDialog::sigNotify, this, &UDiskCapacityDialog::slotNotify);
    connect(this, &UDiskCapacityDialog::sigWrongTip, this, &UDiskCapacityDialog::slotWrongTip);
    connect(m_pSyncBtn, &QPushButton::clicked, this, &UDiskCapacityDialog::slotSync);
    // Restarts the movie whenever it stops, so the animation keeps looping even after the GIF's
    // own loop count runs out.
    connect(m_movie, &QMovie::stateChanged, this, [this](QMovie::MovieState state) {
        if (state == QMovie::NotRunning)
            m_movie->start();
    });
    // Subscribing before countCapacity is called means a result reported while the count is being
    // started still reaches this dialog.
    AddNotify(NOTIFY_UDISK, &UDiskCapacityDialog::notifyCallback, this);
    m_movie->start();
    if (UDiskMail* udisk = UDiskMail::instance()) {
        // The drive letter is the first character of the application path, e.g. "E:/Portable/..."
        // gives 'E'; an empty path gives 0.
        const QByteArray dir = GetAppPath().toLatin1();
        const char letter = dir.isEmpty() ? 0 : dir.at(0);
        if (!accounts.empty())
            udisk->countCapacity(letter, accounts.front().id, mailCount);
    }
    // After 60 seconds the "sync now" button appears. Because the timer is bound to this dialog,
    // it does not fire after the dialog is gone. The button lives on the loading page, so once a
    // result has replaced that page, showing it has no visible effect.
    QTimer::singleShot(60000, this, &UDiskCapacityDialog::slotUpdate);
}

UDiskCapacityDialog::~UDiskCapacityDialog()
{
    disconnect();
    // Removes the subscription so the bus no longer calls back with a pointer to a destroyed
    // dialog.
    DeleteNotify(&UDiskCapacityDialog::notifyCallback, this);
    m_movie->stop();
}

void UDiskCapacityDialog::notifyCallback(int event, void* data, void* context)
{
    auto* self = static_cast<UDiskCapacityDialog*>(context);
    if (!self)
        return;
    // A capacity payload is checked first; failing that, only EV_UDISK_COUNT_FAILED is acted on,
    // and every other event on the channel is ignored.
    if (const CHECK_CAPACITY* capacity = busPayloadAs<CHECK_CAPACITY>(event, data))
        emit self->sigNotify(*capacity);
    else if (event == EV_UDISK_COUNT_FAILED)
        emit self->sigWrongTip();
}

void UDiskCapacityDialog::slotNotify(CHECK_CAPACITY c)
{
    m_pCapacityWget->show();
    m_pLoadingWget->hide();
    QString freeText = tr("free sizee") + GetHumanSize(qint64(c.free), 1);
    const QString totalText = tr("total size") + GetHumanSize(qint64(c.total), 1);
    // Equal sizes count as enough. For example, free 1.5 GB against total 2 GB appends the
    // shortage note and leaves m_canSync untouched.
    if (c.free < c.total)
        freeText += tr("capacity shortage");
    else
        m_canSync = true;
    m_pFreeLab->setText(freeText);
    m_pTotalLab->setText(totalText);
    // Ok is shown in both cases; whether the caller syncs depends on canSync, not on which button
    // closed the dialog.
    button(QMessageBox::Ok)->show();
}

void UDiskCapacityDialog::slotWrongTip()
{
    m_pCapacityWget->hide();
    m_pLoadingWget->hide();
    // A failed count leaves m_canSync false, so pressing Ok here does not lead to a sync.
    m_failureLab->show();
    button(QMessageBox::Ok)->show();
}

void UDiskCapacityDialog::slotUpdate()
{
    m_pSyncBtn->show();
}

void UDiskCapacityDialog::slotSync()
{
    // Lets the user force a sync without a count result, whatever the sizes would have been.
    m_canSync = true;
    done(QMessageBox::Ok);
}
