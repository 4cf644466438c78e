/*
 * Builds the frameless update dialog used for the three kinds of update prompt. It has a title bar
 * above a panel holding the version description, a tips line, the version and countdown labels and
 * two buttons. setVersionName fills the texts by kind. For a forced update it starts a countdown
 * that re-arms a single-shot timer every second and ends the dialog with Ok when it runs out.
 * Otherwise "update now" gives Ok, and the second button or the close button gives Cancel; a
 * forced update turns both of those into Ok.
 */
#include "UpdateTipsDlg.h"

#include "gantry/UdishTitleBar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stretches on both sides centre the two widgets with a fixed gap between them; the row is
// returned without a parent for the caller to add.
QHBoxLayout* centredRow(QWidget* a, int gap, QWidget* b)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addSpacing(gap);
    row->addWidget(b);
    row->addStretch();
    return row;
}

} // namespace

UpdateTipsDlg::UpdateTipsDlg(int type, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_type(type)
    , m_timer(new QTimer(this))
{
    QFile sheet(QStringLiteral(":/rs/updatetipsdlg.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_pTitleBar = new UdishTitleBar(this, tr("detection update"));
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    // The forced update offers no way out, not even the title bar's close button.
    m_pTitleBar->setBtnEnable(true, type != Forced);
    // Closing from the title bar goes the same way as the second button.
    connect(m_pTitleBar, &UdishTitleBar::sigClose, this, &UpdateTipsDlg::slotNotUpdate);

    m_pInstallWget = new QWidget(this);
    m_pInstallWget->setObjectName(QStringLiteral("m_pInstallWget"));
    m_pInstallWget->setAttribute(Qt::WA_TranslucentBackground);
    m_pInstallWget->setWindowOpacity(1.0);

    m_updateTextEdit = new QTextEdit(m_pInstallWget);
    m_updateTextEdit->setObjectName(QStringLiteral("m_updateTextEdit"));
    m_updateTextEdit->setReadOnly(true);
    m_updateTextEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pNewTipsLab = new QLabel(m_pInstallWget);
    m_pNewTipsLab->setObjectName(QStringLiteral("m_pNewTipsLab"));
    m_pNewTipsLab->setAlignment(Qt::AlignCenter);
    m_pVersionLab = new QLabel(m_pInstallWget);
    m_pVersionLab->setObjectName(QStringLiteral("m_pVersionLab"));
    m_pVersionLab->setAlignment(Qt::AlignCenter);
    m_updateTimeLab = new QLabel(m_pInstallWget);
    m_updateTimeLab->setObjectName(QStringLiteral("m_updateTimeLab"));
    m_updateTimeLab->setAlignment(Qt::AlignCenter);
    m_pUpdateBtn = new QPushButton(tr("update now"), m_pInstallWget);
    m_pUpdateBtn->setObjectName(QStringLiteral("m_pUpdateBtn"));
    // setVersionName sets this button's text again for each kind.
    m_pNotUpdateBtn = new QPushButton(tr("ten mins later"), m_pInstallWget);
    m_pNotUpdateBtn->setObjectName(QStringLiteral("m_pNotUpdateBtn"));

    auto* body = new QVBoxLayout(m_pInstallWget);
    body->setContentsMargins(0, 40, 0, 40);
    body->setSpacing(0);
    auto* textRow = new QHBoxLayout;
    textRow->addStretch();
    textRow->addWidget(m_updateTextEdit);
    textRow->addStretch();
    body->addLayout(textRow);
    body->addSpacing(10);
    body->addWidget(m_pNewTipsLab);
    body->addLayout(centredRow(m_pVersionLab, 10, m_updateTimeLab));
    body->addSpacing(20);
    body->addLayout(centredRow(m_pUpdateBtn, 10, m_pNotUpdateBtn));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTitleBar);
    layout->addWidget(m_pInstallWget);

    connect(m_pUpdateBtn, &QPushButton::clicked, this, &UpdateTipsDlg::slotUpdate);
    connect(m_pNotUpdateBtn, &QPushButton::clicked, this, &UpdateTipsDlg::slotNotUpdate);
    connect(m_timer, &QTimer::timeout, this, &UpdateTipsDlg::slotUpdateText);
    // Single shot: slotUpdateText starts each next tick itself, so nothing counts down until it is
    // first called.
    m_timer->setSingleShot(true);
}

void UpdateTipsDlg::setVersionName(const QString& name)
{
    // The kind's texts appear only through this call; until then the tips and version labels are
    // empty and both buttons show.
    switch (m_type) {
    case Notice:
        m_pNewTipsLab->setText(tr("your client had new version,recommend update!"));
        m_updateTimeLab->hide();
        m_pNotUpdateBtn->show();
        m_pNotUpdateBtn->setText(tr("Cancel"));
        break;
    case Recommended:
        m_pNewTipsLab->setText(tr("your client had some problems,will be affect the normal usage ,recommend update!"));
        m_updateTimeLab->hide();
        m_pNotUpdateBtn->show();
        m_pNotUpdateBtn->setText(tr("ten mins later"));
        break;
    case Forced:
        m_pNewTipsLab->setText(tr("your client will be update,please wait!"));
        m_updateTimeLab->show();
        m_pNotUpdateBtn->hide();
        // The first tick runs at once, showing the count and starting the one-second timer.
        slotUpdateText();
        break;
    default:
        // An unknown kind leaves the labels and buttons as they were built.
        break;
    }
    m_pVersionLab->setText(tr("the newest verion %1").arg(name));
}

QString UpdateTipsDlg::versionDescHtml(const QString& desc)
{
    QString text = desc;
    // \r\n is replaced first, so a Windows line end becomes one break, not two. Example:
    // "a\r\nb\nc" becomes "a<br />b<br />c".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br />"));
    text.replace(QStringLiteral("\r"), QStringLiteral("<br />"));
    text.replace(QStringLiteral("\n"), QStringLiteral("<br />"));
    return QStringLiteral("<div style='color:#333333;font-size:12px;line-height:24px;'>%1</div>").arg(text);
}

void UpdateTipsDlg::setVersionDesc(const QString& desc)
{
    m_updateTextEdit->setHtml(versionDescHtml(desc));
}

void UpdateTipsDlg::slotUpdate()
{
    // The countdown stops before done(), so no later tick calls done() again.
    m_timer->stop();
    done(QMessageBox::Ok);
}

void UpdateTipsDlg::slotNotUpdate()
{
    // The forced update cannot be declined: closing it proceeds like "update now".
    if (m_type == Forced) {
        slotUpdate();
        return;
    }
    done(QMessageBox::Cancel);
}

void UpdateTipsDlg::slotUpdateText()
{
    // Example: with m_countdown at 3, the label shows 3, 2 and 1 a second apart, and the call
    // after 1 ends the dialog with Ok.
    if (m_countdown < 1) {
        m_timer->stop();
        done(QMessageBox::Ok);
        return;
    }
    m_updateTimeLab->setText(tr("update at %1 later").arg(m_countdown));
    --m_countdown;
    m_timer->start(1000);
}
