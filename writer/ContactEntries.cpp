/*
 * Builds an ordered list of recipient entries from directory ids and typed text, keeping one entry
 * per address key. Every insertion first removes entries with the same key and then appends, so a
 * repeated address moves to the end. Groups expand recursively through addMember, and
 * m_expandedGroups records each group that addGroup opened so that nested or cyclic groups are
 * opened only once. clear resets both the list and that record.
 */
#include "ContactEntries.h"

#include "gantry/TextHelpers.h"
#include "marrow/IContactInfo.h"

#include <QCoreApplication>

namespace {
// Contact type codes as getContactType returns them; any other value is ignored by addContact and
// addMember.
enum ContactKind { KindContact = 1, KindGroup = 2, KindSecondContact = 3 };

QString tr(const char* text)
{
    return QCoreApplication::translate("MailWriter", text);
}

QString keyOf(const QString& entry)
{
    return ChangeEmailToStandardAddress(entry, true);
}
}

void ContactEntries::clear()
{
    // The expansion record is cleared too, so a group can be expanded again after a clear.
    m_entries.clear();
    m_expandedGroups.clear();
}

// The loop runs backwards so that removeAt does not shift an entry that has not been checked yet.
void ContactEntries::removeAddress(const QString& key)
{
    // The same address, compared by key (not as a substring: "ann@x.org" is not "joann@x.org").
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (keyOf(m_entries.at(i)).compare(key, Qt::CaseInsensitive) == 0)
            m_entries.removeAt(i);
    }
}

void ContactEntries::addEntry(const QString& name, const QString& email)
{
    const QString shown = ChangeEmailToStandardAddress(email, false);
    const QString address = ChangeEmailToStandardAddress(email, true);
    // An email with no usable address adds nothing, whatever the name.
    if (address.isEmpty())
        return;
    QString n = name;
    if (n.trimmed().isEmpty()) {
        const int p = shown.indexOf(address);
        n = p - 1 < 0 ? shown : shown.mid(0, p - 1);
    }
    removeAddress(address);
    m_entries << n + tr("<") + address + tr(">");
}

void ContactEntries::addText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // The key comes from the trimmed text, so spacing around the text does not stop a replacement.
    removeAddress(keyOf(t));
    m_entries << t;
}

void ContactEntries::addContact(int id)
{
    IContactInfo* contacts = IContactInfo::instance();
    const int kind = contacts->getContactType(id);
    if (kind == KindContact || kind == KindSecondContact)
        addEntry(contacts->getContactName(id, 0), contacts->getContactEmail(id, 0));
    else if (kind == KindGroup)
        addGroup(id);
}

void ContactEntries::addMember(int groupKind, int member)
{
    IContactInfo* contacts = IContactInfo::instance();
    const int kind = contacts->getContactType(member);
    // A group of kind 3 takes every member that is not a group as a contact. In other groups only
    // kind 1 members become entries, so a kind 3 member of a kind 2 group is skipped.
    if (kind == KindContact || (groupKind == KindSecondContact && kind != KindGroup))
        addEntry(contacts->getContactName(member, 0), contacts->getContactEmail(member, 0));
    else if (kind == KindGroup && !m_expandedGroups.contains(member))
        addGroup(member);
}

void ContactEntries::addGroup(int groupId)
{
    IContactInfo* contacts = IContactInfo::instance();
    // The group is recorded before its members are walked, so a sub-group that contains this group
    // again stops here instead of recursing without end.
    m_expandedGroups << groupId;
    const int count = contacts->getGroupMemberCount(groupId, 1);
    const int groupKind = contacts->getContactType(groupId);
    for (int i = 0; i < count; ++i)
        addMember(groupKind, contacts->getGroupMemberId(groupId, i));
}

void ContactEntries::addGroupMembers(int groupId)
{
    IContactInfo* contacts = IContactInfo::instance();
    QList<int> members;
    // The count comes from getGroupMembers, but each member id is read through getGroupMemberIdEx
    // by index; the filled `members` list is not used.
    const int count = contacts->getGroupMembers(groupId, members, 1, 0, 0);
    const int groupKind = contacts->getContactType(groupId);
    for (int i = 0; i < count; ++i)
        addMember(groupKind, contacts->getGroupMemberIdEx(groupId, i));
}
