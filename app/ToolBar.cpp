#include "ToolBar.h"
#include "AttachmentManagerLauncher.h"

#include "SkyletButton.h"

#include "gantry/Action.h"
#include "marrow/CConfigMgr.h"
#include "marrow/IMailReceiver.h"
#include "marrow/SettingsReaders.h"
#include "SettingsEntry.h"
#include "tessel/Singleton.h"
#include "writer/MailWriterWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVariant>

namespace {
}

ToolBar::ToolBar(QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    QFile sheet(QStringLiteral(":/rs/toolbar.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // The mode flags start off; the folder tree turns them on in archive and deleted folders.
    Action(ACTION_IN_ARCHIVE_FOLDER)->setEnabled(false);
    Action(ACTION_DELETE_IS_COMPLETE)->setEnabled(false);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("toolbarMailPage"));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);

    QPushButton* receive = addButton(page, "m_receiveMailButton", tr("Receive Mail"));
    connect(receive, &QPushButton::clicked, this, &ToolBar::slotReceiveMail);
    QPushButton* write = addButton(page, "m_writeMailButton", tr("Write Mail"));
    connect(write, &QPushButton::clicked, this, &ToolBar::slotWriteButtonClicked);
    connect(write, &QPushButton::clicked, this, &ToolBar::sigWriteMail);
    layout->addSpacing(12);
    addActionButton(page, "m_deleteButton", tr("Delete"), Action(ACTION_DELETE));
    addActionButton(page, "m_spamButton", tr("Spam"), Action(ACTION_SPAM));
    addActionButton(page, "m_readButton", tr("Mark Read"), Action(ACTION_MARK_READ));
    addActionButton(page, "m_starButton", tr("Star"), Action(ACTION_MARK_STAR));
    addActionButton(page, "m_moveButton", tr("Move"), Action(ACTION_MOVE_TO_FOLDER));
    addActionButton(page, "m_newWindowButton", tr("Open"), Action(ACTION_OPEN_NEW_WINDOW));
    AttachmentManagerLauncher::addButton(page);
    layout->addStretch();
    layout->addWidget(new SkyletButton);
    addViewButton(page);
    SettingsEntry::addToolBarButton(page);
    addWidget(page);
}

ToolBar::~ToolBar() = default;

QPushButton* ToolBar::addButton(QWidget* page, const char* name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    page->layout()->addWidget(button);
    return button;
}

QPushButton* ToolBar::addActionButton(QWidget* page, const char* name, const QString& text, QAction* action)
{
    QPushButton* button = addButton(page, name, text);
    connect(button, &QPushButton::clicked, action, [action] {
        // The read and star buttons let the mail list decide from the selection.
        if (action == Action(ACTION_MARK_READ) || action == Action(ACTION_MARK_STAR))
            action->setData(QVariant());
        action->trigger();
    });
    auto mirror = [button, action, text] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        const QString actionText = action->text().trimmed();
        button->setText(actionText.isEmpty() ? text : actionText);
    };
    connect(action, &QAction::changed, button, mirror);
    mirror();
    return button;
}

QPushButton* ToolBar::addViewButton(QWidget* page)
{
    // The reading layout: the data of actions 24 and 26, to which the main window reacts.
    QPushButton* view = addButton(page, "m_viewButton", tr("View"));
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("viewMenu"));
    QAction* pane = menu->addAction(tr("Reading Pane"));
    pane->setObjectName(QStringLiteral("viewReadingPane"));
    pane->setCheckable(true);
    menu->addSeparator();
    auto* placement = new QActionGroup(menu);
    QAction* beside = menu->addAction(tr("List Beside the Reader"));
    beside->setObjectName(QStringLiteral("viewListBeside"));
    QAction* above = menu->addAction(tr("List Above the Reader"));
    above->setObjectName(QStringLiteral("viewListAbove"));
    for (QAction* a : {beside, above}) {
        a->setCheckable(true);
        placement->addAction(a);
    }
    connect(menu, &QMenu::aboutToShow, menu, [pane, beside, above] {
        const QVariant shown = Action(ACTION_PREVIEW_PANE)->data();
        pane->setChecked(!shown.isValid() || shown.toBool());
        const bool listAbove = Action(ACTION_READER_LAYOUT)->data().toBool();
        above->setChecked(listAbove);
        beside->setChecked(!listAbove);
        beside->setEnabled(pane->isChecked());
        above->setEnabled(pane->isChecked());
    });
    connect(pane, &QAction::triggered, this, [](bool checked) { Action(ACTION_PREVIEW_PANE)->setData(checked); });
    connect(beside, &QAction::triggered, this, [] { Action(ACTION_READER_LAYOUT)->setData(false); });
    connect(above, &QAction::triggered, this, [] { Action(ACTION_READER_LAYOUT)->setData(true); });
    view->setMenu(menu);
    return view;
}

QPushButton* ToolBar::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void ToolBar::initAfterShown()
{
    // Reading pane shown unless turned off; list beside the reader unless stored as above it.
    Action(ACTION_PREVIEW_PANE)->setData(SettingsReaders::previewShown());
    Action(ACTION_READER_LAYOUT)->setData(SettingsReaders::listAboveReader());
}

void ToolBar::setReady(bool ready)
{
    setEnabled(ready);
}

void ToolBar::slotReceiveMail()
{
    Singleton<IMailReceiver>::instance()->receiveMail();
}

void ToolBar::slotWriteButtonClicked()
{
    MailWriterWindow* writer = MailWriterWindow::newWin();
    writer->showWin();
    writer->activateWindow();
}
