/*
 * A 30-pixel strip that lays out a logo, a title, and minimise and close buttons in one horizontal
 * row, and moves the window it was given while the left button drags it. A press stores the offset
 * between the cursor and that window's frame corner, each move puts the frame at the cursor minus
 * that offset, and any release ends the drag. The buttons act on the window only when one was
 * given; close emits sigClose before closing it.
 */
#include "UdishTitleBar.h"
#include "GantryResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

UdishTitleBar::UdishTitleBar(QWidget* window, const QString& title, bool compact)
    : QWidget(window)
    , m_window(window)
{
    // Called before the logo below is loaded from a ":/" resource path.
    InitGantryResources();
    // The object names let style sheets address each part; paintEvent draws the sheet's
    // background.
    setObjectName(QStringLiteral("UdishTitleBar"));
    setFixedHeight(30);
    m_logoLabel = new QLabel(this);
    m_logoLabel->setObjectName(QStringLiteral("m_logoLabel"));
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/image/logo.png")));
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    m_minButton = new QPushButton(this);
    m_minButton->setObjectName(QStringLiteral("m_minButton"));
    m_minButton->setFixedSize(24, 24);
    // Clicking a title button leaves the keyboard focus where it was.
    m_minButton->setFocusPolicy(Qt::NoFocus);
    m_minButton->setToolTip(tr("Minimize"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("m_closeButton"));
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setToolTip(tr("Close"));
    // Hidden labels stay in the layout but take no space, so compact leaves only the stretch and
    // the buttons.
    m_logoLabel->setVisible(!compact);
    m_titleLabel->setVisible(!compact);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(m_logoLabel);
    layout->addWidget(m_titleLabel);
    layout->addStretch(1);
    layout->addWidget(m_minButton);
    layout->addWidget(m_closeButton);

    connect(m_minButton, &QPushButton::clicked, this, [this]() {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_closeButton, &QPushButton::clicked, this, [this]() {
        // Listeners hear sigClose while the window is still open.
        emit sigClose();
        if (m_window)
            m_window->close();
    });
}

void UdishTitleBar::setTitle(const QString& title) { m_titleLabel->setText(title); }
QString UdishTitleBar::title() const { return m_titleLabel->text(); }

void UdishTitleBar::setBtnEnable(bool minimize, bool close)
{
    m_minButton->setVisible(minimize);
    m_closeButton->setVisible(close);
}

void UdishTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_window) {
        m_dragging = true;
        // The offset is taken against frameGeometry because move() places the frame: with the
        // cursor at (500,300) and the frame at (400,280), the offset is (100,20), and a later
        // cursor at (600,350) moves the frame to (500,330).
        m_dragOffset = event->globalPos() - m_window->frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void UdishTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // The drag follows only while the left button is still held.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        m_window->move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void UdishTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void UdishTitleBar::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass does not paint a style sheet's background by itself; drawing
    // PE_Widget with the widget's own option lets the sheet apply.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
