/*
 * Builds the drive-selection page and keeps it in step with the drive list model. The constructor
 * lays out a list area and a no-device area, wires the buttons and the delegate, and registers for
 * drive notifications. After every reload, refreshDriveView picks which area shows.
 * updateNextState enables "next step" only when the model says the selected drive is usable. A
 * removal notification becomes a queued signal that reloads the list from the page's event loop.
 * The dialog ends with Ok from "next step", No from "last step" and Cancel once quitting is
 * confirmed.
 */
#include "DetectionDevicesWget.h"

#include "UDiskDriverDelegate.h"
#include "UDiskSelectListModel.h"
#include "UDiskTypes.h"
#include "UdiskToolBar.h"

#include "gantry/Messagebox.h"
#include "gantry/TitleBar.h"
#include "marrow/EngineEvents.h"
#include "tessel/Notify.h"

#include <QVariant>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Flat pointing-hand button with the "common" dynamic property, which a property selector in the
// style sheet applied at the end of the constructor can match.
QPushButton* commonButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setProperty("common", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    return b;
}
}

DetectionDevicesWget::DetectionDevicesWget(bool copyOnly, QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
    , m_copyOnly(copyOnly)
{
    setObjectName(QStringLiteral("DetectionDevicesWget"));
    // Model and delegate are children of the dialog and are freed with it; the delegate's
    // sigDriverChecked goes straight to the model through the connection below.
    m_model = new UDiskSelectListModel(this);
    m_delegate = new UDiskDriverDelegate(this);

    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("m_pBackLabel"));
    content->addWidget(banner);

    m_pTopWget = new QWidget(this);
    m_pTopWget->setObjectName(QStringLiteral("m_pTopWget"));
    auto* top = new QVBoxLayout(m_pTopWget);
    top->setContentsMargins(10, 5, 0, 0);
    top->setSpacing(0);
    auto* row = new QHBoxLayout;
    auto* selectLab = new QLabel(tr("please select device"), m_pTopWget);
    selectLab->setObjectName(QStringLiteral("m_pSelectLab"));
    m_pWrongTipLab = new QLabel(tr("select device free is not enough"), m_pTopWget);
    m_pWrongTipLab->setObjectName(QStringLiteral("m_pWrongTipLab"));
    // Stays hidden until updateNextState finds that the selected drive is not usable.
    m_pWrongTipLab->hide();
    row->addWidget(selectLab);
    row->addSpacing(8);
    row->addWidget(m_pWrongTipLab);
    row->addStretch();
    top->addLayout(row);
    m_pListView = new QListView(m_pTopWget);
    m_pListView->setObjectName(QStringLiteral("m_pListView"));
    m_pListView->setModel(m_model);
    m_pListView->setItemDelegate(m_delegate);
    m_pListView->setFrameShape(QFrame::NoFrame);
    m_pListView->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_pListView);
    content->addWidget(m_pTopWget);

    m_pMiddleWget = new QWidget(this);
    m_pMiddleWget->setObjectName(QStringLiteral("m_pMiddleWget"));
    auto* middle = new QHBoxLayout(m_pMiddleWget);
    middle->setContentsMargins(20, 20, 20, 20);
    auto* pic = new QLabel(m_pMiddleWget);
    pic->setObjectName(QStringLiteral("m_pPicLab"));
    auto* tips = new QLabel(tr("No device, please reDetection"), m_pMiddleWget);
    tips->setObjectName(QStringLiteral("m_pTipsLab"));
    middle->addWidget(pic);
    middle->addSpacing(10);
    middle->addWidget(tips);
    middle->addStretch();
    // Shown in place of the list only when refreshDriveView finds the model empty.
    m_pMiddleWget->hide();
    content->addWidget(m_pMiddleWget);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("m_pLineLab"));
    content->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 10);
    m_reDetectBtn = commonButton(tr("redetection"), this);
    m_lastBtn = commonButton(tr("last step"), this);
    m_lastBtn->hide();
    m_nextBtn = commonButton(tr("next step"), this);
    m_nextBtn->setObjectName(QStringLiteral("m_pNextBtn"));
    buttons->addWidget(m_reDetectBtn);
    buttons->addStretch();
    buttons->addWidget(m_lastBtn);
    buttons->addSpacing(10);
    buttons->addWidget(m_nextBtn);
    content->addLayout(buttons);

    m_pTitleBar = UdiskToolBar::replaceBarsOf(this);
    // Sets the starting state. With rows, the list is visible and next depends on the selection;
    // with none, the no-device area shows and next is disabled.
    refreshDriveView();

    connect(m_reDetectBtn, &QPushButton::clicked, this, &DetectionDevicesWget::slotReDetection);
    connect(m_lastBtn, &QPushButton::clicked, this, &DetectionDevicesWget::slotPreStep);
    connect(m_nextBtn, &QPushButton::clicked, this, &DetectionDevicesWget::slotNextStep);
    connect(m_delegate, &UDiskDriverDelegate::sigDriverChecked, m_model, &UDiskSelectListModel::slotIndexClicked);
    connect(m_pListView, &QListView::clicked, this, &DetectionDevicesWget::slotClicked);
    // Queued, so the reload started by notifyCallback runs later from this object's event loop,
    // not inside the notification call, whichever thread that call comes from.
    connect(this, &DetectionDevicesWget::sigDriveRemoved, this, &DetectionDevicesWget::slotReDetection,
            Qt::QueuedConnection);

    // In copy-only mode the header's second step is relabelled and the third step's text is
    // cleared.
    if (m_copyOnly) {
        m_pTitleBar->stepLabel(1)->setText(tr("2.install udisk"));
        m_pTitleBar->stepLabel(1)->setObjectName(QStringLiteral("m_pRightLabel"));
        m_pTitleBar->stepLabel(2)->setText(QString());
    }
    UDisk::restyle(this, QStringLiteral(":/rs/detectiondeviceswget.qss"));
    // Paired with DeleteNotify in the destructor; this is the context that notifyCallback casts
    // back.
    AddNotify(NOTIFY_UDISK, &DetectionDevicesWget::notifyCallback, this);
}

