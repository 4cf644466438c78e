/*
 * Announces new mail and other notices in small popup windows drawn from a pool of two, which
 * announce creates when the pool is empty. showText and showTextTip take a hidden tip, or reuse a
 * visible one in turn, prune the stack of shown tips, fill the labels, and let stack place the
 * visible ones at the points NoticeRules::tipPositions gives. One shared single-shot timer ends
 * them all. Each showing arms an InputIdleWatcher, the user's next input starts the countdown, and
 * hovering a tip holds it. On timeout every tip hides and deletes itself, so the next announcement
 * builds a new pool.
 */
#include "NewMailTip.h"

#include "ClientLockState.h"
#include "InputIdleWatcher.h"
#include "NewMailSound.h"
#include "NoticeRules.h"
#include "marrow/SettingsReaders.h"

#include "gantry/StretchWidget.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMail.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// The pooled windows, refilled by announce only when this list is empty.
QVector<NewMailTip*> NewMailTip::s_tipPool;
// The tips in the stack, lowest first; the one taken last is appended at the end.
QList<NewMailTip*> NewMailTip::s_shownTips;
// Created by the first tip's constructor and shared by every tip; it is not deleted here.
QTimer* NewMailTip::s_hideTimer = nullptr;
// Index for reusing a visible tip when no pooled tip is hidden.
int NewMailTip::s_nextTip = 0;

namespace {

const int kHideMs = 5000;
const int kPoolSize = 2;
// Width in pixels used when the style sheet sets no maximum width on the label.
const int kTextRoom = 170;

// Mail and text announcements each keep their own player process, reused by NewMailSound::play.
QProcess* g_mailSound = nullptr;
QProcess* g_textSound = nullptr;
InputIdleWatcher* g_watcher = nullptr;
// Set by setOpenHandlers; both are checked for emptiness before each call.
std::function<void(int)> g_openMail;
std::function<void(int)> g_openInbox;

// Cut to the label's room as the label draws it (its style sheet's font: the address is bold, wider than
// the common font), so the end is dots and not a clipped letter.
QString elided(QLabel* label, const QString& text)
{
    label->ensurePolished();
    const QFontMetrics metrics = label->fontMetrics();
    // The room is the width the style sheet gives the label, where it gives one.
    const QMargins margins = label->contentsMargins();
    // For example, a maximum width of 200 with side margins of 2 and 2 and a margin of 3 leaves
    // 200 - 4 - 6 = 190 pixels.
    const int room = label->maximumWidth() < QWIDGETSIZE_MAX
        ? label->maximumWidth() - margins.left() - margins.right() - 2 * label->margin()
        : kTextRoom;
    return NoticeRules::elideWithDots(text, room, [&metrics](const QString& t) { return metrics.horizontalAdvance(t); });
}

InputIdleWatcher* watcher()
{
    if (!g_watcher) {
        g_watcher = new InputIdleWatcher(qApp);
        // Created on first use and parented to qApp; its input signal is connected only once.
        QObject::connect(g_watcher, &InputIdleWatcher::sigInput, [] {
            // The pointer resting on a tip holds the countdown until it leaves (leaveEvent starts it).
            for (NewMailTip* tip : NewMailTip::shownTips()) {
                if (tip->isVisible() && tip->underMouse())
                    return;
            }
            // start() restarts a running countdown from the full 5 s.
            if (QTimer* timer = NewMailTip::hideTimer())
                timer->start();
        });
    }
    return g_watcher;
}

} // namespace

NewMailTip::NewMailTip(QWidget* parent)
    : QWidget(parent)
    , closeButton(new QPushButton(this))
    , m_accountLabel(new QLabel(QStringLiteral("acc")))
    , m_textLabel(new QLabel(QStringLiteral("text")))
{
    // The shadow needs a see-through margin; without a compositor it would show as a black frame.
    setAttribute(Qt::WA_TranslucentBackground, StretchWidget::compositorRunning());
    m_accountLabel->setObjectName(QStringLiteral("m_accountLabel"));
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_accountLabel->setWordWrap(false);
    m_textLabel->setWordWrap(false);
    // Sender and subject come with the mail: shown as text, never as markup.
    m_accountLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setTextFormat(Qt::PlainText);
    // Only the first constructed tip creates the timer; every tip connects to it below.
    if (!s_hideTimer) {
        s_hideTimer = new QTimer;
        s_hideTimer->setSingleShot(true);
        s_hideTimer->setInterval(kHideMs);
    }
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/rs/mainframe/program.ico"))
                             .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    iconLabel->move(30, 30);
    // close() only hides the tip. A hidden tip is free for takeFreeTip, and the next prune drops
    // it from the stack.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(QStringLiteral("\u00d7"));
    closeButton->setCursor(Qt::ArrowCursor);
    closeButton->move(280, 15);
    // The labels are made without a parent and given the tip here, so they are deleted with it.
    m_accountLabel->setParent(this);
    m_accountLabel->move(90, 30);
    m_textLabel->setParent(this);
    m_textLabel->move(90, 54);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/newmailtip.qss")));
    setMouseTracking(true);
    setFixedSize(NoticeRules::kTipWidth, NoticeRules::kTipHeight);
    // Every tip listens to the one timer, so a single timeout removes them all.
    connect(s_hideTimer, &QTimer::timeout, this, &NewMailTip::removeFromPool);
}

