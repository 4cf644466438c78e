/*
 * Builds the header strip that takes the place of a wizard Dialog's own title and bottom bars. The
 * strip holds three step labels and a close button that closes the page. A press on the strip
 * stores the global press point. Each later left-button move shifts the page by the mouse's travel
 * since then, but only when reachable says the new position keeps a probe point on some screen.
 */
#include "UdiskToolBar.h"

#include "gantry/Dialog.h"
#include "gantry/TitleBar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>
#include <QVector>

UdiskToolBar* UdiskToolBar::replaceBarsOf(Dialog* page)
{
    // The page's bars are hidden, not deleted. The strip gets a fixed 426×30 rectangle, 5 px from
    // the page's left edge and 10 px from its top.
    page->bottomWidget()->hide();
    page->getTitleBar()->setPopuParam(true);
    page->getTitleBar()->hide();
    auto* strip = new UdiskToolBar(page);
    // Given this object name so that style sheets which select by that name reach the strip.
    strip->setObjectName(QStringLiteral("m_pTitleBar"));
    strip->setGeometry(5, 10, 426, 30);
    return strip;
}

UdiskToolBar::UdiskToolBar(QWidget* page)
    : QssWidget(page)
    , m_page(page)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(15, 5, 5, 0);
    m_pLeftLabel = new QLabel(tr("select udisk"), this);
    m_pLeftLabel->setObjectName(QStringLiteral("m_pLeftLabel"));
    m_pMidLabel = new QLabel(tr("select account"), this);
    m_pMidLabel->setObjectName(QStringLiteral("m_pMidLabel"));
    m_pRightLabel = new QLabel(tr("install udisk"), this);
    m_pRightLabel->setObjectName(QStringLiteral("m_pRightLabel"));
    m_titleCloseBtn = new QPushButton(this);
    m_titleCloseBtn->setObjectName(QStringLiteral("m_titleCloseBtn"));
    m_titleCloseBtn->setFocusPolicy(Qt::NoFocus);
    m_titleCloseBtn->setCursor(Qt::PointingHandCursor);
    m_titleCloseBtn->setToolTip(tr("close"));
    layout->addWidget(m_pLeftLabel);
    layout->addSpacing(18);
    layout->addWidget(m_pMidLabel);
    layout->addSpacing(18);
    layout->addWidget(m_pRightLabel);
    layout->addStretch();
    layout->addWidget(m_titleCloseBtn);
    connect(m_titleCloseBtn, &QPushButton::clicked, this, &UdiskToolBar::slotCloseEvent);
}

UdiskToolBar::~UdiskToolBar() = default;

QLabel* UdiskToolBar::stepLabel(int index) const
{
    switch (index) {
    case 0: return m_pLeftLabel;
    case 1: return m_pMidLabel;
    case 2: return m_pRightLabel;
    default: return nullptr;
    }
}

void UdiskToolBar::slotCloseEvent()
{
    if (m_page)
        m_page->close();
}

void UdiskToolBar::mousePressEvent(QMouseEvent* event)
{
    // The global position is kept because the strip moves with the page; a local position would
    // shift under the cursor while dragging.
    m_pressPos = event->globalPos();
    event->accept();
}

bool UdiskToolBar::reachable(const QPoint& target, int stripWidth, int closeWidth, const QVector<QRect>& screens)
{
    // Two probe points sit 90 px below the target's top. The left one is one close-button width
    // plus 10 px in from the left edge; the right one is five close-button widths plus 10 px in
    // from the strip's right end. For example, target (100, 50) with strip 426 and close 30 gives
    // left (140, 140) and right (366, 140).
    const QPoint left(target.x() + closeWidth + 10, target.y() + 90);
    const QPoint right(target.x() + stripWidth - 10 - 5 * closeWidth, target.y() + 90);
    for (const QRect& screen : screens)
        if (screen.contains(left) || screen.contains(right))
            return true;
    return false;
}

void UdiskToolBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_page)
        return;
    // A drag on a maximized page first restores it, and that event moves nothing.
    if (m_page->isMaximized()) {
        m_page->showNormal();
        return;
    }
    const QPoint target = m_page->pos() + event->globalPos() - m_pressPos;
    QVector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    // A refused move leaves m_pressPos unchanged. The next offset is then measured from the last
    // accepted point, so the page catches up once the target is reachable again.
    if (!reachable(target, width(), m_titleCloseBtn->width(), screens))
        return;
    m_page->move(target);
    // Moving the press point after each accepted move makes the next offset incremental.
    m_pressPos = event->globalPos();
}
