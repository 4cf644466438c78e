/*
 * Runs the install page as a small state machine in m_phase: an optional Downloading phase, then
 * Copying, then Ended on failure. m_finished keeps a finish from being handled twice. Engine
 * events arrive through notifyCallback, are re-emitted as signals, and are handled by slots that
 * move the progress bar, the status and percent labels and the two step icons. The dialog ends
 * with Ok for finish, Cancel for cancel or close, Save for "close and open" and Retry for
 * "return". A finished full install writes the drive binding for the login account.
 */
#include "UDiskDloadCopyFile.h"

#include "UDiskBinding.h"
#include "UDiskProgressRules.h"
#include "UDiskTypes.h"
#include "UdiskToolBar.h"

#include "gantry/Messagebox.h"
#include "gantry/TextHelpers.h"
#include "gantry/TitleBar.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QDir>
#include <QVariant>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reapplied by setStepStyle and setFailedLook after they change a "Style" property or an object
// name, so the sheet's selectors see the new value.
const QString kSheet = QStringLiteral(":/rs/udiskdloadcopyfile.qss");

// Builds a flat, pointing-hand button; the "common" property lets the style sheet give it the
// shared button look.
QPushButton* flatButton(QWidget* parent, const char* name, bool common)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    if (common)
        b->setProperty("common", true);
    return b;
}
}

