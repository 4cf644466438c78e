/*
 * Builds the mail-list pane: a title, a search box with an advanced-search panel and its condition
 * popup, a compact sort bar, the list view, and buttons to search all mail or fetch older mail.
 * Engine bus events reach a static callback that queues onNotify onto the widget, which refreshes
 * the title and the sync-old bar from engine state. setOrientation, which runs again on each
 * resize, switches the top row between a stacked and a side-by-side layout. That choice decides
 * the panel's height and where the condition popup appears. Viewing a contact's mails fills in the
 * account and runs a keyed search through the search box.
 */
#include "MailList.h"
#include "folders/FolderNames.h"

#include "MailListHeaderAbv.h"
#include "MailListModel.h"
#include "MailListPaneLogic.h"
#include "MailListView.h"
#include "MailSearchEdit.h"
#include "SearchconditionWget.h"
#include "SeniorSearchWget.h"
#include "gantry/Action.h"
#include "gantry/OpeningFocus.h"
#include "gantry/PageNavigation.h"
#include "gantry/TreeView.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/BusPayload.h"
#include "marrow/EngineEvents.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "marrow/IMailReceiver.h"
#include "tessel/Notify.h"
#include "tessel/Singleton.h"
#include "tessel/TextUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

static IMailList* engineList()
{
    return Singleton<IMailList>::instance();
}

