/*
 * Shows a download of mail content with a byte count, a bar and a speed in the bottom label. The
 * download is started by the constructor and again by restartDownload, which first resets the
 * counters for a new total. Speed reports advance the byte count through UDiskProgressRules and
 * feed a three-sample speed average. Plain byte-count events set the count directly. A finished
 * event closes the dialog with Ok.
 */
#include "UDiskDownloadWget.h"

#include "UDiskProgressRules.h"
#include "UDiskTypes.h"

#include "gantry/TextHelpers.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "tessel/Notify.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

UDiskDownloadWget::UDiskDownloadWget(qint64 totalBytes, QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::Cancel, QMessageBox::Cancel, parent)
    , m_total(quint64(qMax<qint64>(0, totalBytes)))
{
    setObjectName(QStringLiteral("UDiskDownloadWget"));
    UDisk::registerMetaTypes();
    UDisk::restyle(this, QStringLiteral(":/rs/udiskdownloadwget.qss"));
    m_pPicLab = new QLabel(this);
    m_pPicLab->setObjectName(QStringLiteral("m_pPicLab"));
    m_pStatusLab = new QLabel(this);
    m_pStatusLab->setObjectName(QStringLiteral("m_pStatusLab"));
    m_pGressLab = new QLabel(this);
    m_pGressLab->setObjectName(QStringLiteral("m_pGressLab"));
    m_pGressLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("m_pProgressBar"));
    m_pProgressBar->setTextVisible(false);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pStatusLab);
    top->addWidget(m_pGressLab);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addLayout(top);
    column->addSpacing(8);
    column->addWidget(m_pProgressBar);
    auto* content = new QHBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(14, 30, 10, 30);
    content->addWidget(m_pPicLab);
    content->addSpacing(14);
    content->addLayout(column);
    m_pStatusLab->setText(tr("download mail content") + QStringLiteral("(0/%1)").arg(GetHumanSize(qint64(m_total), 1)));
    setBtmLabText(tr("download speed"));
    connect(this, &UDiskDownloadWget::sigNotify, this, &UDiskDownloadWget::slotNotify);
    connect(this, &UDiskDownloadWget::sigDownLoadFinished, this, &UDiskDownloadWget::slotDownLoadFinished);
    connect(this, &UDiskDownloadWget::sigCurData, this, &UDiskDownloadWget::slotCurData);
    AddNotify(NOTIFY_UDISK, &UDiskDownloadWget::notifyCallback, this);
    // Called after AddNotify, so reports sent as soon as the download starts are not missed.
    if (UDiskMail* udisk = UDiskMail::instance())
        udisk->downLoad();
}

UDiskDownloadWget::~UDiskDownloadWget()
{
    disconnect();
    DeleteNotify(&UDiskDownloadWget::notifyCallback, this);
}

void UDiskDownloadWget::notifyCallback(int event, void* data, void* context)
{
    auto* self = static_cast<UDiskDownloadWget*>(context);
    if (!self)
        return;
    // A speed payload is checked first, then the finished event, then a bare byte count; anything
    // else is ignored.
    if (const sUdiskDownLoadSpeed* speed = busPayloadAs<sUdiskDownLoadSpeed>(event, data))
        emit self->sigNotify(*speed);
    else if (event == EV_UDISK_DOWNLOAD_FINISHED)
        emit self->sigDownLoadFinished();
    else if (const unsigned long long* bytes = busPayloadAs<unsigned long long>(event, data))
        emit self->sigCurData(*bytes);
}

void UDiskDownloadWget::showStatus()
{
    m_pStatusLab->setText(tr("download mail content")
                          + QStringLiteral("(%1/%2)").arg(GetHumanSize(qint64(m_done), 1), GetHumanSize(qint64(m_total), 1)));
}

void UDiskDownloadWget::slotNotify(sUdiskDownLoadSpeed s)
{
    m_done = UDiskProgressRules::downloadedAfter(m_done, m_total, s.bytes);
    const int bar = UDiskProgressRules::downloadDialogBar(m_done, m_total);
    // A negative bar means nothing to show; the bar is set only when its value changes.
    if (bar >= 0 && bar != m_pProgressBar->value())
        m_pProgressBar->setValue(bar);
    QString speed;
    // From the fourth report on, the newest three speeds are averaged. For example, samples 100,
    // 200, 300 and then 400 leave 200, 300, 400, and 900 / 3 shows 300. The first three reports
    // show their own speed.
    if (m_samples.size() >= 3) {
        m_samples.append(s.speed);
        m_samples.removeFirst();
        qint64 sum = 0;
        for (int v : qAsConst(m_samples))
            sum += v;
        speed = GetHumanSize(sum / 3, 1);
    } else {
        m_samples.append(s.speed);
        speed = GetHumanSize(s.speed, 1);
    }
    showStatus();
    setBtmLabText(tr("download speed ") + speed + QStringLiteral("/s"));
}

void UDiskDownloadWget::slotCurData(qulonglong bytes)
{
    m_done = bytes;
    // A total of 0 skips the percent to avoid dividing by zero. For example, 30 MB of 120 MB gives
    // 25; a result of 0 or above 100 leaves the bar as it was.
    if (m_total > 0) {
        const quint64 p = m_done * 100 / m_total;
        if (p > 0 && p <= 100)
            m_pProgressBar->setValue(int(p));
    }
    showStatus();
}

void UDiskDownloadWget::slotDownLoadFinished()
{
    done(QMessageBox::Ok);
}

void UDiskDownloadWget::restartDownload(qint64 totalBytes)
{
    // Clears the samples too, so the average does not mix speeds from the previous run.
    m_total = quint64(qMax<qint64>(0, totalBytes));
    m_pStatusLab->setText(tr("download mail content") + QStringLiteral("(0/%1)").arg(GetHumanSize(qint64(m_total), 1)));
    setBtmLabText(tr("download speed"));
    m_done = 0;
    m_samples.clear();
    m_pProgressBar->setValue(0);
    if (UDiskMail* udisk = UDiskMail::instance())
        udisk->downLoad();
}