UDiskDloadCopyFile::UDiskDloadCopyFile(UDiskMail::UDISK_PARAMS params, qint64 downloadTotal, bool downloading,
                                       bool copyOnly, QString loginAccount, QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::Cancel, QMessageBox::Cancel, parent)
    , m_params(params)
    , m_downloadTotal(quint64(qMax<qint64>(0, downloadTotal)))
    , m_downloading(downloading)
    , m_copyOnly(copyOnly)
    , m_loginAccount(loginAccount)
{
    setObjectName(QStringLiteral("UDiskDloadCopyFile"));
    UDisk::registerMetaTypes();
    UDisk::initResources();

    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    m_pGifLab = new QLabel(this);
    m_pGifLab->setObjectName(QStringLiteral("m_pGifLab"));
    m_pGifLab->setAlignment(Qt::AlignCenter);
    m_movie = new QMovie(QStringLiteral(":/rs/mainframe/udisk_installing.gif"), QByteArray(), this);
    m_pGifLab->setMovie(m_movie);
    m_movie->start();
    content->addWidget(m_pGifLab);
    content->addStretch();

    auto* block = new QVBoxLayout;
    block->setContentsMargins(20, 0, 20, 0);
    auto* status = new QHBoxLayout;
    m_pCopyLab = new QLabel(this);
    m_pCopyLab->setObjectName(QStringLiteral("m_pCopyLab"));
    m_pJumpBtn = flatButton(this, "m_pJumpBtn", false);
    m_pPackgeLab = new QLabel(this);
    m_pPackgeLab->setObjectName(QStringLiteral("m_pPackgeLab"));
    m_pPackgeLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(m_pCopyLab);
    status->addWidget(m_pJumpBtn);
    status->addStretch();
    status->addSpacing(50);
    status->addWidget(m_pPackgeLab);
    block->addLayout(status);
    block->addSpacing(16);
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("m_pProgressBar"));
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(false);
    block->addWidget(m_pProgressBar);
    block->addSpacing(16);
    auto* captions = new QHBoxLayout;
    m_pDownTextLab = new QLabel(this);
    m_pDownTextLab->setObjectName(QStringLiteral("m_pDownTextLab"));
    m_pDownTextLab->setAlignment(Qt::AlignCenter);
    m_pCyTextLab = new QLabel(this);
    m_pCyTextLab->setObjectName(QStringLiteral("m_pCyTextLab"));
    m_pCyTextLab->setAlignment(Qt::AlignCenter);
    captions->addWidget(m_pDownTextLab);
    captions->addWidget(m_pCyTextLab);
    block->addLayout(captions);
    block->addStretch();
    content->addLayout(block);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("m_pLineLab"));
    content->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(20, 8, 20, 8);
    m_pTipsLabel = new QLabel(this);
    m_pTipsLabel->setObjectName(QStringLiteral("m_pTipsLabel"));
    m_pOpenCloseBtn = flatButton(this, "m_pOpenCloseBtn", true);
    m_pOpenCloseBtn->hide();
    m_pReturnBtn = flatButton(this, "m_pReturnBtn", true);
    m_pReturnBtn->hide();
    m_pCancleBtn = flatButton(this, "m_pCancleBtn", true);
    buttons->addWidget(m_pTipsLabel);
    buttons->addStretch();
    buttons->addWidget(m_pOpenCloseBtn);
    buttons->addSpacing(10);
    buttons->addWidget(m_pReturnBtn);
    buttons->addSpacing(10);
    buttons->addWidget(m_pCancleBtn);
    content->addLayout(buttons);

    m_downIcon = new QLabel(this);
    m_downIcon->setObjectName(QStringLiteral("statusLab"));
    // Both step icons sit at fixed positions over the step captions and share one object name;
    // their look is chosen by the "Style" property: normal, success or failed.
    m_downIcon->setGeometry(55, 274, 24, 24);
    m_downIcon->setProperty("Style", QStringLiteral("normal"));
    m_copyIcon = new QLabel(this);
    m_copyIcon->setObjectName(QStringLiteral("statusLab"));
    m_copyIcon->setGeometry(255, 274, 24, 24);
    m_copyIcon->setProperty("Style", QStringLiteral("normal"));

    // The header's step labels are read later through m_pTitleBar, for the copy-only relabelling.
    m_pTitleBar = UdiskToolBar::replaceBarsOf(this);

    m_pCancleBtn->setText(tr("cancel"));
    m_pOpenCloseBtn->setText(tr("close and open"));
    m_pJumpBtn->setText(tr("jump"));
    m_pReturnBtn->setText(tr("return"));
    UDiskMail* udisk = UDiskMail::instance();
    // Without an engine instance the size shown is 0.
    const qint64 copyBytes = udisk ? qint64(udisk->getCopyFileSize()) : 0;
    // A download starts at 0 of the total. Without one, the download step is treated as done: a
    // full install starts with its bar at 50 and the download icon marked success. A copy-only
    // install leaves the bar at 0 and both captions empty.
    if (m_downloading) {
        m_phase = Downloading;
        m_pDownTextLab->setText(tr("downloading"));
        m_pCopyLab->setText(tr("current status:")
                            + QStringLiteral("(%1/%2)").arg(GetHumanSize(0, 1), GetHumanSize(qint64(m_downloadTotal), 1)));
    } else {
        m_phase = Copying;
        m_downIcon->setProperty("Style", QStringLiteral("success"));
        m_pJumpBtn->hide();
        if (!m_copyOnly) {
            m_pDownTextLab->setText(tr("download finished"));
            m_pCyTextLab->setText(tr("copying"));
            m_pProgressBar->setValue(50);
        }
        m_pCopyLab->setText(tr("install udisk") + QStringLiteral("(%1)").arg(GetHumanSize(copyBytes, 1)));
    }
    // Copy-only hides both step icons, relabels the header's second step and blanks the third. The
    // phase is Copying whatever m_downloading said.
    if (m_copyOnly) {
        m_downIcon->hide();
        m_copyIcon->hide();
        m_pTitleBar->stepLabel(1)->setText(tr("2.install udisk"));
        m_pTitleBar->stepLabel(1)->setObjectName(QStringLiteral("m_pRightLabel"));
        m_pTitleBar->stepLabel(2)->setText(QString());
        m_phase = Copying;
    }

    connect(this, &UDiskDloadCopyFile::sigNotify, this, &UDiskDloadCopyFile::slotNotify);
    connect(this, &UDiskDloadCopyFile::sigInstallFailed, this, &UDiskDloadCopyFile::slotInstallFailed);
    connect(this, &UDiskDloadCopyFile::sigBakupOrDeleteFailed, this, &UDiskDloadCopyFile::slotBakupOrDeleteFailed);
    connect(this, &UDiskDloadCopyFile::sigDownNotify, this, &UDiskDloadCopyFile::slotDownNotify);
    connect(this, &UDiskDloadCopyFile::sigDownLoadFinished, this, &UDiskDloadCopyFile::slotDownLoadFinished);
    connect(this, &UDiskDloadCopyFile::sigJumpDown, this, &UDiskDloadCopyFile::slotJumpDown);
    connect(this, &UDiskDloadCopyFile::sigUdiskRemove, this, &UDiskDloadCopyFile::slotUdiskRemove);
    connect(m_pJumpBtn, &QPushButton::clicked, this, &UDiskDloadCopyFile::slotjump);
    connect(m_pReturnBtn, &QPushButton::clicked, this, &UDiskDloadCopyFile::slotReturn);
    connect(m_pCancleBtn, &QPushButton::clicked, this, &UDiskDloadCopyFile::slotClickedEvent);
    connect(m_pOpenCloseBtn, &QPushButton::clicked, this, &UDiskDloadCopyFile::slotCloseEvent);
    // Applies the sheet once all object names and properties are set, including the header's
    // renamed step label.
    UDisk::restyle(this, kSheet);
    AddNotify(NOTIFY_UDISK, &UDiskDloadCopyFile::notifyCallback, this);
    // Called after AddNotify, so an outcome reached before the subscription is replayed. A live
    // event for the same finish is then dropped by the m_finished check in slotNotify.
    replayOutcome();
}

