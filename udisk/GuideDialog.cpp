/*
 * Frameless guide dialog with a title bar on top, a stretch, and a right-aligned "next step"
 * button. The title bar's sigClose rejects and the button accepts, so callers read QDialog's
 * Rejected or Accepted result.
 */
#include "GuideDialog.h"

#include "UDiskTypes.h"

#include "gantry/UdishTitleBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

GuideDialog::GuideDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GuideDialog"));
    // With no system frame, the title bar's sigClose connection below is the dialog's way to
    // close.
    setWindowFlags(Qt::FramelessWindowHint);
    m_titleBar = new UdishTitleBar(this, tr("Nimbo udisk"), false);
    m_titleBar->setObjectName(QStringLiteral("titlebar"));
    m_pNextStepBtn = new QPushButton(tr("next step"), this);
    m_pNextStepBtn->setObjectName(QStringLiteral("m_pNextStepBtn"));
    m_pNextStepBtn->setFlat(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 20, 0);
    buttons->addStretch();
    buttons->addWidget(m_pNextStepBtn);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(1, 1, 1, 20);
    column->addWidget(m_titleBar);
    column->addStretch();
    column->addLayout(buttons);
    connect(m_titleBar, &UdishTitleBar::sigClose, this, &QDialog::reject);
    connect(m_pNextStepBtn, &QPushButton::clicked, this, &QDialog::accept);
    UDisk::restyle(this, QStringLiteral(":/rs/guidedialog.qss"));
}

GuideDialog::~GuideDialog() = default;
