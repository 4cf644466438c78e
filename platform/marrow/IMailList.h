#pragma once
// The current mail list: one folder (or a search, or a contact's mail) sorted and cut into groups.
// Every read answers from memory; the list is rebuilt on the thread that owns it (the GUI thread)
// whenever the folder, the sort, the search or the mails change, and EV_MAIL_LIST_CHANGED follows.
#include "MailListRows.h"
#include "MarrowTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QSet>
#include <QVector>
#include <functional>
#include <memory>

class IMailList {
public:
    IMailList();
    ~IMailList();

    bool setCurrentMailFolder(int folderId);
    int currentMailFolder() const { return m_folder; }
    bool currentMailFolderExists() const;
    int currentMailAccountID() const;
    int MailAccountIDByFolderID(int folderId) const;
    bool isCurrentAtAccount() const;
    bool isInContactEMail() const { return m_contact; }
    bool isInSerachMode() const { return !m_keys.isEmpty(); }
    // Whether the list reflects the word index's answer to the current search (a search without words
    // always does). The answer arrives on the list's thread after search() when the index is busy.
    bool searchAnswered() const { return m_textTerms.isEmpty() || m_textAnswered == m_textAsked; }

    bool isGroupID(int id) const { return id >= kGroupIdBase; }
    int groupNumber() const { return m_groups.size(); }
    int groupAt(int row) const;
    int groupIndex(int groupId) const;
    QString groupName(int groupId) const;
    // The group's code (MailListLogic::GroupCode); -1 for an id that is no group of the list. Windows
    // show the group by its code in the person's language.
    int groupCode(int groupId) const;
    int mailNumber(int groupId) const;
    int mailAt(int groupId, int row) const;
    int group(int mailId) const;
    int index(int mailId) const;
    // Mails in the current list (-1) or in one group.
    int totalMailNumber(int groupId = -1) const;
    QVector<int> allMails() const;

    bool isStarGroupTooMany() const { return m_starCount > kRecentStars; }
    bool isShowRecently() const { return m_showRecently; }
    void showAll();
    void showRecently();

    // Sorts by a sort id (0 read, 2 attachment, 3 sender, 4 recipients, 5 subject, 6 time, 7 size, 8 folder);
    // the id that is already current reverses the order.
    void sortBy(int sortId);
    int sortingColumn() const { return m_sortId; }
    bool sortingOrder() const { return m_descending; }   // true = descending

    // Filters the list; an empty list ends the search.
    void search(const KeyList& keys);
    KeyList searchKeys() const { return m_keys; }

    // Bulk operations; an empty vector does nothing and succeeds.
    bool move(const QVector<int>& ids, int folderId);
    bool copy(const QVector<int>& ids, int folderId, bool deleteSource, bool withProgress,
              std::function<void(int, int)> progress);
    bool del(const QVector<int>& ids);
    bool completelyDelete(const QVector<int>& ids, bool silent = false);
    bool spam(const QVector<int>& ids);
    bool markReaded(const QVector<int>& ids, bool read);
    bool targetStar(const QVector<int>& ids, bool star);
    // One .eml per mail into directory (names made safe, existing files kept); returns the number written.
    int exportTo(const QVector<int>& ids, const QString& directory);
    // Every mail of the given (archive) folders into a sub-folder per folder; returns the number written.
    int exportArchiveTo(const QList<int>& folderIds, const QString& directory);

    // kind is a MailListChangeKind.
    void refresh(int kind = ListRebuilt, bool rebuild = true, int mailId = -1);
    void clear();

    // Collects the older mail (up to count per folder, -1: all) of every server folder of the account that
    // still holds some, as one collecting work per folder; accountId -1: every IMAP account with automatic
    // history receiving on. An account with nothing left to collect is marked history-complete and reported
    // at once (EV_HISTORY_RECV_FINISHED, bAllFinished). The number of collections started, -1 when refused
    // (no such account, no transport, or an IMAP account never received).
    int startAutoHistoryReceive(int accountId = -1, int count = -1);
    // Starts the engine's IMAP background work: the queued server changes of every IMAP account go out on
    // that account's thread. The number of accounts that had some (0: nothing was needed), -1 without a
    // transport.
    int startImapTasks();

    // Engine side: mails changed.
    void onMailsChanged(MailListChangeKind kind, const QVector<int>& ids);

    static constexpr int kRecentStars = 5;

private:
    struct Group {
        int code = 0;
        QVector<int> mails;
    };
    // What the rows were read for: a folder, or a contact's accounts.
    struct RowsSource {
        int folder = -1;
        bool contact = false;
        QVector<int> accounts;
        bool operator==(const RowsSource& o) const
        {
            return folder == o.folder && contact == o.contact && accounts == o.accounts;
        }
    };
    void rebuild(bool reread = false);
    bool leavesListAsIs(MailListChangeKind kind, const QVector<int>& ids) const;
    void announce(MailListChangeKind kind, const QVector<int>& ids);
    RowsSource rowsSource() const;
    void readRows(const RowsSource& source);
    QVector<int> selectedRows() const;
    QVector<int> sortedRows(const QVector<int>& selected);
    void recipientRanks();

    int m_folder = -1;
    int m_sortId = 6;
    bool m_descending = true;
    bool m_showRecently = true;
    bool m_contact = false;
    int m_starCount = 0;
    KeyList m_keys;
    QVector<Group> m_groups;
    int m_groupRow[32];
    IdMap m_pos;                       // mail id -> group row << kRowBits | row
    static constexpr int kRowBits = 26;
    int m_total = 0;

    // The mails of the folder (or of the contact's accounts) before any search, as read at m_rowsGeneration.
    QVector<ListRow> m_rows;
    IdMap m_rowOf;                     // mail id -> index in m_rows
    RowsSource m_rowsSource;
    const void* m_rowsCore = nullptr;
    quint64 m_rowsGeneration = 0;
    bool m_rowsValid = false;
    QVector<quint32> m_recipientRank;  // by row; empty until the list is sorted by recipients
    quint64 m_rowsRead = 0;            // counts the readings of the rows

    // The last ascending order: reversing the sort, or the same list again, reuses it.
    QVector<int> m_orderOf;            // the selected rows it was made from
    QVector<int> m_order;
    int m_orderSortId = -1;
    quint64 m_orderRowsRead = 0;

    // The text part of the search runs on the engine's search thread (TextSearch); its answers come back
    // to this list's thread through m_textInbox. The list asks again only when the keys change, or for mails
    // that were not among its rows when it asked.
    struct TextInbox;
    std::shared_ptr<TextInbox> m_textInbox;
    QVector<QPair<QString, QString>> m_textTerms;   // column, key: what was asked
    quint64 m_textAsked = 0;           // generation of the last question
    bool m_textFinal = true;           // its final answer is in
    quint64 m_textAnswered = 0;        // generation of the last answer applied
    QSet<int> m_textHits;
    QSet<int> m_textQueued;            // shown until their words are in
    IdMap m_textCovered;               // the rows when it asked
    quint64 m_textRowsChecked = 0;     // m_rowsRead when the rows were last checked against m_textCovered
    void updateTextSearch();
    void askText(bool wait);
    bool applyTextAnswers();
    void takeTextAnswers();
};
