#include "WorkTitleBar.h"

#include "marrow/IWork.h"
#include "tessel/Singleton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

WorkTitleBar::WorkTitleBar(QWidget* parent)
    : QssWidget(parent)
    , m_msgSizeLabel(new QLabel)
    , m_textLabel(new QLabel)
    , m_collapseButton(new QPushButton(tr("Works")))
{
    setObjectName(QStringLiteral("WorkTitleBar"));
    m_msgSizeLabel->setObjectName(QStringLiteral("m_msgSizeLabel"));
    m_msgSizeLabel->setToolTip(tr("Mailbox capacity of server"));
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_collapseButton->setObjectName(QStringLiteral("collapseButton"));
    m_collapseButton->setCursor(Qt::PointingHandCursor);
    m_collapseButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 6, 0);
    layout->setSpacing(8);
    layout->addWidget(m_msgSizeLabel);
    layout->addStretch();
    layout->addWidget(m_textLabel);
    layout->addWidget(m_collapseButton);
    setFixedHeight(26);
    connect(m_collapseButton, &QPushButton::clicked, this, &WorkTitleBar::sigClicked);
    updateText();
}

QString WorkTitleBar::summaryText() const
{
    return m_textLabel->text();
}

void WorkTitleBar::updateMsgSize(QString text)
{
    m_msgSizeLabel->setText(text);
}

void WorkTitleBar::updateText()
{
    m_textLabel->setText(Singleton<IWork>::instance()->currentTitleDescription());
}