void UDiskDloadCopyFile::replayOutcome()
{
    // The copy starts before this dialog exists: an end it reached before the subscription is shown too.
    UDiskMail* udisk = UDiskMail::instance();
    // A dialog that starts with a download has not begun copying, so there is nothing to replay.
    if (!udisk || m_downloading)
        return;
    switch (udisk->lastOutcome()) {
    case UDiskMail::Finished: {
        // Only kind is set; slotNotify reads nothing else from a finished event.
        UDiskMail::UDISK_INSTALL_PARAMS p;
        p.kind = UDISK_INSTALL_FINISHED;
        emit sigNotify(p);
        break;
    }
    case UDiskMail::Failed:
    case UDiskMail::Incomplete:
    case UDiskMail::DiskFull:
    // The four failure outcomes share one path; slotInstallFailed reads lastOutcome again to pick
    // the reason text.
    case UDiskMail::NotEnoughSpace: emit sigInstallFailed(false); break;
    case UDiskMail::DriveRemoved: emit sigUdiskRemove(); break;
    case UDiskMail::BackupFailed: emit sigBakupOrDeleteFailed(UDISK_BACKUP_FAILED); break;
    default: break;
    }
}

UDiskDloadCopyFile::~UDiskDloadCopyFile()
{
    disconnect();
    DeleteNotify(&UDiskDloadCopyFile::notifyCallback, this);
}

void UDiskDloadCopyFile::notifyCallback(int event, void* data, void* context)
{
    auto* self = static_cast<UDiskDloadCopyFile*>(context);
    if (!self)
        return;
    switch (event) {
    case EV_UDISK_INSTALL_FAILED: emit self->sigInstallFailed(false); break;
    case EV_UDISK_INSTALL_ABORTED: emit self->sigInstallFailed(true); break;
    // A backup failure carries an int value read from the pointer payload.
    case EV_UDISK_BACKUP_FAILED: emit self->sigBakupOrDeleteFailed(busPointerValue<EV_UDISK_BACKUP_FAILED>(data)); break;
    case EV_UDISK_REMOVED: emit self->sigUdiskRemove(); break;
    case EV_UDISK_INSTALL_PROGRESS:
        if (const auto* progress = busPayload<EV_UDISK_INSTALL_PROGRESS>(data))
            emit self->sigNotify(*progress);
        break;
    case EV_UDISK_DOWNLOAD_SPEED:
        if (const sUdiskDownLoadSpeed* speed = busPayload<EV_UDISK_DOWNLOAD_SPEED>(data))
            emit self->sigDownNotify(*speed);
        break;
    case EV_UDISK_DOWNLOAD_FINISHED: {
        const int* skipped = busPayload<EV_UDISK_DOWNLOAD_FINISHED>(data);
        // A missing payload counts as 0 skipped.
        emit self->sigDownLoadFinished(skipped ? *skipped : 0);
        break;
    }
    case EV_UDISK_JUMP_DOWNLOAD: {
        const int* skipped = busPayload<EV_UDISK_JUMP_DOWNLOAD>(data);
        emit self->sigJumpDown(skipped ? *skipped : 0);
        break;
    }
    default: break;
    }
}

void UDiskDloadCopyFile::setStepStyle(QLabel* icon, const char* style)
{
    icon->setProperty("Style", QString::fromLatin1(style));
    // Reapplies the sheet so the new "Style" value takes effect on the icon.
    UDisk::restyle(this, kSheet);
}

void UDiskDloadCopyFile::slotDownNotify(sUdiskDownLoadSpeed sSpeed)
{
    // Download progress is dropped once the phase has moved on, e.g. after the user skipped the
    // download.
    if (m_phase != Downloading)
        return;
    // A negative bar means there is nothing to show yet. The bar and percent change only when the
    // value changes, while the byte status line is rewritten on every report.
    m_downloaded = UDiskProgressRules::downloadedAfter(m_downloaded, m_downloadTotal, sSpeed.bytes);
    const int bar = UDiskProgressRules::downloadBar(m_downloaded, m_downloadTotal);
    if (bar < 0)
        return;
    if (bar != m_pProgressBar->value()) {
        m_pProgressBar->setValue(bar);
        m_pPackgeLab->setText(QStringLiteral("%1%").arg(bar));
    }
    m_pCopyLab->setText(tr("current status:")
                        + QStringLiteral("(%1/%2)").arg(GetHumanSize(qint64(m_downloaded), 1),
                                                        GetHumanSize(qint64(m_downloadTotal), 1)));
}

