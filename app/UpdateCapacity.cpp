/*
 * Builds the small update notice: two labels and a one-pixel line in the base dialog's middle
 * area, and two buttons in its bottom row in place of the base's No button. "update now" starts
 * the updater from the program's folder and then closes the notice; "update later" only closes it.
 * The static helpers find and start the updater without needing a notice.
 */
#include "UpdateCapacity.h"

#include "tessel/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

UpdateCapacity::UpdateCapacity(const QString& version, QWidget* parent)
    : Dialog(tr("update mail"), QMessageBox::No, QMessageBox::No, parent)
{
    setObjectName(QStringLiteral("UpdateCapacity"));
    QFile sheet(QStringLiteral(":/rs/updatecapacity.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(sheet.readAll()));

    m_pUpdateLab = new QLabel(tr("A new version of the program is ready."));
    m_pUpdateLab->setObjectName(QStringLiteral("m_pUpdateLab"));
    m_pVersionLab = new QLabel(tr("new version") + QLatin1Char(' ') + version);
    m_pVersionLab->setObjectName(QStringLiteral("m_pVersionLab"));
    m_pLineLab = new QLabel;
    m_pLineLab->setObjectName(QStringLiteral("m_pLineLab"));
    // An empty label one pixel high serves as the line under the two texts.
    m_pLineLab->setFixedHeight(1);
    auto* content = new QVBoxLayout(middleWidget());
    content->addWidget(m_pUpdateLab);
    content->addWidget(m_pVersionLab);
    content->addWidget(m_pLineLab);

    // The standard No button of the base is replaced by the two choices of this notice.
    if (QPushButton* no = button(QMessageBox::No))
        no->hide();
    m_pNowBtn = new QPushButton(tr("update now"));
    m_pNowBtn->setObjectName(QStringLiteral("m_pNowBtn"));
    m_pLaterBtn = new QPushButton(tr("update later"));
    m_pLaterBtn->setObjectName(QStringLiteral("m_pLaterBtn"));
    bottomLayout()->addWidget(m_pNowBtn);
    bottomLayout()->addWidget(m_pLaterBtn);
    connect(m_pNowBtn, &QPushButton::clicked, this, &UpdateCapacity::slotUpdateNow);
    connect(m_pLaterBtn, &QPushButton::clicked, this, &QDialog::close);
}

namespace {
QString updaterPath()
{
    // The updater is looked for in the program's own folder, not in the working directory.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/UpdateApp");
}
}

bool UpdateCapacity::updaterInstalled()
{
    return QFileInfo(updaterPath()).isExecutable();
}

bool UpdateCapacity::startUpdater()
{
    const QString updater = updaterPath();
    // This check comes before the start, so a missing updater logs its own info line instead of
    // the start-failure error.
    if (!updaterInstalled()) {
        LOG_INFO(0, "the updater program is not installed next to the program");
        return false;
    }
    // Detached: the updater runs as its own process and is not ended with this one.
    if (!QProcess::startDetached(updater, {QStringLiteral("-style")})) {
        LOG_ERROR(0, "the updater program could not be started");
        return false;
    }
    return true;
}

QPoint UpdateCapacity::placeIn(const QSize& windowSize)
{
    // Example: a 1000×700 window gives (690, 440) in window coordinates; the caller maps this
    // point to the screen.
    return QPoint(windowSize.width() - 310, windowSize.height() - 260);
}

void UpdateCapacity::slotUpdateNow()
{
    startUpdater();
    // The notice closes whether or not the updater started; a failure leaves only the log line.
    close();
}
