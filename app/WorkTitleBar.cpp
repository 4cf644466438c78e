#include "WorkTitleBar.h"

#include "gantry/TextHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/IWork.h"
#include "tessel/Notify.h"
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
    AddNotify(NOTIFY_STATUS, &WorkTitleBar::notifyCallback, this);
    AddNotify(NOTIFY_STORAGE, &WorkTitleBar::notifyCallback, this);
    updateText();
}

WorkTitleBar::~WorkTitleBar()
{
    DeleteNotify(&WorkTitleBar::notifyCallback, this);
}

void WorkTitleBar::notifyCallback(int event, void* data, void* context)
{
    if (!context || !data || event != EV_MAILBOX_SIZE)
        return;
    const QString address = *static_cast<QString*>(data);
    QMetaObject::invokeMethod(static_cast<WorkTitleBar*>(context), "updateMsgSize", Qt::QueuedConnection,
                              Q_ARG(QString, address));
}

QString WorkTitleBar::capacityText() const
{
    return m_msgSizeLabel->text();
}

QString WorkTitleBar::capacityText(const MsgSizeData& size)
{
    const QString capacity = size.capacityKB.trimmed();
    const QString used = size.usedKB.trimmed();
    if (capacity.isEmpty() || used.isEmpty())
        return QString();
    bool capacityOk = false;
    bool usedOk = false;
    const qint64 capacityKB = capacity.toLongLong(&capacityOk);
    const qint64 usedKB = used.toLongLong(&usedOk);
    if (!capacityOk || !usedOk || capacityKB < 0 || usedKB < 0)
        return QString();
    return tr("Mailbox capacity: %1 / %2").arg(GetHumanSize(usedKB * 1024, 2), GetHumanSize(capacityKB * 1024, 2));
}

QString WorkTitleBar::summaryText() const
{
    return m_textLabel->text();
}

void WorkTitleBar::updateMsgSize(QString address)
{
    MailAccount account;
    if (!AccountMgr::Instance()->currentAccount(account) || account.address.compare(address, Qt::CaseInsensitive) != 0)
        return;
    m_msgSizeLabel->setText(capacityText(Singleton<CheckMailSize>::instance()->getMsgDateByAcc(address)));
}

void WorkTitleBar::updateText()
{
    m_textLabel->setText(Singleton<IWork>::instance()->currentTitleDescription());
}