MailList::MailList(QWidget* parent)
    : QssWidget(parent)
    , m_title(new QLabel(this))
    , m_spacer(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed))
    , m_searchEdit(new MailSearchEdit(this))
    , m_view(new MailListView(this))
    , m_searchAllButton(new QPushButton(tr("Try to search for all messages"), this))
    , m_syncOldButton(new QPushButton(tr("Mails are not syncOld"), this))
    , m_moreButton(new QPushButton(tr(">>more"), m_syncOldButton))
    , m_toggle(new QCheckBox(this))
    , m_panel(new SeniorSearchWget(this))
    , m_popup(nullptr)
    , m_sortBar(new MailListHeaderAbv(this))
{
    // The pane takes no key itself (its list and fields do): no stop of Tab, which would show nothing.
    setFocusPolicy(Qt::NoFocus);
    m_title->setObjectName(QStringLiteral("m_titleLabel"));
    // The title holds a folder's or a sender's name: text, never markup.
    m_title->setTextFormat(Qt::PlainText);
    m_searchEdit->setObjectName(QStringLiteral("m_searchEdit"));
    m_searchEdit->setFocusPolicy(Qt::ClickFocus);
    m_searchAllButton->setObjectName(QStringLiteral("m_searchAllButton"));
    m_syncOldButton->setObjectName(QStringLiteral("m_syncOldMailButton"));
    m_moreButton->setObjectName(QStringLiteral("m_syncOldMailDropDownButton"));
    for (QPushButton* b : {m_searchAllButton, m_syncOldButton, m_moreButton})
        b->setCursor(Qt::PointingHandCursor);
    m_toggle->setCheckable(true);
    m_toggle->setText(tr("Advanced"));
    m_toggle->setToolTip(tr("Show the advanced search"));
    m_panel->setObjectName(QStringLiteral("m_pSearchWget"));
    m_panel->setFixedHeight(50);
    m_panel->hide();
    m_sortBar->setObjectName(QStringLiteral("MailListHeaderAbv"));
    m_panel->setVertical(false);

    // The widget itself is the callback context; the destructor removes it with DeleteNotify.
    AddNotify(NOTIFY_MAIL_LIST, &MailList::notifyCallback, this);
    // A renamed folder: the title and the search box name the folder by its new name.
    AddNotify(NOTIFY_FOLDER, &MailList::notifyCallback, this);
    connect(m_searchEdit, &MailSearchEdit::sigSyncData, this, &MailList::slotSyncData);
    connect(m_searchEdit, &QLineEdit::textChanged, m_searchAllButton, &QWidget::hide);
    connect(m_panel, &SeniorSearchWget::sig_textChange, m_searchEdit, &MailSearchEdit::slot_update);
    connect(m_panel, &SeniorSearchWget::sig_startSearch, m_searchEdit, &MailSearchEdit::slot_search);
    connect(m_panel, &SeniorSearchWget::sig_search, this, &MailList::placeConditionPopup);
    // Queued, so the title and bars update after the model has finished changing its keys.
    connect(MailListModel::instance(), &MailListModel::sigKeysChanged, this, &MailList::onKeysChanged,
            Qt::QueuedConnection);
    connect(m_searchAllButton, &QPushButton::clicked, this, [this]() {
        MailListModel::instance()->searchAll();
        m_searchAllButton->hide();
    });
    connect(m_syncOldButton, &QPushButton::clicked, this, [this]() {
        // The number of mails fetched per click comes from the count still not synced in the
        // current folder.
        const int n = Singleton<IMailReceiver>::instance()->unSyncOldNumber(engineList()->currentMailFolder());
        syncOld(MailListPane::syncOldClickCount(n));
    });
    connect(m_moreButton, &QPushButton::clicked, this, &MailList::showSyncOldMenu);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MailList::updateSyncOldBar);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MailList::updateSyncOldBar);
    connect(m_toggle, &QCheckBox::clicked, this, &MailList::onAdvancedToggleClicked);
    // The action carries a mail id in its data; non-numeric or non-positive ids are ignored.
    QAction* contactAction = Action(ACTION_VIEW_CONTACT_MAILS, QStringLiteral("     ") + tr("view contact email"));
    connect(contactAction, &QAction::triggered, this, [this, contactAction]() {
        bool ok = false;
        const int id = contactAction->data().toInt(&ok);
        if (!ok || id <= 0)
            return;
        IMail* mail = Singleton<IMail>::instance();
        viewContactMails(mail->toAccountID(id), mail->Sender(id));
    });

    loadStyleSheet(ReadAllText(QStringLiteral(":/rs/maillist.qss")));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addItem(m_spacer);
    searchRow->addWidget(m_searchEdit);
    searchRow->addWidget(m_toggle);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pTopWget"));
    m_topLayout = new QHBoxLayout(top);
    m_topLayout->setSpacing(0);
    m_topLayout->setContentsMargins(8, 8, 8, 8);
    m_topLayout->addWidget(m_title);
    m_topLayout->addSpacing(5);
    m_topLayout->addLayout(searchRow);
    layout->addWidget(top);
    layout->addWidget(m_panel);
    layout->addWidget(m_sortBar);
    layout->addWidget(m_view);
    layout->addWidget(m_searchAllButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_syncOldButton, 0, Qt::AlignHCenter);
    m_searchAllButton->hide();
    m_syncOldButton->hide();
    m_sortBar->hide();

    // The popup is a child of the pane but is placed in global coordinates by placeConditionPopup
    // and slotRowCountChanged.
    m_popup = new SearchconditionWget(this);
    m_popup->hide();
    connect(m_popup, &SearchconditionWget::sig_update, this, &MailList::slot_update);
    connect(m_popup, &SearchconditionWget::sig_focusOut, this, &MailList::slot_focusOut);
    connect(m_searchEdit, &MailSearchEdit::sig_clear, this, &MailList::slot_clear);
    connect(m_panel, &SeniorSearchWget::sigRowCountChanged, this, &MailList::slotRowCountChanged, Qt::QueuedConnection);

    // Fills the title and bars once at start. The callback queues onNotify, so the title appears
    // on the next pass of the event loop.
    notifyCallback(EV_MAIL_LIST_CHANGED, nullptr, this);
    updateSyncOldBar();
}

MailList::~MailList()
{
    // The bus must not call a pane that is gone (tests and a second main window create and drop panes).
    DeleteNotify(&MailList::notifyCallback, this);
}

