/*
 * Builds the status strip as one horizontal row of labels and buttons, styled by a QSS resource.
 * The style sheet's selectors read the dynamic properties set here ("workStatus", "work_type"), so
 * the sheet is set again after each change to apply them. Engine notifications reach a static
 * callback with the widget as context and become queued slot calls, so the widget changes only in
 * its own thread's event loop. The whole work summary is kept in m_summary and shown cut at its
 * end, recomputed whenever the label is resized or its font changes. The collapse button clears
 * the summary and emits sigClicked; the network button shows "resetting" and asks for a new
 * network check.
 */
#include "WorkTitleBar.h"

#include "gantry/TextHelpers.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/CheckMailSize.h"
#include "marrow/EngineEvents.h"
#include "marrow/IWork.h"
#include "marrow/TolanNetWorkCheck.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/WorkInfo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Gives the value the style sheet matches on "workStatus". Any status other than working, fail or
// cancel is named success.
const char* workStatusName(int status)
{
    switch (status) {
    case WorkInfo::Working:
        return "working";
    case WorkInfo::Fail:
        return "fail";
    case WorkInfo::Cancel:
        return "cancel";
    default:
        return "success";
    }
}

} // namespace

WorkTitleBar::WorkTitleBar(QWidget* parent)
    : QssWidget(parent)
    , m_msgSizeLabel(new QLabel)
    , m_textLabel(new QLabel)
    , m_networkPicBtn(new QPushButton)
    , m_networkStateLabel(new QLabel)
    , m_collapseButton(new QPushButton(QStringLiteral("\u2630")))
{
    setObjectName(QStringLiteral("WorkTitleBar"));
    m_msgSizeLabel->setObjectName(QStringLiteral("m_msgSizeLabel"));
    m_msgSizeLabel->setToolTip(tr("Mailbox capacity of server"));
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A work's description can hold a mail's subject or a folder's name: text, never markup.
    m_textLabel->setTextFormat(Qt::PlainText);
    // A summary longer than the label loses its end, not its start (a right-aligned label cuts the start).
    m_textLabel->installEventFilter(this);
    m_networkPicBtn->setObjectName(QStringLiteral("m_networkPicBtn"));
    m_networkPicBtn->setCursor(Qt::PointingHandCursor);
    m_networkPicBtn->setFocusPolicy(Qt::NoFocus);
    m_networkPicBtn->setToolTip(tr("Check the network again"));
    m_networkStateLabel->setObjectName(QStringLiteral("m_networkStateLabel"));
    m_collapseButton->setObjectName(QStringLiteral("collapseButton"));
    m_collapseButton->setCursor(Qt::PointingHandCursor);
    m_collapseButton->setFocusPolicy(Qt::NoFocus);
    m_collapseButton->setToolTip(tr("work status"));
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/worktitlebar.qss")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(15);
    layout->addWidget(m_msgSizeLabel);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed));
    layout->addWidget(m_textLabel);
    layout->addSpacing(8);
    layout->addWidget(m_networkPicBtn);
    layout->addSpacing(8);
    layout->addWidget(m_networkStateLabel);
    layout->addSpacing(8);
    layout->addWidget(m_collapseButton);
    setFixedHeight(29);
    // The label shows "checking" until the first network-type event arrives.
    setNetworkType(NetChecking);
    connect(m_collapseButton, &QPushButton::clicked, this, &WorkTitleBar::slotClicked);
    // The same static callback is registered for three notification kinds, with this widget as
    // context. The destructor removes it by function and context.
    AddNotify(NOTIFY_WORK, &WorkTitleBar::notifyCallback, this);
    AddNotify(NOTIFY_STATUS, &WorkTitleBar::notifyCallback, this);
    AddNotify(NOTIFY_STORAGE, &WorkTitleBar::notifyCallback, this);
    connect(m_networkPicBtn, &QPushButton::clicked, this, &WorkTitleBar::onNetworkClicked);
    // The strip shows the engine's summary from the start.
    updateText();
}

WorkTitleBar::~WorkTitleBar()
{
    DeleteNotify(&WorkTitleBar::notifyCallback, this);
}

void WorkTitleBar::notifyCallback(int event, void* data, void* context)
{
    // Without a context there is no widget to update.
    if (!context)
        return;
    auto* strip = static_cast<WorkTitleBar*>(context);
    switch (event) {
    case EV_WORK_CHANGED:
        // The slots are invoked by name in a queued call, so they run later in the strip's thread.
        // Renaming updateText or updateNetworkType breaks this only at run time.
        QMetaObject::invokeMethod(strip, "updateText", Qt::QueuedConnection);
        QMetaObject::invokeMethod(strip, "updateNetworkType", Qt::QueuedConnection);
        break;
    case EV_NETWORK_TYPE:
        // A missing or mistyped payload drops the event.
        if (const int* type = busPayload<EV_NETWORK_TYPE>(data))
            QMetaObject::invokeMethod(strip, "setNetworkType", Qt::QueuedConnection, Q_ARG(int, *type));
        break;
    case EV_MAILBOX_SIZE:
        if (const QString* size = busPayload<EV_MAILBOX_SIZE>(data))
            QMetaObject::invokeMethod(strip, "updateMsgSize", Qt::QueuedConnection, Q_ARG(QString, *size));
        break;
    default:
        break;
    }
}

QString WorkTitleBar::capacityText() const
{
    return m_msgSizeLabel->text();
}

QString WorkTitleBar::networkText() const
{
    return m_networkStateLabel->text();
}

