/*
 * Builds and drives the title bar of a frameless window: the constructor creates the logo, two
 * titles, four exclusive page tabs and the window buttons, and applyFlags then shows only the
 * parts whose flag bits are set. The bar acts on the window it was given: the buttons minimise,
 * maximise or close it, and dragging the bar moves it. An event filter on that window keeps the
 * maximise button's look and the left title in step with the window's own state changes. The tabs
 * are widened on show and on style or font changes so that a bold label still fits.
 */
#include "TitleBar.h"
#include "GantryResources.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

TitleBar::TitleBar(QWidget* window, int flags, int margin)
    : QWidget(window)
    , m_window(window)
    , m_flags(flags)
{
    // Called before the logo pixmap below is loaded from its ":/" resource path.
    InitGantryResources();
    setObjectName(QStringLiteral("TitleBar"));
    // Together with paintEvent's PE_Widget call, this lets a style sheet background and border
    // show on this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(32);

    m_logoLabel = new QLabel(this);
    m_logoLabel->setObjectName(QStringLiteral("m_logoLabel"));
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/image/logo.png")));
    m_leftTitle = new QLabel(this);
    m_leftTitle->setObjectName(QStringLiteral("m_leftTitle"));
    m_middleTitle = new QLabel(this);
    m_middleTitle->setObjectName(QStringLiteral("m_middleTitle"));
    m_middleTitle->setAlignment(Qt::AlignCenter);
    m_middleTitle->setTextFormat(Qt::PlainText);   // notices may quote a server's answer: never markup

    m_tabs = new QWidget(this);
    m_tabs->setObjectName(QStringLiteral("m_tabWidget"));
    auto* tabLayout = new QHBoxLayout(m_tabs);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    // The index in this table is the button id in m_tabGroup and selects the signal in the
    // idClicked switch. It must also match the order of tabBits in applyFlags.
    const struct { const char* name; const char* text; } tabs[] = {
        {"m_startTab", QT_TR_NOOP("Start")},
        {"m_folderTab", QT_TR_NOOP("Folder")},
        {"m_viewTab", QT_TR_NOOP("View")},
        {"m_settingTab", QT_TR_NOOP("Setting")},
    };
    for (int i = 0; i < 4; ++i) {
        auto* tab = new QPushButton(tr(tabs[i].text), m_tabs);
        tab->setObjectName(QString::fromLatin1(tabs[i].name));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        tabLayout->addWidget(tab);
        m_tabGroup->addButton(tab, i);
    }
    m_tabGroup->button(0)->setChecked(true);
    // Ids 0 to 2 map to their own signals, and every other id (here only 3) falls to
    // sigSettingClicked.
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) {
        switch (id) {
        case 0: emit sigStartClicked(); break;
        case 1: emit sigFolderClicked(); break;
        case 2: emit sigViewClicked(); break;
        default: emit sigSettingClicked(); break;
        }
    });

    m_minButton = makeButton("m_minButton", tr("Minimize"));
    m_maxButton = makeButton("m_maxButton", tr("Maximize"));
    m_closeButton = makeButton("m_closeButton", tr("Close"));
    connect(m_minButton, &QPushButton::clicked, this, [this]() { m_window->showMinimized(); });
    // Uses the bar's own showNormal and showMaximized, not the window's, so the button's property
    // and tool tip are refreshed at once.
    connect(m_maxButton, &QPushButton::clicked, this, [this]() {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    });
    connect(m_closeButton, &QPushButton::clicked, m_window, &QWidget::close);

    auto* layout = new QHBoxLayout(this);
    // A negative margin counts as 0. The left side gets 6 extra pixels, so margin 4 gives 10 on
    // the left and 4 on the right.
    layout->setContentsMargins(qMax(0, margin) + 6, 0, qMax(0, margin), 0);
    layout->setSpacing(6);
    layout->addWidget(m_logoLabel);
    layout->addWidget(m_leftTitle);
    layout->addWidget(m_tabs);
    layout->addStretch(1);
    layout->addWidget(m_middleTitle);
    layout->addStretch(1);
    // Created hidden after the other buttons. It only becomes visible once setWindowMenu passes a
    // menu.
    m_menuButton = makeButton("m_menuButton", tr("Menu"));
    m_menuButton->setText(QStringLiteral("\u2630"));   // the "hamburger" sign
    m_menuButton->hide();
    layout->addWidget(m_menuButton);
    layout->addWidget(m_minButton);
    layout->addWidget(m_maxButton);
    layout->addWidget(m_closeButton);

    // Lets eventFilter see the window's state and title changes.
    if (m_window)
        m_window->installEventFilter(this);
    // Run last so the first visibility of every part already follows the flags.
    applyFlags();
}

QPushButton* TitleBar::makeButton(const char* name, const QString& tip)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    return button;
}

void TitleBar::setWindowMenu(QMenu* menu)
{
    // A null menu removes the button's menu and hides the button.
    m_menuButton->setMenu(menu);
    m_menuButton->setVisible(menu != nullptr);
}