// invokeMethod by name needs onNotify to stay invokable through the meta-object. Only
// EV_FOLDER_READY carries a payload read here, copied into an int so the queued call holds no
// pointer; other events pass -1.
void MailList::notifyCallback(int event, void* data, void* context)
{
    if (!context)
        return;
    const int* ready = event == EV_FOLDER_READY ? busPayload<EV_FOLDER_READY>(data) : nullptr;
    const int folder = ready ? *ready : -1;
    QMetaObject::invokeMethod(static_cast<QObject*>(static_cast<MailList*>(context)), "onNotify",
                              Qt::QueuedConnection, Q_ARG(int, event), Q_ARG(int, folder));
}

void MailList::onNotify(int event, int mfID)
{
    if (event == EV_MAIL_LIST_CHANGED) {
        updateTitle();
        updateSyncOldBar();
    } else if (event == EV_FOLDER_READY) {
        emit sigFolderReady(mfID);
        updateSyncOldBar();
    } else if (event == EV_FOLDER_TREE_CHANGED) {
        updateTitle();
    }
}

void MailList::updateTitle()
{
    IMailList* list = engineList();
    const int folder = list->currentMailFolder();
    IMailFolder* folders = IMailFolder::Instance();
    const QString name = FolderNames::shown(folder);
    const int type = folders ? folders->GetType(folder) : -1;
    // The search box names the folder it searches.
    if (!name.isEmpty())
        m_searchEdit->setPlaceholderText(tr("Search %1").arg(name));
    // The title text is built by MailListPane from the folder name, the total mail count, the
    // folder type, whether a search is active and the contact shown.
    m_title->setText(MailListPane::titleText(name, list->totalMailNumber(-1), type,
                                             MailListModel::instance()->keysEmpty(), m_contactName,
                                             list->isInContactEMail()));
}

QString MailList::titleText() const
{
    return m_title->text();
}

// Non-empty keys mean a search is running, so the sync-old bar goes; once the keys are empty the
// search-all button goes and the bar is recomputed.
void MailList::onKeysChanged()
{
    if (MailListModel::instance()->keysEmpty()) {
        m_searchAllButton->hide();
        updateSyncOldBar();
    } else {
        m_syncOldButton->hide();
    }
}

void MailList::updateSyncOldBar()
{
    IMailList* list = engineList();
    const QScrollBar* bar = m_view->verticalScrollBar();
    // Also true when the list does not scroll, since value and maximum are then both 0.
    const bool atEnd = bar->value() >= bar->maximum();
    const bool keysEmpty = MailListModel::instance()->keysEmpty();
    const bool atAccount = list->isCurrentAtAccount();
    // Ask the engine only when the other conditions already hold.
    int n = 0;
    if (keysEmpty && !atAccount && atEnd)
        n = Singleton<IMailReceiver>::instance()->unSyncOldNumber(list->currentMailFolder());
    const MailListPane::SyncOldBar state = MailListPane::syncOldBar(keysEmpty, atAccount, atEnd, n);
    m_syncOldButton->setVisible(state.visible);
    if (!state.visible)
        return;
    m_syncOldButton->setText(state.text);
    if (state.moreVisible) {
        // The more button is a child of the sync-old button, so it is placed at that button's
        // right edge in the button's own coordinates.
        m_moreButton->move(m_syncOldButton->width() - m_moreButton->width(), 0);
        m_moreButton->show();
    } else {
        m_moreButton->hide();
    }
}

void MailList::syncOld(int count)
{
    Singleton<IMailReceiver>::instance()->syncOld(engineList()->currentMailFolder(), count, false);
}

