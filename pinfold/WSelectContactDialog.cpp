/*
 * Builds the composer's picker: a searchable list of the directory's groups and contacts on the
 * left, and one list per recipient field on the right, each fed by its own add button. addChosenTo
 * clones the left selection into a field through addItemTo, which drops duplicates. setAddressList
 * fills a field from the composer's text entries, matching them against the directory. Every item
 * carries id, name, address and shown text in the class's roles, which the composer reads back
 * through getSelectContactItems. fillContacts rebuilds the left list whenever the search, the
 * account or the quick mode changes.
 */
#include "WSelectContactDialog.h"

#include "gantry/TextHelpers.h"
#include "marrow/IContactInfo.h"
#include "marrow/ServiceRecords.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

WSelectContactDialog::WSelectContactDialog(bool singleField, QWidget* parent)
    : Dialog(tr("Select contacts"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("WSelectContactDialog"));
    resize(680, 460);
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("m_searchEdit"));
    m_searchEdit->setPlaceholderText(tr("Search contacts"));
    m_searchEdit->setClearButtonEnabled(true);
    m_contactList = new QListWidget;
    m_contactList->setObjectName(QStringLiteral("m_contactList"));
    m_contactList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(m_searchEdit);
    left->addWidget(m_contactList, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    // Indexed like Field: 0 To, 1 Cc, 2 Bcc.
    const char* names[3] = {"m_toList", "m_ccList", "m_bccList"};
    const QString captions[3] = {tr("To ->"), tr("Cc ->"), tr("Bcc ->")};
    for (int field = 0; field < 3; ++field) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        m_addButtons[field] = new QPushButton(captions[field]);
        m_addButtons[field]->setObjectName(QStringLiteral("m_addBtn%1").arg(field));
        m_addButtons[field]->setFixedWidth(70);
        m_lists[field] = new QListWidget;
        m_lists[field]->setObjectName(QString::fromLatin1(names[field]));
        m_lists[field]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        rowLayout->addWidget(m_addButtons[field], 0, Qt::AlignTop);
        rowLayout->addWidget(m_lists[field], 1);
        right->addWidget(row, 1);
        // The whole row is kept so setMassToSingle can hide a field together with its button.
        m_fieldRows[field] = row;
        // field is captured by value, so each button and list stays bound to its own index.
        connect(m_addButtons[field], &QPushButton::clicked, this, [this, field]() { addChosenTo(field); });
        connect(m_lists[field], &QListWidget::itemDoubleClicked, this, [this, field](QListWidgetItem* item) {
            // A double-click removes a chosen recipient: takeItem detaches the item, and it is
            // then deleted.
            delete m_lists[field]->takeItem(m_lists[field]->row(item));
        });
    }
    m_removeBtn = new QPushButton(tr("Remove"));
    m_removeBtn->setObjectName(QStringLiteral("m_removeBtn"));
    right->addWidget(m_removeBtn, 0, Qt::AlignRight);

    auto* body = new QHBoxLayout(middleWidget());
    body->setContentsMargins(16, 12, 16, 8);
    body->setSpacing(12);
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    connect(m_searchEdit, &QLineEdit::textChanged, this, &WSelectContactDialog::fillContacts);
    // A double-click on the left adds the current selection to To, which is also the single list
    // of a mass-to-single mail.
    connect(m_contactList, &QListWidget::itemDoubleClicked, this, [this]() { addChosenTo(ToField); });
    connect(m_removeBtn, &QPushButton::clicked, this, &WSelectContactDialog::removeChosen);
    // Needs m_addButtons and m_fieldRows filled, so it runs after the loop.
    setMassToSingle(singleField);
    fillContacts();
}

QListWidget* WSelectContactDialog::fieldList(int field) const
{
    // Any index outside 0..2 gives null, which callers test before use.
    return field >= 0 && field < 3 ? m_lists[field] : nullptr;
}

QPushButton* WSelectContactDialog::addButton(int field) const
{
    return field >= 0 && field < 3 ? m_addButtons[field] : nullptr;
}

void WSelectContactDialog::setCurrentIndexByAccId(int accountId)
{
    m_accountId = accountId;
    fillContacts();
}

void WSelectContactDialog::setMassToSingle(bool on)
{
    // In mass-to-single mode only the To row stays, with its button renamed; turning the mode off
    // shows Cc and Bcc again.
    m_addButtons[ToField]->setText(on ? tr("Add ->") : tr("To ->"));
    m_fieldRows[CcField]->setVisible(!on);
    m_fieldRows[BccField]->setVisible(!on);
}

void WSelectContactDialog::setquickContacts(bool on)
{
    m_quick = on;
    fillContacts();
}

QListWidgetItem* WSelectContactDialog::entryItem(int id, const QString& name, const QString& address, bool isGroup) const
{
    QString shown;
    if (isGroup)
        shown = name;
    else if (!name.trimmed().isEmpty() && !address.isEmpty())
        shown = name.trimmed() + QStringLiteral(" <") + address + QLatin1Char('>');
    else
        shown = address.isEmpty() ? name : address;
    auto* item = new QListWidgetItem(shown);
    item->setData(IdRole, id);
    item->setData(NameRole, name);
    item->setData(AddressRole, address);
    // True only for directory contacts (id 0 or above) with an address; groups and typed-in
    // entries carry false.
    item->setData(HasNameRole, !isGroup && id >= 0 && !address.isEmpty());
    item->setData(ShownRole, shown);
    item->setData(MembersRole, 0);
    return item;
}