void UDiskDloadCopyFile::showCopyPhase()
{
    m_pTipsLabel->clear();
    m_pJumpBtn->hide();
    // 50 marks the end of the download half of the bar.
    m_pProgressBar->setValue(50);
    setStepStyle(m_downIcon, "success");
    UDiskMail* udisk = UDiskMail::instance();
    m_pCopyLab->setText(tr("install udisk")
                        + QStringLiteral("(%1)").arg(GetHumanSize(udisk ? qint64(udisk->getCopyFileSize()) : 0, 1)));
    m_pDownTextLab->setText(tr("download finished"));
    m_pCyTextLab->setText(tr("copying"));
}

void UDiskDloadCopyFile::slotDownLoadFinished(int)
{
    // After a skip the phase is already Copying, so a late finished event does not reset the
    // engine and call setup a second time.
    if (m_phase != Downloading)
        return;
    m_phase = Copying;
    showCopyPhase();
    if (UDiskMail* udisk = UDiskMail::instance()) {
        // Clears the engine's data before handing it the wizard's params for the copy.
        udisk->resetData();
        udisk->setup(m_params, false);
    }
}

void UDiskDloadCopyFile::slotjump()
{
    // The phase changes even without an engine instance, so later download reports are ignored
    // either way.
    m_phase = Copying;
    if (UDiskMail* udisk = UDiskMail::instance()) {
        udisk->jumpDownLoad();
        showCopyPhase();
        m_pJumpBtn->hide();
        // Clears the download caption; slotJumpDown may fill it later with the skipped count.
        m_pDownTextLab->setText(QString());
    }
}

void UDiskDloadCopyFile::slotJumpDown(int iValue)
{
    // The count is passed as tr's plural argument as well as substituted into the text.
    m_pDownTextLab->setText(tr("jump %1 feng download", nullptr, iValue).arg(iValue));
}

void UDiskDloadCopyFile::slotNotify(UDiskMail::UDISK_INSTALL_PARAMS param)
{
    // Once failed or ended, late progress and finish events are ignored.
    if (m_phase == Ended)
        return;
    if (param.kind == UDISK_INSTALL_FINISHED) {
        // Guards against a replayed finish and a live one both arriving.
        if (m_finished)
            return;
        m_finished = true;
        m_pProgressBar->setValue(100);
        // The caption doubles as state: slotClickedEvent compares it to "finish" to end with Ok
        // without asking.
        m_pCancleBtn->setText(tr("finish"));
        m_movie->stop();
        m_pCopyLab->setText(tr("current status:install success"));
        m_pPackgeLab->clear();
        m_pOpenCloseBtn->show();
        setStepStyle(m_copyIcon, "success");
        if (!m_copyOnly) {
            m_pCyTextLab->setText(tr("copy finished"));
            // Only a full install binds the drive; a failed binding changes the status text but
            // the install still counts as finished.
            bindDrive();
        }
        // An older copy that held mail this computer lacks was kept, not removed: the person learns where.
        if (UDiskMail* udisk = UDiskMail::instance())
            for (const UDiskCopy::KeptCopy& kept : udisk->keptCopies())
                Messagebox::information(tr("NimboRAdud"),
                                        tr("kept copy with mail %1 %2").arg(kept.mails).arg(QDir::toNativeSeparators(kept.path)),
                                        QMessageBox::Ok, QMessageBox::Ok, nullptr);
        return;
    }
    // Step events carry no progress to show.
    if (param.kind == UDISK_INSTALL_STEP)
        return;
    LOG_DEBUG(0, "UDiskDloadCopyFile::slotNotify %d/%d", param.done, param.total);
    // A full install's bar starts at 50 and a copy-only one at 0, so copyBar is told which kind
    // this is. For example, 3 of 6 files maps to a value copyBar derives from those counts and
    // that flag.
    const int bar = UDiskProgressRules::copyBar(param.done, param.total, m_copyOnly);
    m_pProgressBar->setValue(bar);
    m_pPackgeLab->setText(QStringLiteral("%1%").arg(bar));
}