void MailList::showSyncOldMenu()
{
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu {min-width:120px;max-width:120px}"));
    const int n = Singleton<IMailReceiver>::instance()->unSyncOldNumber(engineList()->currentMailFolder());
    // Negative counts in the list stand for fetching everything and are shown as "all".
    const QList<int> counts = MailListPane::syncOldMenuCounts(n);
    for (int count : counts) {
        QAction* a = menu.addAction(count < 0 ? tr("all") : tr("collect %1").arg(count));
        connect(a, &QAction::triggered, this, [this, count]() { syncOld(count); });
    }
    // The menu opens above the button, raised 26 pixels for each entry.
    menu.exec(m_moreButton->mapToGlobal(QPoint(0, -26 * counts.size())));
}

// 1 stacks the title above the search row, and 2 puts them side by side. Other values keep the
// previous mode but still rerun the height and compact-layout steps below.
void MailList::setOrientation(int o)
{
    m_orientation = o;
    if (o == 1) {
        m_stacked = true;
        m_topLayout->setDirection(QBoxLayout::TopToBottom);
        m_spacer->changeSize(1, 1, QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else if (o == 2) {
        m_stacked = false;
        m_topLayout->setDirection(QBoxLayout::LeftToRight);
        m_spacer->changeSize(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_topLayout->invalidate();
    m_panel->setVertical(m_stacked);
    if (m_stacked)
        slotRowCountChanged();
    else
        m_panel->setFixedHeight(AdvancedSearch::sidePanelHeight(m_popup->checkedTypes().size()));
    // Whether the sort bar replaces the header depends on orientation and current width, which is
    // why resizeEvent calls this.
    const bool compact = MailListPane::useCompactLayout(o, width());
    m_sortBar->setVisible(compact);
    m_view->header()->setVisible(!compact);
    // The layout mode is only set when it differs, avoiding a relayout of the view on every
    // resize.
    if (m_view->layoutMode() != (compact ? 1 : 0))
        m_view->setLayoutMode(compact ? 1 : 0);
}

void MailList::resizeEvent(QResizeEvent* event)
{
    QssWidget::resizeEvent(event);
    setOrientation(m_orientation);
}

void MailList::initAfterShown(TreeView* folderTree)
{
    if (!folderTree)
        return;
    connect(folderTree, &TreeView::sigSelectionChanged, this, &MailList::onFolderSelectionChanged);
    m_view->connectFolderTree(folderTree);
}

// Forgets the contact shown and empties the search box. An already empty one-shot box gets an
// empty key list search instead.
void MailList::resetSearch()
{
    m_contactName.clear();
    if (!m_searchEdit->text().isEmpty())
        m_searchEdit->clear();
    else if (m_searchEdit->isOneShot())
        m_searchEdit->slot_search(KeyList());
}

void MailList::onFolderSelectionChanged()
{
    resetSearch();
    IMailFolder* folders = IMailFolder::Instance();
    // A folder of type MF_GROUP shows no search box, toggle or advanced panel.
    const bool group = folders && folders->GetType(engineList()->currentMailFolder()) == MF_GROUP;
    m_searchEdit->setVisible(!group);
    m_toggle->setVisible(!group);
    m_panel->setVisible(!group && m_toggle->isChecked());
}

void MailList::onAdvancedToggleClicked()
{
    IMailFolder* folders = IMailFolder::Instance();
    // The popup is told whether the current folder lies outside the usual folders before the panel
    // opens.
    m_popup->setOutsideUsualFolder(folders && !folders->isInUsualFolder(engineList()->currentMailFolder()));
    m_panel->setVisible(m_toggle->isChecked());
    if (!m_toggle->isChecked()) {
        m_popup->hide();
        m_panel->setChecked(false);
        return;
    }
    // The person opened the panel to type a condition: the keys go to its first field, not to the
    // toggle they clicked (where a Space would close the panel again).
    for (int type : m_panel->shownTypes()) {
        if (QWidget* field = OpeningFocus::firstField(m_panel->fieldWidget(type))) {
            field->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void MailList::placeConditionPopup()
{
    int x, y;
    // Stacked: the popup sits 170 px in from the panel's right edge, below its condition box. Side
    // by side: it sits 170 px in from the window's right edge and 200 px below its top. Either way
    // it is 140×178.
    if (m_stacked) {
        x = m_panel->mapToGlobal(QPoint(0, 0)).x() + m_panel->width() - 170;
        y = m_panel->conditionBoxY() + 33;
    } else {
        const QWidget* top = window();
        x = top->x() + top->width() - 170;
        y = top->y() + 200;
    }
    m_popup->setGeometry(x, y, 140, 178);
    if (m_panel->isChecked()) {
        m_popup->show();
        m_popup->setFocus();
    } else {
        m_popup->hide();
    }
}

// Adds or removes the condition field, then resizes the panel: by its row count when stacked, or
// by the number of checked types when side by side.
void MailList::slot_update(int iType, bool bCheck)
{
    m_panel->addOrRemoveItem(iType, bCheck);
    if (m_stacked)
        slotRowCountChanged();
    else
        m_panel->setFixedHeight(AdvancedSearch::sidePanelHeight(m_popup->checkedTypes().size()));
}

// Only the stacked layout follows the row count; the popup moves with the panel's new height.
void MailList::slotRowCountChanged()
{
    if (!m_stacked)
        return;
    m_panel->setFixedHeight(AdvancedSearch::stackedPanelHeight(m_panel->rowCount()));
    m_popup->setGeometry(m_panel->mapToGlobal(QPoint(0, 0)).x() + m_panel->width() - 170,
                         m_panel->conditionBoxY() + 33, 140, 178);
}

void MailList::slot_focusOut()
{
    m_panel->setChecked(false);
    m_popup->hide();
}

void MailList::slot_clear()
{
    m_contactName.clear();
    m_panel->clearTexts();
}

// Mirrors search keys typed elsewhere: the popup checks the matching types and the panel shows
// their texts.
void MailList::slotSyncData(QMap<int, QString> map)
{
    m_popup->syncChecks(map.keys());
    m_panel->setTexts(map);
}

void MailList::viewContactFromAddressBook(const QString& address)
{
    // With nothing selected there is no mail to ask: -1 lets viewContactMails fall back to the
    // current folder's account instead of asking the engine about mail id 0.
    const QSet<int> selected = m_view->selectedMailIDs();
    int accountId = -1;
    if (!selected.isEmpty())
        accountId = Singleton<IMail>::instance()->toAccountID(*selected.begin());
    viewContactMails(accountId, address);
}

// The account falls back from the given id, to the current folder's account, to the first account
// in sequence order. With no account or an empty address nothing happens.
void MailList::viewContactMails(int accountId, const QString& address)
{
    AccountMgr* accounts = AccountMgr::Instance();
    if (!accounts)
        return;
    if (accountId == -1) {
        accountId = accounts->toAccountID(engineList()->currentMailFolder());
        if (accountId == -1) {
            std::vector<int> ids;
            accounts->GetAllAccountIDBySeq(ids);
            if (!ids.empty())
                accountId = ids.front();
        }
    }
    if (accountId == -1 || address.isEmpty())
        return;
    // Set before the search so the title, which is built from m_contactName, names the contact.
    m_contactName = EMailShowName(address);
    const QString bare = EMailAddress(address);
    MailAccount account;
    accounts->Get(accountId, account);
    KeyList keys;
    // The search keys are the account id, the account's address and the contact's bare address.
    keys << qMakePair(QString::number(accountId), SEARCH_ACCOUNT_ID) << qMakePair(account.address, SEARCH_ACCOUNT)
         << qMakePair(bare, SEARCH_CONTACT);
    m_searchEdit->slot_search(keys);
    if (QWidget* top = window())
        top->activateWindow();
    // Brings the window forward and switches to the mail page so the results are visible.
    PageNavigation::gotoMailPage();
}
