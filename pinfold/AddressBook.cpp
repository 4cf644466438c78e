/*
 * Shows the engine's contacts and groups as one singleton page: a group list on the left, a table
 * of contacts filtered by the chosen group and the search text, and a detail pane for the
 * selection. reload rebuilds both lists from IContactInfo in two steps, fillGroups then
 * fillEntries. Across each rebuild the page keeps only m_groupId, m_searchText and the selected
 * contact ids. Edits made here go straight to the engine and are followed by reload; changes made
 * elsewhere arrive from the notify bus as a queued reload. Writing mail leaves the page as signals
 * that carry contact ids or recipient text.
 */
#include "AddressBook.h"

#include "AddressBookRules.h"
#include "ContactEditDialog.h"
#include "ContactListModel.h"

#include "gantry/UiHelpers.h"
#include "gantry/Messagebox.h"
#include "gantry/PageNavigation.h"
#include "gantry/SearchEdit.h"
#include "marrow/EngineEvents.h"
#include "marrow/IContactInfo.h"
#include "tessel/Log.h"
#include "tessel/Notify.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Every read and edit on this page goes through this store; the page reads it fresh on each
// rebuild instead of keeping its own copy.
IContactInfo* contacts()
{
    return IContactInfo::instance();
}

// The selectors match the object names set in the constructor, so renaming a widget's objectName
// drops its styling.
const char* const kSheet = R"(
#addressBookLeft { background: #f2f4f7; border-right: 1px solid #dcdfe4; }
#m_groupList { background: transparent; border: none; font-size: 13px; }
#m_groupList::item { height: 28px; padding-left: 14px; }
#m_groupList::item:selected { background: #d9e6f5; color: #1f5fa8; }
#addressBookTools { background: #f7f8fa; border-bottom: 1px solid #dcdfe4; }
#addressBookTools QPushButton { padding: 5px 12px; border: 1px solid transparent; border-radius: 3px; background: transparent; }
#addressBookTools QPushButton:hover { border-color: #c5cbd3; background: #ffffff; }
#addressBookTools QPushButton:disabled { color: #a0a6ad; }
#m_table { border: none; selection-background-color: #d9e6f5; selection-color: #1f2d3d; }
#addressBookDetail { background: #ffffff; border-left: 1px solid #e4e7eb; }
#m_detailName { font-size: 18px; color: #1f2d3d; }
#m_detailEmail { color: #3d6fb6; }
#m_detailGroups { color: #6b7480; }
)";

} // namespace

// Created on the first call with no parent and never deleted. The destructor therefore does not
// run in normal use, and the notify registration made in the constructor stays live for the whole
// run.
AddressBook* AddressBook::instance()
{
    static AddressBook* book = new AddressBook;
    return book;
}