void WSelectContactDialog::fillContacts()
{
    IContactInfo* contacts = IContactInfo::instance();
    // The search is one whole phrase matched case-insensitively against name or address, not split
    // into words as AddressBookRules::filter does.
    const QString search = m_searchEdit->text().trimmed();
    auto matches = [&search](const QString& a, const QString& b) {
        return search.isEmpty() || a.contains(search, Qt::CaseInsensitive) || b.contains(search, Qt::CaseInsensitive);
    };
    // The list is rebuilt from scratch, so the left selection is lost on every search change.
    m_contactList->clear();
    for (const ContactRecord& g : contacts->allGroups()) {
        if (!matches(g.name, QString()))
            continue;
        QListWidgetItem* item = entryItem(g.id, g.name, QString(), true);
        // A group's row text adds its member count, such as "Friends (group of 4)"; only the group
        // name was searched.
        item->setText(tr("%1 (group of %2)").arg(g.name).arg(contacts->getGroupMemberCount(g.id, 1)));
        m_contactList->addItem(item);
    }
    QVector<ContactRecord> all = contacts->allContacts();
    // The composing account's contacts first; in the quick view the most used first.
    std::stable_sort(all.begin(), all.end(), [this](const ContactRecord& a, const ContactRecord& b) {
        const bool ownA = m_accountId > 0 && a.account == m_accountId;
        const bool ownB = m_accountId > 0 && b.account == m_accountId;
        if (ownA != ownB)
            return ownA;
        if (m_quick && a.uses != b.uses)
            return a.uses > b.uses;
        // Equal keys must compare false to keep the ordering strict.
        return false;
    });
    for (const ContactRecord& c : all) {
        if (matches(c.name, c.email))
            m_contactList->addItem(entryItem(c.id, c.name, c.email, false));
    }
}

void WSelectContactDialog::addItemTo(int field, QListWidgetItem* item)
{
    QListWidget* list = fieldList(field);
    // The duplicate key is the normalised address in lower case, or, for items without an address
    // (groups and typed entries), the shown text in lower case.
    const QString key = item->data(AddressRole).toString().isEmpty()
        ? item->data(ShownRole).toString().toLower()
        : ChangeEmailToStandardAddress(item->data(AddressRole).toString(), true).toLower();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* there = list->item(i);
        const QString k = there->data(AddressRole).toString().isEmpty()
            ? there->data(ShownRole).toString().toLower()
            : ChangeEmailToStandardAddress(there->data(AddressRole).toString(), true).toLower();
        // An item counts as a duplicate only when both key and id match. The new item is then
        // deleted, since the caller handed it over.
        if (k == key && there->data(IdRole) == item->data(IdRole)) {
            delete item;
            return;
        }
    }
    // Otherwise the field's list takes ownership.
    list->addItem(item);
}

void WSelectContactDialog::addChosenTo(int field)
{
    if (!fieldList(field))
        return;
    // Clones are added so the left list keeps its own items; addItemTo owns each clone and may
    // delete it.
    for (QListWidgetItem* chosen : m_contactList->selectedItems())
        addItemTo(field, chosen->clone());
}

void WSelectContactDialog::removeChosen()
{
    for (QListWidget* list : m_lists) {
        // Selected items are removed from every field at once, not only from the one last used.
        for (QListWidgetItem* item : list->selectedItems())
            delete list->takeItem(list->row(item));
    }
}

void WSelectContactDialog::setAddressList(const QStringList& entries, int field)
{
    QListWidget* list = fieldList(field);
    if (!list)
        return;
    // The field's earlier entries are discarded, and blank entries are skipped.
    list->clear();
    IContactInfo* contacts = IContactInfo::instance();
    for (const QString& entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        // Each entry is normalised to an address for the lookup; a found entry shows the book's
        // name and address instead of the composer's text.
        const QString address = ChangeEmailToStandardAddress(entry, true);
        const int id = contacts->findByEmail(address);
        if (id >= 0) {
            addItemTo(field, entryItem(id, contacts->getContactName(id, 0), contacts->getContactEmail(id, 0), false));
        } else {
            // Not in the book: kept as the composer wrote it.
            QListWidgetItem* item = entryItem(-1, QString(), QString(), false);
            item->setText(entry.trimmed());
            // ShownRole must equal the text, because addItemTo uses it as the duplicate key for
            // items without an address.
            item->setData(ShownRole, entry.trimmed());
            addItemTo(field, item);
        }
    }
}

QList<QListWidgetItem*> WSelectContactDialog::getSelectContactItems(int field) const
{
    QList<QListWidgetItem*> out;
    QListWidget* list = fieldList(field);
    if (!list)
        return out;
    // The pointers are to the list's own items and stay valid only while those items remain in it.
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i);
    return out;
}