DetectionDevicesWget::~DetectionDevicesWget()
{
    // Unregisters before the object is destroyed, so the callback is never handed a dangling
    // context.
    DeleteNotify(&DetectionDevicesWget::notifyCallback, this);
}

void DetectionDevicesWget::notifyCallback(int event, void*, void* context)
{
    // Only removal events act. Emitting instead of reloading here defers the work through the
    // queued connection.
    if (event == EV_UDISK_REMOVED)
        emit static_cast<DetectionDevicesWget*>(context)->sigDriveRemoved();
}

char DetectionDevicesWget::selectedDrive() const
{
    return m_model->selectedDrive();
}

void DetectionDevicesWget::refreshDriveView()
{
    // With rows, next is enabled and then rechecked by updateNextState, so the final state follows
    // the selected drive. With none, the free-space tip is hidden too, since no drive is selected.
    if (m_model->rowCount() > 0) {
        m_pMiddleWget->hide();
        m_pTopWget->show();
        m_nextBtn->setEnabled(true);
        updateNextState();
        return;
    }
    m_pTopWget->hide();
    m_pMiddleWget->show();
    m_nextBtn->setEnabled(false);
    m_pWrongTipLab->hide();
}

void DetectionDevicesWget::updateNextState()
{
    if (m_model->selectedDriveUsable()) {
        m_pWrongTipLab->hide();
        m_nextBtn->setEnabled(true);
    } else {
        m_pWrongTipLab->show();
        m_nextBtn->setEnabled(false);
    }
}

void DetectionDevicesWget::slotReDetection()
{
    m_model->reloadDrives();
    refreshDriveView();
}

void DetectionDevicesWget::slotPreStep()
{
    // Ends the dialog with QMessageBox::No, a result distinct from Ok (next) and Cancel (quit).
    done(QMessageBox::No);
}

void DetectionDevicesWget::slotNextStep()
{
    // The drive may have gone since the list was read: the page shows what is there now.
    if (!UDiskMail::isDrivePresent(selectedDrive())) {
        slotReDetection();
        return;
    }
    // Reached only while the selected drive is still present; otherwise the list is reloaded and
    // the dialog stays open.
    done(QMessageBox::Ok);
}

void DetectionDevicesWget::slotCloseEvent()
{
    if (Messagebox::question(tr("RozavUDido"), tr("are you sure quit install"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok, nullptr)
        == QMessageBox::Ok)
        close();
}

void DetectionDevicesWget::slotClicked(QModelIndex index)
{
    // An invalid index (a click outside any row) skips the model but still refreshes the
    // next-button state.
    if (index.isValid())
        m_model->slotIndexClicked(index);
    updateNextState();
}

void DetectionDevicesWget::closeEvent(QCloseEvent* event)
{
    // The close event is ignored on both branches, so the window is never closed directly.
    // Confirming ends the dialog through done(Cancel), which gives callers a result just as the
    // buttons do.
    if (Messagebox::question(tr("RozavUDido"), tr("are you sure quit install"), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok, nullptr)
        == QMessageBox::Ok) {
        event->ignore();
        done(QMessageBox::Cancel);
        return;
    }
    event->ignore();
}