// The widgets are created in the initialiser list and laid out in the body. m_model is parented to
// the page; the other widgets become children of the page when they are added to its layouts.
AddressBook::AddressBook()
    : QssWidget(nullptr)
    , m_pageNavigation(new PageNavigation)
    , m_groupList(new QListWidget)
    , m_searchEdit(new SearchEdit(tr("Search contacts")))
    , m_newContactBtn(MakeToolButton("m_newContactBtn", tr("New Contact")))
    , m_newGroupBtn(MakeToolButton("m_newGroupBtn", tr("New Group")))
    , m_writeBtn(MakeToolButton("m_writeBtn", tr("Write Mail")))
    , m_deleteBtn(MakeToolButton("m_deleteBtn", tr("Delete")))
    , m_splitter(new QSplitter(Qt::Horizontal))
    , m_table(new QTableView)
    , m_model(new ContactListModel(this))
    , m_detailName(new QLabel)
    , m_detailEmail(new QLabel)
    , m_detailGroups(new QLabel)
    , m_detailWriteBtn(MakeToolButton("m_detailWriteBtn", tr("Write Mail")))
    , m_detailViewBtn(MakeToolButton("m_detailViewBtn", tr("View Mails")))
{
    setObjectName(QStringLiteral("addressBookPage"));
    setStyleSheet(QString::fromLatin1(kSheet));

    auto* left = new QssWidget;
    left->setObjectName(QStringLiteral("addressBookLeft"));
    left->setFixedWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 8, 0, 0);
    leftLayout->setSpacing(0);
    m_groupList->setObjectName(QStringLiteral("m_groupList"));
    // A custom policy sends right-clicks to the lambda connected below instead of a built-in menu.
    m_groupList->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_groupList, 1);
    m_pageNavigation->setCurrentPage(PageNavigation::AddressBookPage);
    leftLayout->addWidget(m_pageNavigation);

    auto* tools = new QssWidget;
    tools->setObjectName(QStringLiteral("addressBookTools"));
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(10, 6, 10, 6);
    toolLayout->setSpacing(4);
    for (QPushButton* b : {m_newContactBtn, m_newGroupBtn, m_writeBtn, m_deleteBtn})
        toolLayout->addWidget(b);
    toolLayout->addStretch();
    m_searchEdit->setObjectName(QStringLiteral("m_searchEdit"));
    m_searchEdit->setFixedWidth(220);
    toolLayout->addWidget(m_searchEdit);

    m_table->setObjectName(QStringLiteral("m_table"));
    m_table->setModel(m_model);
    // Whole rows, several at a time, and no in-place editing; contacts change only through
    // ContactEditDialog.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->resizeSection(ContactListModel::ColName, 200);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* detail = new QssWidget;
    detail->setObjectName(QStringLiteral("addressBookDetail"));
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(20, 20, 20, 20);
    detailLayout->setSpacing(8);
    m_detailName->setObjectName(QStringLiteral("m_detailName"));
    m_detailEmail->setObjectName(QStringLiteral("m_detailEmail"));
    m_detailGroups->setObjectName(QStringLiteral("m_detailGroups"));
    // Plain text makes a name or address that contains markup characters show literally instead of
    // being rendered as rich text.
    for (QLabel* l : {m_detailName, m_detailEmail, m_detailGroups}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detailLayout->addWidget(l);
    }
    auto* detailButtons = new QHBoxLayout;
    detailButtons->addWidget(m_detailWriteBtn);
    detailButtons->addWidget(m_detailViewBtn);
    detailButtons->addStretch();
    detailLayout->addLayout(detailButtons);
    detailLayout->addStretch();

    m_splitter->setObjectName(QStringLiteral("addressBookSplitter"));
    // Neither pane can be dragged to zero size. The 3:2 stretch gives the table three fifths of
    // any extra space and the detail pane two fifths.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(detail);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(tools);
    rightLayout->addWidget(m_splitter, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    // Each group item stores its group id in Qt::UserRole, and the "All Contacts" item stores -1.
    // fillGroups and showGroup block this signal while they move the current item, so only the
    // user's own choice reaches showGroup here.
    connect(m_groupList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showGroup(item->data(Qt::UserRole).toInt());
    });
    connect(m_groupList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QListWidgetItem* item = m_groupList->itemAt(pos);
        // A right-click on "All Contacts" gives -1, and so does a click on empty space, where
        // itemAt returns null; in both cases no menu opens.
        const int groupId = item ? item->data(Qt::UserRole).toInt() : -1;
        if (groupId < 0)
            return;
        QMenu menu;
        // Emits the group's own id as a one-element list, the same signal used for chosen
        // contacts.
        menu.addAction(tr("Write to Group"), this, [this, groupId] { emit sigClickedSendMail({groupId}); });
        menu.addAction(tr("Rename Group"), this, [this, groupId] {
            bool ok = false;
            const QString name = QInputDialog::getText(nullptr, tr("Rename Group"), tr("Group name:"), QLineEdit::Normal,
                                                       contacts()->getContactName(groupId), &ok)
                                     .trimmed();
            QString error;
            // Cancel leaves ok false, and nothing is sent. A failed rename shows the engine's
            // message, or a fallback text when the engine gave none.
            if (ok && !contacts()->modifyContact(groupId, name, QString(), &error))
                Messagebox::warning(tr("Rename Group"), error.isEmpty() ? tr("The group could not be renamed.") : error);
        });
        menu.addAction(tr("Delete Group"), this, [this, groupId] {
            // The group is deleted through deleteContact on its id, and only after the user
            // answers Ok.
            if (Messagebox::question(tr("Delete Group"), tr("Delete the group \"%1\"? Its contacts stay in the book.")
                                                             .arg(contacts()->getContactName(groupId)),
                                     QMessageBox::Ok | QMessageBox::Cancel)
                == QMessageBox::Ok)
                contacts()->deleteContact(groupId);
        });
        menu.exec(m_groupList->viewport()->mapToGlobal(pos));
    });
    // Each change of the search text refilters the table through setSearchText.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &AddressBook::setSearchText);
    connect(m_newContactBtn, &QPushButton::clicked, this, &AddressBook::slotNewContact);
    connect(m_newGroupBtn, &QPushButton::clicked, this, &AddressBook::slotNewGroup);
    connect(m_writeBtn, &QPushButton::clicked, this, &AddressBook::slotWriteMail);
    connect(m_detailWriteBtn, &QPushButton::clicked, this, &AddressBook::slotWriteMail);
    connect(m_deleteBtn, &QPushButton::clicked, this, &AddressBook::slotDeleteSelected);
    // Acts only when exactly one row is selected and that contact has an address.
    connect(m_detailViewBtn, &QPushButton::clicked, this, [this] {
        const QList<int> ids = selectedIds();
        if (ids.size() == 1 && !contacts()->getContactEmail(ids.first()).isEmpty())
            emit sigClickedViewContact(contacts()->getContactEmail(ids.first()));
    });
    connect(m_table, &QAbstractItemView::activated, this, &AddressBook::onActivated);
    connect(m_table, &QWidget::customContextMenuRequested, this, &AddressBook::showContextMenu);
    // Every selection change refreshes the enabled state of the buttons and the detail pane.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AddressBook::updateDetails);

    // Paired with DeleteNotify in the destructor. this is the context that notifyCallback casts
    // back to the page.
    AddNotify(NOTIFY_CONTACT, &AddressBook::notifyCallback, this);
    reload();
}

