#pragma once
// The attachment index of all stored mail for the attachment manager: a search over a folder (and
// the folders below it) by attachment name, one current result that the manager's table reads per
// painted cell, sorting of that result, extraction of a file and taking attachments out of the index.
// Attachment ids are handed out by this service and stay the same for the whole run.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class IAttachmentManage {
public:
    // The result's columns, as the manager's table shows them.
    enum Column { ColumnName = 0, ColumnSubject = 1, ColumnSender = 2, ColumnTime = 3, ColumnSize = 4 };

    static IAttachmentManage* instance();

    // Makes the attachments of the folder whose name holds the key (case-insensitive; an empty key
    // matches all) the current result, in the current sort order. Returns their number.
    int search(int folderId, const QString& key);
    int count() const;
    int at(int row) const;                        // -1 outside the result
    QString currentSearchKey() const;

    int mailID(int id) const;                     // -1 for an unknown id
    QString name(int id) const;
    qint64 size(int id) const;
    int getAttachmentAccountID(int id) const;     // the account of the mail holding it; -1 unknown
    // Writes the attachment into the engine's attachment cache and returns the file; empty on failure.
    QString extract(int id) const;
    // Several attachments, each mail read once for all of its own: the paths in the order asked,
    // empty where one cannot be read.
    QStringList extract(const QVector<int>& ids) const;

    // Sorts the current result by a column; the same column again turns the order round.
    void sortBy(int column);
    int sortingColumn() const { return m_sortColumn; }
    bool sortingOrder() const { return m_descending; }   // true: descending

    // Takes attachments out of the index (the mails keep them); they leave the current result at once
    // and stay out of later searches. False without an engine.
    bool del(const QVector<int>& ids);

private:
    struct Entry {
        int mail = -1;
        int position = -1;        // among the mail's listed attachments (IMail::GetAttachment's index)
        QString name;
        qint64 size = 0;
    };
    int idFor(int mail, int position);
    void sortResult();

    QHash<QPair<int, int>, int> m_ids;
    QHash<int, Entry> m_entries;
    QHash<QPair<int, int>, QString> m_removed;   // taken out during this run
    QVector<int> m_result;
    QString m_key;
    int m_sortColumn = ColumnTime;
    bool m_descending = true;
    int m_nextId = 1;
};