NewMailTip::~NewMailTip()
{
    // Removes the tip from both lists, so neither keeps a pointer to a deleted tip.
    s_tipPool.removeAll(this);
    s_shownTips.removeAll(this);
}

void NewMailTip::removeFromPool()
{
    s_tipPool.removeAll(this);
    s_shownTips.removeAll(this);
    hide();
    // Deleted later, because this runs from the timer's signal or from clearAll while the tip is
    // still in use.
    deleteLater();
}

void NewMailTip::setOpenHandlers(std::function<void(int)> openMail, std::function<void(int)> openInbox)
{
    g_openMail = std::move(openMail);
    g_openInbox = std::move(openInbox);
}

QList<NewMailTip*> NewMailTip::shownTips()
{
    return s_shownTips;
}

int NewMailTip::poolSize()
{
    return s_tipPool.size();
}

QTimer* NewMailTip::hideTimer()
{
    return s_hideTimer;
}

QProcess* NewMailTip::soundProcess(bool textTip)
{
    return textTip ? g_textSound : g_mailSound;
}

InputIdleWatcher* NewMailTip::inputWatcher()
{
    return watcher();
}

void NewMailTip::clearAll()
{
    // The loops run over copies because removeFromPool removes entries from both lists.
    for (NewMailTip* tip : QVector<NewMailTip*>(s_tipPool))
        tip->removeFromPool();
    for (NewMailTip* tip : QList<NewMailTip*>(s_shownTips))
        tip->removeFromPool();
    if (s_hideTimer)
        s_hideTimer->stop();
    // Disarmed so that a later input does not start a countdown for tips that are gone.
    watcher()->disarm();
}

QString NewMailTip::firstLine() const
{
    return m_accountLabel->text();
}

QString NewMailTip::secondLine() const
{
    return m_textLabel->text();
}

QRect NewMailTip::clickRect() const
{
    // Leaves out 20 px at the left, top and bottom and 30 px at the right. It is given in screen
    // coordinates, as pos() of a top-level window and globalPos are.
    return QRect(pos() + QPoint(20, 20), QSize(width() - 50, height() - 40));
}

// Plays the sound and fills the pool; false when the popup setting keeps the tips away.
bool NewMailTip::announce(QProcess*& sound)
{
    // The pool is empty on the first call and after each timeout has deleted the tips.
    if (s_tipPool.isEmpty()) {
        for (int i = 0; i < kPoolSize; ++i)
            s_tipPool.append(new NewMailTip(nullptr));
    }
    // The sound plays even when the popup setting keeps the tips away.
    if (SettingsReaders::playSound())
        NewMailSound::play(sound);
    return SettingsReaders::popupRemind();
}

void NewMailTip::showText(NewMailData data)
{
    QStringList ids;
    for (int id : data.newMailIDs)
        ids << QString::number(id);
    qDebug().noquote() << QStringLiteral("NewMailData: accountID(%1), newMailIDs(%2), mailCount(%3)")
                              .arg(data.accountID)
                              .arg(ids.join(QLatin1Char(',')))
                              .arg(data.mailCount);
    if (!announce(g_mailSound))
        return;
    // A locked client tells only how many mails came, never from whom or about what.
    if (data.mailCount > 2 || data.newMailIDs.empty() || SettingsReaders::clientLocked()) {
        NewMailTip* tip = takeFreeTip();
        // The count tip replaces the account's earlier tips.
        prune(tip, data.accountID);
        tip->doShowNumber(qMax(data.mailCount, int(data.newMailIDs.size())), data.accountID);
        s_shownTips.append(tip);
    } else {
        for (int id : data.newMailIDs) {
            NewMailTip* tip = takeFreeTip();
            // -2 matches no account, so only the taken tip and hidden tips leave the stack; two
            // mails fill both pooled windows.
            prune(tip, -2);
            tip->doShowMail(id, data.accountID);
            s_shownTips.append(tip);
        }
    }
    stack();
}

void NewMailTip::showTextTip(NewMailTipData data)
{
    if (!announce(g_textSound))
        return;
    NewMailTip* tip = takeFreeTip();
    prune(tip, data.accountID);
    // A text tip has no mail, so a click on it opens the account's inbox.
    tip->m_mailID = -1;
    tip->m_accountID = data.accountID;
    tip->doShowText(data.title, data.text);
    s_shownTips.append(tip);
    stack();
}