AddressBook::~AddressBook()
{
    // Unregistering keeps the bus from calling back with a pointer to a destroyed page.
    DeleteNotify(&AddressBook::notifyCallback, this);
}

void AddressBook::notifyCallback(int event, void*, void* context)
{
    // Other events and a null context are ignored. The reload is invoked by name and queued, so it
    // runs later from the event loop instead of inside the bus call; reload must stay a slot for
    // that name lookup to succeed.
    if (event == EV_CONTACTS_CHANGED && context)
        QMetaObject::invokeMethod(static_cast<AddressBook*>(context), "reload", Qt::QueuedConnection);
}

void AddressBook::setViewOrientation(Qt::Orientation orientation)
{
    m_splitter->setOrientation(orientation);
}

Qt::Orientation AddressBook::viewOrientation() const
{
    return m_splitter->orientation();
}

void AddressBook::setCurrentMailID(int accountId)
{
    m_accountId = accountId;
    reload();
}

// accountId is not used; the contact is added the same way whichever account is current.
int AddressBook::newContact(const QString& entry, const int& accountId)
{
    Q_UNUSED(accountId);
    // "Name <address>" or a bare address.
    static const QRegularExpression form(QStringLiteral("^\\s*\"?([^\"<]*)\"?\\s*<([^>]+)>\\s*$"));
    QString name;
    QString address = entry.trimmed();
    // Example: "Ann <a@b>" matches, giving the name Ann and the address a@b. A bare "a@b" does not
    // match, so the name stays empty and the trimmed entry is the address.
    const QRegularExpressionMatch m = form.match(entry);
    if (m.hasMatch()) {
        name = m.captured(1).trimmed();
        address = m.captured(2).trimmed();
    }
    // An entry that the shared contact rules reject returns -1 without asking the engine.
    if (!AddressBookRules::contactProblem(name, address).isEmpty())
        return -1;
    // An address already in the book returns its existing id, so repeated calls never add
    // duplicates.
    const int known = contacts()->findByEmail(address);
    if (known >= 0)
        return known;
    QString error;
    const int id = contacts()->addContact(name, address, 1, &error);
    // On failure the engine's negative id is returned as it is, after the error is logged.
    if (id < 0)
        LOG_ERROR(0, "the address book did not take a contact: %s", error.toUtf8().constData());
    return id;
}