QString WorkTitleBar::capacityText(const MsgSizeData& size)
{
    const QString capacity = size.capacityKB.trimmed();
    const QString used = size.usedKB.trimmed();
    // Either count being blank yields an empty line, which clears the capacity label.
    if (capacity.isEmpty() || used.isEmpty())
        return QString();
    bool capacityOk = false;
    bool usedOk = false;
    const qint64 capacityKB = capacity.toLongLong(&capacityOk);
    const qint64 usedKB = used.toLongLong(&usedOk);
    // An unparsable or negative count also yields an empty line.
    if (!capacityOk || !usedOk || capacityKB < 0 || usedKB < 0)
        return QString();
    // Kilobytes are multiplied by 1024 for GetHumanSize, for example 2048 KB becomes 2097152
    // bytes.
    return tr("Mailbox capacity: %1 / %2").arg(GetHumanSize(usedKB * 1024, 2), GetHumanSize(capacityKB * 1024, 2));
}

QString WorkTitleBar::summaryText() const
{
    return m_summary;
}

QString WorkTitleBar::shownSummaryText() const
{
    return m_textLabel->text();
}

void WorkTitleBar::showSummary()
{
    // The text is elided to the label's content width. The tooltip carries the whole summary only
    // when it was cut, and is empty otherwise.
    const QString shown =
        m_textLabel->fontMetrics().elidedText(m_summary, Qt::ElideRight, m_textLabel->contentsRect().width());
    m_textLabel->setText(shown);
    m_textLabel->setToolTip(shown == m_summary ? QString() : m_summary);
}

bool WorkTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // Other watched objects and events pass on to the base filter unchanged.
    if (watched == m_textLabel && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showSummary();
    return QssWidget::eventFilter(watched, event);
}

void WorkTitleBar::updateMsgSize(QString address)
{
    MailAccount account;
    // A size for an account other than the current one, or when there is no current account, is
    // ignored. The addresses are compared without case.
    if (!AccountMgr::Instance()->currentAccount(account) || account.address.compare(address, Qt::CaseInsensitive) != 0)
        return;
    // The text comes from CheckMailSize's stored data for the address; the event brings only the
    // address.
    m_msgSizeLabel->setText(capacityText(Singleton<CheckMailSize>::instance()->getMsgDateByAcc(address)));
}

void WorkTitleBar::updateText()
{
    IWork* works = Singleton<IWork>::instance();
    // After the user has opened the work list from here, the strip shows nothing more of the works
    // looked at; a work that starts brings the summary back.
    if (works->updateActive()) {
        m_summary = works->currentTitleDescription();
        showSummary();
        // The label is repainted at once rather than at the next paint.
        m_textLabel->repaint();
    }
    // An empty title description clears the strip whether or not an update is active.
    if (works->currentTitleDescription().isEmpty()) {
        m_summary.clear();
        showSummary();
    }
}

int WorkTitleBar::summaryStatus()
{
    bool failed = false;
    const int count = Singleton<IWork>::instance()->totalNumber();
    for (int i = 0; i < count; ++i) {
        const QSharedPointer<WorkInfo> info = WorkInfoAt(i);
        // Works that are gone or not flagged for the strip do not count.
        if (!info || !info->showInStatus.load())
            continue;
        const int status = info->status.load();
        // The first working work decides the result, so the loop stops there.
        if (status == WorkInfo::Working)
            return WorkInfo::Working;
        if (status == WorkInfo::Fail)
            failed = true;
    }
    // For example, statuses fail and success give Fail, and fail and working give Working.
    return failed ? WorkInfo::Fail : WorkInfo::Success;
}

void WorkTitleBar::updateNetworkType()
{
    // The state is computed now and applied in a later queued call.
    QMetaObject::invokeMethod(this, "setCollapseButtonStatus", Qt::QueuedConnection, Q_ARG(int, summaryStatus()));
}

void WorkTitleBar::setCollapseButtonStatus(int status)
{
    if (status == m_collapseStatus)
        return;
    m_collapseButton->setProperty("workStatus", QString::fromLatin1(workStatusName(status)));
    m_collapseStatus = status;
    // Setting the same sheet again makes the style re-read the changed dynamic property.
    setStyleSheet(styleSheet());
}

void WorkTitleBar::setNetworkType(int type)
{
    QString text;
    // Only an error and a reset get their own style state; every other type stays "normal".
    QString state = QStringLiteral("normal");
    switch (type) {
    case NetLan:
        text = tr("LAN");
        break;
    case NetWan:
        text = tr("WAN");
        break;
    case NetError:
        text = tr("network error");
        state = QStringLiteral("error");
        break;
    case NetResetting:
        text = tr("network reseting");
        state = QStringLiteral("reseting");
        break;
    default:
        text = tr("NETWORK_CHECKING");
        break;
    }
    m_networkStateLabel->setProperty("work_type", state);
    m_networkStateLabel->setText(text);
    m_networkPicBtn->setProperty("work_type", state);
    // Both the label and the button carry "work_type", and the sheet is applied once after both
    // are set.
    setStyleSheet(styleSheet());
}

void WorkTitleBar::slotClicked()
{
    // Clearing the summary, clearing the need-check flag and recomputing the picture all happen
    // before listeners hear sigClicked.
    m_summary.clear();
    showSummary();
    setStatusNeedCheck(false);
    updateNetworkType();
    emit sigClicked();
}

void WorkTitleBar::onNetworkClicked()
{
    // "Resetting" shows at once. The result is not read here: setNetworkType runs again when a
    // network-type event arrives.
    setNetworkType(NetResetting);
    Singleton<TolanNetWorkCheck>::instance()->UpdateNetWork();
}

void WorkTitleBar::resizeEvent(QResizeEvent* event)
{
    QssWidget::resizeEvent(event);
    // Listeners hear of the resize after the base class has handled it.
    emit sigResized();
}