NewMailTip* NewMailTip::takeFreeTip()
{
    // When both tips are visible, the reuse index hands out pool[0], then pool[1], then wraps to
    // 0.
    for (NewMailTip* tip : qAsConst(s_tipPool)) {
        if (tip->isHidden())
            return tip;
    }
    if (s_nextTip >= s_tipPool.size())
        s_nextTip = 0;
    return s_tipPool.at(s_nextTip++);
}

// Drops from the stack the tip just taken, hidden tips and (accountID >= 0) the account's other tips.
void NewMailTip::prune(NewMailTip* taken, int accountID)
{
    QList<NewMailTip*> kept;
    for (NewMailTip* tip : qAsConst(s_shownTips)) {
        // The taken tip is hidden here; showTip shows it again once the caller has appended it at
        // the top of the stack.
        if (tip == taken || tip->isHidden() || (accountID >= 0 && tip->m_accountID == accountID))
            tip->hide();
        else
            kept.append(tip);
    }
    s_shownTips = kept;
}

void NewMailTip::stack()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QList<NewMailTip*> placed;
    for (NewMailTip* tip : qAsConst(s_shownTips)) {
        // A tip with a blank first line is never shown by showTip, so it gets no position.
        if (!tip->firstLine().trimmed().isEmpty())
            placed.append(tip);
    }
    const QVector<QPoint> positions = NoticeRules::tipPositions(available, placed.size());
    for (int i = 0; i < placed.size(); ++i)
        placed.at(i)->move(positions.at(i));
}

void NewMailTip::doShowMail(int mailID, int accountID)
{
    m_mailID = mailID;
    m_accountID = accountID;
    LOG_INFO(0, "mailID(%d), accountID(%d)", mailID, accountID);
    IMail* mail = Singleton<IMail>::instance();
    m_accountLabel->setText(elided(m_accountLabel, EMailShowName(mail->Sender(mailID))));
    m_textLabel->setText(elided(m_textLabel, mail->Subject(mailID)));
    showTip();
}

void NewMailTip::doShowNumber(int mailNumber, int accountID)
{
    m_mailID = -1;
    m_accountID = accountID;
    MailAccount account;
    AccountMgr::Instance()->Get(accountID, account);
    m_accountLabel->setText(elided(m_accountLabel, account.address));
    // The count is not elided. tr receives the number so that the translation can choose the
    // plural form.
    m_textLabel->setText(tr("You received") + QLatin1Char(' ') + QString::number(mailNumber) + QLatin1Char(' ') + tr("emails", nullptr, mailNumber));
    showTip();
}

void NewMailTip::doShowText(const QString& title, const QString& text)
{
    m_accountLabel->setText(elided(m_accountLabel, title));
    m_textLabel->setText(elided(m_textLabel, text));
    showTip();
}

void NewMailTip::showTip()
{
    // With a blank first line the tip stays hidden, but the watcher is armed all the same.
    if (!m_accountLabel->text().trimmed().isEmpty()) {
        closeButton->show();
        show();
    }
    watcher()->arm();
}

void NewMailTip::enterEvent(QEvent* event)
{
    // Hovering stops the countdown, and the close button shows only while the pointer is on the
    // tip.
    s_hideTimer->stop();
    closeButton->show();
    QWidget::enterEvent(event);
}

void NewMailTip::leaveEvent(QEvent* event)
{
    // Only a countdown that the user's input started resumes; tips nobody has noticed yet stay.
    if (!watcher()->isArmed())
        s_hideTimer->start();
    closeButton->hide();
    QWidget::leaveEvent(event);
}

void NewMailTip::mousePressEvent(QMouseEvent* event)
{
    // The offset keeps the grabbed point under the pointer while the tip is dragged.
    m_pressPos = event->globalPos();
    m_pressOffset = m_pressPos - pos();
    // A press inside the click area opens at once, on press rather than release; a press outside
    // it starts a drag.
    if (clickRect().contains(event->globalPos())) {
        const int mailId = m_mailID;
        const int accountId = m_accountID;
        close();
        // A tip without a mail, or any tip while the client is locked, goes to the inbox handler
        // with the tip's account id.
        if (mailId == -1 || SettingsReaders::clientLocked()) {
            if (g_openInbox)
                g_openInbox(accountId);
        } else if (g_openMail) {
            g_openMail(mailId);
        }
        // Cleared so that a following move does not drag the hidden tip.
        m_pressPos = QPoint();
    }
    event->accept();
}

void NewMailTip::mouseMoveEvent(QMouseEvent* event)
{
    // The tip is dragged only while the left button is held and a press outside the click area was
    // recorded.
    if ((event->buttons() & Qt::LeftButton) && !m_pressPos.isNull())
        move(event->globalPos() - m_pressOffset);
    setCursor(clickRect().contains(event->globalPos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void NewMailTip::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressPos = QPoint();
    m_pressOffset = QPoint();
    event->accept();
}

void NewMailTip::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The background and shadow are drawn over the base paint.
    StretchWidget::drawBackground(this);
    StretchWidget::drawShadow(this);
}