// Groups come first because fillGroups resets m_groupId to -1 when the chosen group is gone, and
// fillEntries reads m_groupId.
void AddressBook::reload()
{
    fillGroups();
    fillEntries();
}

void AddressBook::fillGroups()
{
    // The blocker keeps clear() and setCurrentItem from firing currentItemChanged, which would
    // call showGroup and refill the table in the middle of the rebuild.
    const QSignalBlocker block(m_groupList);
    m_groupList->clear();
    // The count covers every contact, whatever the search text.
    auto* all = new QListWidgetItem(tr("All Contacts (%1)").arg(contacts()->allContacts().size()));
    all->setData(Qt::UserRole, -1);
    m_groupList->addItem(all);
    QListWidgetItem* current = all;
    for (const ContactRecord& g : contacts()->allGroups()) {
        auto* item = new QListWidgetItem(tr("%1 (%2)").arg(g.name).arg(contacts()->getGroupMemberCount(g.id)));
        item->setData(Qt::UserRole, g.id);
        m_groupList->addItem(item);
        if (g.id == m_groupId)
            current = item;
    }
    // If the group shown before is no longer among allGroups, the page falls back to all contacts.
    if (current == all)
        m_groupId = -1;
    m_groupList->setCurrentItem(current);
}

void AddressBook::fillEntries()
{
    // The selection is saved as ids because row numbers change with the new entries; selectIds
    // restores it afterwards.
    const QList<int> keep = selectedIds();
    QVector<ContactRecord> entries;
    if (m_groupId < 0) {
        entries = contacts()->allContacts();
    } else {
        QList<int> members;
        contacts()->getGroupMembers(m_groupId, members);
        for (int id : members) {
            const ContactRecord c = contacts()->contact(id);
            // A member whose record comes back with a negative id is left out of the table.
            if (c.id >= 0)
                entries << c;
        }
    }
    // The search filter runs after the group choice, so the table shows the group's members that
    // match the search.
    m_model->setEntries(AddressBookRules::filter(entries, m_searchText));
    selectIds(keep);
    // Called directly so that the buttons and detail pane follow the new entries even when
    // restoring the selection fires no selectionChanged.
    updateDetails();
}

void AddressBook::showGroup(int groupId)
{
    m_groupId = groupId;
    // Makes the group's row current without signals, so currentItemChanged does not call showGroup
    // again. An id that is not in the list leaves the row unchanged, but m_groupId still takes the
    // new id.
    for (int i = 0; i < m_groupList->count(); ++i)
        if (m_groupList->item(i)->data(Qt::UserRole).toInt() == groupId && m_groupList->currentRow() != i) {
            const QSignalBlocker block(m_groupList);
            m_groupList->setCurrentRow(i);
        }
    fillEntries();
}

void AddressBook::setSearchText(const QString& text)
{
    if (m_searchEdit->text() != text)
        m_searchEdit->setText(text);   // comes back here through textChanged
    m_searchText = text;
    fillEntries();
}

QList<int> AddressBook::selectedIds() const
{
    QList<int> ids;
    // selectedRows comes in selection order. Sorting gives list order: picking row 5 and then row
    // 2 yields the ids of rows 2 and 5.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    QList<int> rowNumbers;
    for (const QModelIndex& r : rows)
        rowNumbers << r.row();
    std::sort(rowNumbers.begin(), rowNumbers.end());
    for (int row : rowNumbers)
        ids << m_model->entryAt(row).id;
    return ids;
}