void UDiskDloadCopyFile::bindDrive()
{
    // The serial is read from the install's own drive; UDiskBinding::write returns false for
    // serial 0 as well as for a write that fails.
    const unsigned long serial = UDiskMail::GetDiskSerialNo(m_params.driveLetter);
    if (!UDiskBinding::write(serial, UDiskMail::copyFolder(m_params.driveLetter), m_loginAccount)) {
        LOG_ERROR(0, "the portable copy could not be bound to its account (drive serial %lu)", serial);
        // The status line has the dialog's whole width; the button row keeps its captions whole.
        setFailedLook(tr("the drive could not be bound to the account"));
    }
}

void UDiskDloadCopyFile::setFailedLook(const QString& text)
{
    m_pCopyLab->setText(text);
    // The object name change gives the status line the failed look once the sheet is reapplied;
    // nothing switches it back.
    m_pCopyLab->setObjectName(QStringLiteral("failedLab"));
    UDisk::restyle(this, kSheet);
}

void UDiskDloadCopyFile::slotInstallFailed(bool bExitFlag)
{
    // Ended is set first, so progress or finish events that arrive later are ignored.
    m_phase = Ended;
    // The generic text stays when there is no engine or the outcome is none of the three listed.
    QString text = tr("install failed");
    if (UDiskMail* udisk = UDiskMail::instance()) {
        if (udisk->lastOutcome() == UDiskMail::DiskFull)
            text = tr("current status:install failed(udisk full)");
        else if (udisk->lastOutcome() == UDiskMail::NotEnoughSpace)
            text = tr("current status:install failed(not enough free space on the udisk)");
        else if (udisk->lastOutcome() == UDiskMail::Incomplete) {
            // The longest of the reasons: on two lines rather than cut.
            text = tr("current status:install failed(not every mail could be copied whole; the udisk was left as it was)");
            m_pCopyLab->setWordWrap(true);
        }
    }
    setFailedLook(text);
    // With the caption "close", the button ends the dialog with Cancel without asking.
    m_pCancleBtn->setText(tr("close"));
    m_pReturnBtn->show();
    m_pOpenCloseBtn->hide();
    m_movie->stop();
    // An aborted install closes the dialog at once; the updates below still run on the closed
    // dialog.
    if (bExitFlag)
        accept();
    m_pJumpBtn->hide();
    m_pCyTextLab->clear();
    m_pPackgeLab->clear();
    setStepStyle(m_copyIcon, "failed");
}

void UDiskDloadCopyFile::slotUdiskRemove()
{
    // The bus tells of any removable drive that went: only the install's own drive ends it.
    if (UDiskMail::isDrivePresent(m_params.driveLetter)) {
        UDiskMail* udisk = UDiskMail::instance();
        if (!udisk || udisk->lastOutcome() != UDiskMail::DriveRemoved)
            return;
    }
    if (UDiskMail* udisk = UDiskMail::instance())
        udisk->cancel(false);
    // slotInstallFailed sets the generic failure text, so the removal text must be set after it to
    // replace it.
    slotInstallFailed(false);
    setFailedLook(tr("current status:install failed(udisk removed)"));
}

void UDiskDloadCopyFile::slotBakupOrDeleteFailed(int)
{
    if (m_phase == Ended)
        return;
    // Set before the modal message box, whose event loop could otherwise deliver more events to a
    // live phase.
    m_phase = Ended;
    Messagebox::information(tr("NimboRAdud"), tr("backup or override udisk failed."), QMessageBox::Ok,
                            QMessageBox::Ok, nullptr);
    accept();
    m_phase = Ended;
}

void UDiskDloadCopyFile::slotClickedEvent()
{
    // The caption decides the result: "finish" gives Ok and "close" gives Cancel. Any other
    // caption means the install is running, so the user must confirm before Cancel is returned.
    const QString text = m_pCancleBtn->text();
    if (text == tr("finish")) {
        done(QMessageBox::Ok);
        return;
    }
    if (text == tr("close")) {
        done(QMessageBox::Cancel);
        return;
    }
    if (Messagebox::question(tr("RozavUDido"), tr("are you sure quit install"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok, nullptr)
        == QMessageBox::Ok)
        done(QMessageBox::Cancel);
}

void UDiskDloadCopyFile::closeEvent(QCloseEvent* event)
{
    // The window's close is refused and routed through the cancel button, so closing mid-install
    // still asks for confirmation.
    event->ignore();
    emit m_pCancleBtn->clicked();
}

void UDiskDloadCopyFile::slotCloseEvent()
{
    // Save is the result code for "close and open".
    done(QMessageBox::Save);
}

void UDiskDloadCopyFile::slotReturn()
{
    // Retry is the result code for "return".
    done(QMessageBox::Retry);
}
