#pragma once
// The address book: contacts and contact groups kept in the store, filled by hand and, automatically,
// with the senders of received mail and the recipients of sent mail (one entry per address, compared
// without regard to case). The composer's completion searches it; EV_CONTACTS_CHANGED (NOTIFY_CONTACT)
// tells listeners that it changed.
#include "ServiceRecords.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QWaitCondition>
#include <atomic>

class MarrowCore;

class IContactInfo {
public:
    IContactInfo();
    ~IContactInfo();

    // The process-wide address book.
    static IContactInfo* instance();

    // ---- directory queries (source: which view asks; every view sees the one directory)
    QString getContactEmail(int id, int source = 0) const;    // empty for groups and unknown ids
    QString getContactName(int id, int source = 0) const;
    int getContactType(const int& id) const;                  // 1 contact, 2 group, 3 second kind; -1 unknown
    int getGroupMemberCount(int groupId, int source = 1) const;
    int getGroupMemberId(int groupId, int index) const;       // -1 outside the group
    // Fills members with the group's member ids in order and returns their number (-1 unknown group).
    int getGroupMembers(int groupId, QList<int>& members, int source = 1, int reserved1 = 0, int reserved2 = 0,
                        int reserved3 = 0) const;
    int getGroupMemberIdEx(int groupId, int index) const;     // the index-th id of getGroupMembers

    // ---- search (prefix and substring over names and addresses, the most used first)
    int searchContact(const QString& key, int source = 0);    // number of matches
    int getSearchResultId(int row) const;                     // -1 outside the last result
    QString getSearchResultName(int id, int source = 1) const;
    QString getSearchResultEmail(int id, int source = 1) const;
    QString getSearchResultExtra(int id, int source = 1) const;   // groups: their member count

    // ---- state handed over by the windows
    // The composer's current sender: its account's contacts come first among equals.
    void setCurWirteMailPageAccountid(int accountId, const QString& address);
    int curWriteMailPageAccountId() const;
    QString curWriteMailPageAddress() const;
    // Wakes whoever waits for the user to re-enter a password of the contact service.
    void SetWaitPwdEvent();
    // Waits up to timeoutMs for SetWaitPwdEvent; true when it came (the event is consumed).
    bool waitPwdEvent(int timeoutMs);
    // The entry the address book page shows again when it reloads (-9: none, back on the mail page).
    void setReloadId(int id);
    int reloadId() const;

    // ---- editing (the address book page); errors are values, the reason goes to error
    // New contact (kind 1 or 3) or -1: an invalid address, or one already in the book.
    int addContact(const QString& name, const QString& email, int kind = 1, QString* error = nullptr);
    // New group or -1 when the name is empty.
    int addGroup(const QString& name, QString* error = nullptr);
    // Changes name and address of a contact, or the name of a group (email is then ignored).
    bool modifyContact(int id, const QString& name, const QString& email, QString* error = nullptr);
    bool deleteContact(int id);
    // Members may be contacts or other groups; a group never contains itself, directly or through others.
    bool setGroupMembers(int groupId, const QVector<int>& members, QString* error = nullptr);
    bool addGroupMember(int groupId, int memberId, QString* error = nullptr);
    bool removeGroupMember(int groupId, int memberId);
    ContactRecord contact(int id) const;                      // id -1 when unknown
    int findByEmail(const QString& email) const;              // -1 when not in the book
    QVector<ContactRecord> allContacts() const;               // contacts by name, then address
    QVector<ContactRecord> allGroups() const;                 // groups by name

    // ---- collection from mail
    // Subscribes to the engine's mail events and takes the addresses of mail not looked at yet, on the
    // engine's worker thread (StartupMarrowEnv calls it).
    void start();
    // Takes the addresses of every stored mail not looked at yet, on the calling thread. Returns the
    // number of mails looked at.
    int collectNow();
    // Takes the addresses of one mail unless that was done before (a draft that was just sent).
    bool collectMail(int mailId);

private:
    static void notifyCallback(int event, void* data, void* context);
    void scheduleCollect(int mailId);
    bool ensureLoaded() const;
    int collectIds(MarrowCore* core, const QVector<int>& ids);
    bool wouldCycle(int groupId, int memberId) const;
    bool storeMembers(int groupId, const QVector<int>& members, QString* error);
    static void announce();

    mutable QMutex m_mutex;       // the memory below
    QMutex m_writeMutex;          // one writer at a time: store first, then memory
    mutable const void* m_loadedFrom = nullptr;
    mutable QHash<int, ContactRecord> m_contacts;
    mutable QHash<QString, int> m_byKey;
    mutable QHash<int, QVector<int>> m_members;
    QVector<int> m_results;
    int m_watermark = 0;
    int m_writeAccount = -1;
    QString m_writeAddress;
    int m_reloadId = -9;
    QMutex m_pwdMutex;
    QWaitCondition m_pwdCondition;
    bool m_pwdEvent = false;
    std::atomic<bool> m_collectPending{false};
    bool m_subscribed = false;
};
