#pragma once
// Recipient entries resolved from the contact directory: contacts, groups with their sub-groups (each
// expanded once), one entry per address with the one added last winning its place.
#include <QList>
#include <QStringList>

class ContactEntries {
public:
    void clear();
    QStringList entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // A directory id: a contact (kinds 1 and 3) becomes an entry, a group (kind 2) its members.
    void addContact(int id);
    // "name<address>"; without a name, the display form's name part.
    void addEntry(const QString& name, const QString& email);
    // A text as it stands (an address typed in the composer), replacing an entry of the same address.
    void addText(const QString& text);
    // A group and its sub-groups, each expanded once; its own kind 3 takes every member as a contact.
    void addGroup(int groupId);
    // The members of a member list (not recorded as expanded itself).
    void addGroupMembers(int groupId);

private:
    void removeAddress(const QString& key);
    void addMember(int groupKind, int member);

    QStringList m_entries;
    QList<int> m_expandedGroups;
};