void TitleBar::setTitleBarFlag(int flags)
{
    m_flags = flags;
    applyFlags();
}

void TitleBar::applyFlags()
{
    m_logoLabel->setVisible(m_flags & TitleBarLogo);
    m_leftTitle->setVisible(m_flags & TitleBarLeftTitle);
    m_middleTitle->setVisible(m_flags & TitleBarMiddleTitle);
    // Either minimise bit shows the same button.
    m_minButton->setVisible(m_flags & (TitleBarMinimize | TitleBarMainMinimize));
    m_maxButton->setVisible(m_flags & TitleBarMaximize);
    m_closeButton->setVisible(m_flags & TitleBarClose);
    // The same order as the tab table in the constructor, so button i is governed by tabBits[i].
    const int tabBits[] = {TitleBarStartTab, TitleBarFolderTab, TitleBarViewTab, TitleBarSettingTab};
    bool anyTab = false;
    for (int i = 0; i < 4; ++i) {
        m_tabGroup->button(i)->setVisible(m_flags & tabBits[i]);
        anyTab = anyTab || (m_flags & tabBits[i]);
    }
    // With no tab bit set, the whole tab container is hidden, so it takes no room between the left
    // title and the stretch.
    m_tabs->setVisible(anyTab);
    updateMaximizeButton();
}

void TitleBar::setLeftTitle(const QString& text) { m_leftTitle->setText(text); }
QString TitleBar::leftTitle() const { return m_leftTitle->text(); }
void TitleBar::setMiddleTitle(const QString& text) { m_middleTitle->setText(text); }
QString TitleBar::middleTitle() const { return m_middleTitle->text(); }
void TitleBar::setPopuParam(bool popup) { m_popup = popup; }
QAbstractButton* TitleBar::closeButton() const { return m_closeButton; }

void TitleBar::showMaximized()
{
    if (m_window)
        m_window->showMaximized();
    updateMaximizeButton();
}

void TitleBar::showNormal()
{
    if (m_window)
        m_window->showNormal();
    updateMaximizeButton();
}

bool TitleBar::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

void TitleBar::updateMaximizeButton()
{
    const bool maximized = isMaximized();
    // A dynamic property that style sheets can select on. Changing a property does not restyle a
    // widget by itself, so the unpolish and polish below make the style sheet read it again.
    m_maxButton->setProperty("maximized", maximized);
    m_maxButton->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
    m_maxButton->style()->unpolish(m_maxButton);
    m_maxButton->style()->polish(m_maxButton);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        updateMaximizeButton();
    // The window title is copied only while the left title is empty. After the first copy, or
    // after setLeftTitle with non-empty text, later window title changes no longer reach the bar.
    if (watched == m_window && event->type() == QEvent::WindowTitleChange && m_leftTitle->text().isEmpty())
        m_leftTitle->setText(m_window->windowTitle());
    // Does not consume the event, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // A drag starts only with the left button, the move flag set, popup mode off, and a window
    // that is not maximised.
    if (event->button() == Qt::LeftButton && (m_flags & TitleBarMove) && !m_popup && m_window && !isMaximized()) {
        m_dragging = true;
        // The offset of the press point from the window frame's top-left. A press at (500,300) on
        // a frame at (400,280) gives (100,20), and moving to (600,350) puts the window at
        // (500,330).
        m_dragOffset = event->globalPos() - m_window->frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // Checks that the left button is still held, so a move after a release that this bar never saw
    // does not keep dragging.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        m_window->move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button release ends the drag.
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click toggles maximising only when the bar may both maximise and move, and only
    // outside popup mode.
    if (event->button() == Qt::LeftButton && (m_flags & TitleBarMaximize) && (m_flags & TitleBarMove) && !m_popup) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TitleBar::fitTabsToBoldLabels()
{
    for (QAbstractButton* tab : m_tabGroup->buttons()) {
        tab->setMinimumWidth(0);
        // Makes sure the style sheet font is applied before the width is measured.
        tab->ensurePolished();
        QFont bold = tab->font();
        bold.setBold(true);
        // The style sheet draws the checked tab's label bold, while the size hint measures it as it is.
        const int extra = QFontMetrics(bold).horizontalAdvance(tab->text())
                          - tab->fontMetrics().horizontalAdvance(tab->text());
        // The extra width is at least 0. A label 30 px wide that becomes 33 px in bold, with a
        // size hint of 60, gets a minimum width of 63.
        tab->setMinimumWidth(tab->sizeHint().width() + qMax(0, extra));
    }
}

void TitleBar::showEvent(QShowEvent* event)
{
    // By now the window's style sheets have given the tabs their font.
    fitTabsToBoldLabels();
    QWidget::showEvent(event);
}

void TitleBar::changeEvent(QEvent* event)
{
    // A new style sheet or font changes both label widths, so the minimums are measured again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fitTabsToBoldLabels();
    QWidget::changeEvent(event);
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
