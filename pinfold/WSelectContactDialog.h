#pragma once
// The contact picker of the composer: the address book's contacts and groups on the left (with a
// search), the recipients of To, Cc and Bcc (or the one list of a mass-to-single mail) on the right.
// The composer reads the chosen entries per field as list items with the roles below.
#include "gantry/Dialog.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class WSelectContactDialog : public Dialog {
    Q_OBJECT
public:
    // Roles of the chosen entries (Qt::UserRole + n).
    enum Role {
        IdRole = 256,         // directory id (-1: an address typed in the composer, not in the book)
        NameRole = 257,
        AddressRole = 258,
        HasNameRole = 259,    // the entry is a contact with name and address
        ShownRole = 260,      // the text shown
        MembersRole = 261     // non-zero: a member list to expand
    };
    enum Field { ToField = 0, CcField = 1, BccField = 2 };

    explicit WSelectContactDialog(bool singleField = false, QWidget* parent = nullptr);

    // Lists the contacts first that this account's mail brought in.
    void setCurrentIndexByAccId(int accountId);
    // One recipient list (mass-to-single) instead of To, Cc and Bcc.
    void setMassToSingle(bool on);
    // The most used addresses first, instead of alphabetical order.
    void setquickContacts(bool on);
    // What a field holds already (the composer's chips).
    void setAddressList(const QStringList& entries, int field);
    // The entries of a field when the dialog was accepted; owned by the dialog.
    QList<QListWidgetItem*> getSelectContactItems(int field) const;

    QLineEdit* searchEdit() const { return m_searchEdit; }
    QListWidget* contactList() const { return m_contactList; }
    QListWidget* fieldList(int field) const;
    QPushButton* addButton(int field) const;

public slots:
    // Adds the contacts chosen on the left to a field (each address once per field).
    void addChosenTo(int field);
    void removeChosen();
    void fillContacts();

private:
    QListWidgetItem* entryItem(int id, const QString& name, const QString& address, bool isGroup) const;
    void addItemTo(int field, QListWidgetItem* item);

    QLineEdit* m_searchEdit = nullptr;
    QListWidget* m_contactList = nullptr;
    QListWidget* m_lists[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_addButtons[3] = {nullptr, nullptr, nullptr};
    QWidget* m_fieldRows[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_removeBtn = nullptr;
    int m_accountId = -1;
    bool m_quick = false;
};