void AddressBook::selectIds(const QList<int>& ids)
{
    QItemSelection selection;
    for (int id : ids) {
        // Ids that are not in the current filtered entries (rowOf is negative) are dropped.
        const int row = m_model->rowOf(id);
        if (row >= 0)
            selection.select(m_model->index(row, 0), m_model->index(row, ContactListModel::ColumnCount - 1));
    }
    // ClearAndSelect replaces the whole selection, so an empty list clears it.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Write Mail and Delete need at least one selected row; View Mails needs exactly one.
void AddressBook::updateDetails()
{
    const QList<int> ids = selectedIds();
    m_writeBtn->setEnabled(!ids.isEmpty());
    m_deleteBtn->setEnabled(!ids.isEmpty());
    m_detailWriteBtn->setVisible(!ids.isEmpty());
    m_detailViewBtn->setVisible(ids.size() == 1);
    // With no rows or several rows the pane shows a count instead of a contact. tr's plural
    // argument picks the wording for ids.size().
    if (ids.size() != 1) {
        m_detailName->setText(ids.isEmpty() ? tr("No contact chosen") : tr("%1 contacts chosen", nullptr, ids.size()).arg(ids.size()));
        m_detailEmail->clear();
        m_detailGroups->clear();
        return;
    }
    const ContactRecord c = contacts()->contact(ids.first());
    // A contact without a name is shown under its address.
    m_detailName->setText(c.name.isEmpty() ? c.email : c.name);
    m_detailEmail->setText(c.email);
    QStringList groups;
    // Membership is found by reading every group's member list, one engine query per group.
    for (const ContactRecord& g : contacts()->allGroups()) {
        QList<int> members;
        contacts()->getGroupMembers(g.id, members);
        if (members.contains(c.id))
            groups << g.name;
    }
    m_detailGroups->setText(groups.isEmpty() ? QString() : tr("Groups: %1").arg(groups.join(QStringLiteral(", "))));
}

void AddressBook::onActivated(const QModelIndex& index)
{
    const ContactRecord c = m_model->entryAt(index.row());
    // A kind-2 record goes out by id through sigClickedSendMail. Any other record goes out as
    // recipient text only when it has an address, so activating a contact with no address does
    // nothing.
    if (c.kind == 2)
        emit sigClickedSendMail({c.id});
    else if (!c.email.isEmpty())
        emit sigClickedSendOneMail(AddressBookRules::recipientText(c));
}

void AddressBook::showContextMenu(const QPoint& pos)
{
    // With nothing selected no menu opens.
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    QMenu menu;
    menu.addAction(tr("Write Mail"), this, &AddressBook::slotWriteMail);
    if (ids.size() == 1) {
        menu.addAction(tr("Edit"), this, &AddressBook::slotEditSelected);
        const QString address = contacts()->getContactEmail(ids.first());
        if (!address.isEmpty())
            menu.addAction(tr("View Mails"), this, [this, address] { emit sigClickedViewContact(address); });
    }
    const QVector<ContactRecord> groups = contacts()->allGroups();
    if (!groups.isEmpty()) {
        QMenu* add = menu.addMenu(tr("Add to Group"));
        // The shown group is left out of Add to Group, because its members are already in it. g is
        // captured by value, so each action keeps its own id.
        for (const ContactRecord& g : groups)
            if (g.id != m_groupId)
                add->addAction(g.name, this, [this, g] { slotAddSelectedToGroup(g.id); });
    }
    // Removal is offered only while a group is shown, since the full list has no group to remove
    // from.
    if (m_groupId >= 0)
        menu.addAction(tr("Remove from Group"), this, &AddressBook::slotRemoveSelectedFromGroup);
    menu.addSeparator();
    menu.addAction(tr("Delete"), this, &AddressBook::slotDeleteSelected);
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

void AddressBook::slotWriteMail()
{
    const QList<int> ids = selectedIds();
    if (!ids.isEmpty())
        emit sigClickedSendMail(ids);
}

void AddressBook::slotNewContact()
{
    ContactEditDialog dialog(tr("New Contact"), QString(), QString());
    // The dialog repeats until the input is accepted or the user cancels. Each Ok is checked
    // against the rules and for an address already in the book, and any problem is shown before
    // the dialog opens again. Cancel changes nothing.
    while (dialog.exec() == QMessageBox::Ok) {
        QString problem = AddressBookRules::contactProblem(dialog.name(), dialog.email());
        if (problem.isEmpty() && contacts()->findByEmail(dialog.email()) >= 0)
            problem = tr("%1 is in the address book already.").arg(dialog.email());
        if (problem.isEmpty()) {
            QString error;
            const int id = contacts()->addContact(dialog.name(), dialog.email(), 1, &error);
            if (id >= 0) {
                // A new contact joins the shown group, so it appears in the table that reload
                // fills.
                if (m_groupId >= 0)
                    contacts()->addGroupMember(m_groupId, id);
                reload();
                // The new contact is selected after the reload, but only if it passes the current
                // search filter.
                selectIds({id});
                return;
            }
            problem = error.isEmpty() ? tr("The contact could not be stored.") : error;
        }
        dialog.showProblem(problem);
    }
}

void AddressBook::slotNewGroup()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(nullptr, tr("New Group"), tr("Group name:"), QLineEdit::Normal, QString(), &ok).trimmed();
    // Cancel ends here. An empty name still goes to addGroup, and when it fails the warning asks
    // for a name instead of showing the engine's error.
    if (!ok)
        return;
    QString error;
    const int id = contacts()->addGroup(name, &error);
    if (id < 0) {
        Messagebox::warning(tr("New Group"), name.isEmpty() ? tr("Please enter a group name.") : error);
        return;
    }
    reload();
    // reload runs first so the new group's item exists when showGroup makes it current.
    showGroup(id);
}

void AddressBook::slotEditSelected()
{
    const QList<int> ids = selectedIds();
    if (ids.size() != 1)
        return;
    const ContactRecord c = contacts()->contact(ids.first());
    // Kind-2 records are not edited through this dialog.
    if (c.kind == 2)
        return;
    ContactEditDialog dialog(tr("Edit Contact"), c.name, c.email);
    while (dialog.exec() == QMessageBox::Ok) {
        QString problem = AddressBookRules::contactProblem(dialog.name(), dialog.email());
        const int owner = contacts()->findByEmail(dialog.email());
        // A match on the contact's own id is allowed, so a contact can keep its address while its
        // name changes.
        if (problem.isEmpty() && owner >= 0 && owner != c.id)
            problem = tr("%1 is in the address book already.").arg(dialog.email());
        if (problem.isEmpty()) {
            QString error;
            if (contacts()->modifyContact(c.id, dialog.name(), dialog.email(), &error)) {
                reload();
                selectIds({c.id});
                return;
            }
            problem = error.isEmpty() ? tr("The contact could not be stored.") : error;
        }
        dialog.showProblem(problem);
    }
}

void AddressBook::slotDeleteSelected()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // One contact is named by its address; several are given as a count.
    const QString text = ids.size() == 1
                             ? tr("Delete %1 from the address book?").arg(m_model->entryAt(m_model->rowOf(ids.first())).email)
                             : tr("Delete %1 contacts from the address book?").arg(ids.size());
    if (Messagebox::question(tr("Delete"), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // A failed delete is logged and the loop goes on with the remaining ids. The page reloads once
    // at the end.
    for (int id : ids)
        if (!contacts()->deleteContact(id))
            LOG_ERROR(0, "contact %d could not be deleted", id);
    reload();
}

void AddressBook::slotAddSelectedToGroup(int groupId)
{
    // Each failure is logged with the engine's error and the remaining contacts are still added.
    // The page reloads once afterwards.
    for (int id : selectedIds()) {
        QString error;
        if (!contacts()->addGroupMember(groupId, id, &error))
            LOG_ERROR(0, "contact %d not added to group %d: %s", id, groupId, error.toUtf8().constData());
    }
    reload();
}

void AddressBook::slotRemoveSelectedFromGroup()
{
    // Without a shown group there is nothing to remove the selected contacts from.
    if (m_groupId < 0)
        return;
    for (int id : selectedIds())
        contacts()->removeGroupMember(m_groupId, id);
    reload();
}
