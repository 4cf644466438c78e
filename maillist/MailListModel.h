#pragma once
// The one item model of mails: a two-level tree (the engine's groups, then their mails) that reads the
// engine's current list on every call and keeps the search keys of the running search by scope.
#include "marrow/MarrowTypes.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QSet>
#include <QStringList>

typedef QMap<SearchScope_e, QStringList> SearchKeyMap;
Q_DECLARE_METATYPE(SearchKeyMap)

class MailListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole,                  // 256
        ReadRole = Qt::UserRole + 2,            // 258
        StarRole = Qt::UserRole + 3,            // 259
        AttachmentRole = Qt::UserRole + 4,      // 260
        KeysRole = Qt::UserRole + 7,            // 263
        TextKeysRole = Qt::UserRole + 8,        // 264
        AttachmentKeysRole = Qt::UserRole + 9,  // 265
        EncryptedSendRole = Qt::UserRole + 23,  // 279
        SendFailedRole = Qt::UserRole + 24      // 280: waits in the outbox after a failed send
    };
    enum Column { ColSender = 0, ColRecipients, ColSubject, ColTime, ColSize, ColFolder, ColSummary, ColumnCount };

    static MailListModel* instance();
    // The shown name of a list group by its engine code (MailListLogic::GroupCode), in the person's language.
    static QString groupText(int code);
    // The tooltip of a mail whose send failed: "Sending failed: " and the cause as the engine kept it (a
    // server's answer: each line cleaned for showing, at most kMaxCauseLines lines of kMaxCauseLine characters).
    static QString sendFailedText(const QString& cause);
    static constexpr int kMaxCauseLines = 8;
    static constexpr int kMaxCauseLine = 200;

    ~MailListModel() override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QModelIndex indexOfID(int id, int column) const;
    // Row 0 of a column with no id; kept for callers that want a placeholder index.
    QModelIndex firstRowIndex(int column) const;

    void sortBy(int sortId);
    void search(const KeyList& keys);
    void clear();
    void searchAll();
    bool keysEmpty() const { return m_keys.isEmpty(); }
    const SearchKeyMap& keys() const { return m_keys; }
    QStringList textKeys() const;
    QStringList subjectKeys() const;
    QStringList attachmentKeys() const;
    int exportTo(int mailId, const QString& directory);

    // Summary of a set of selected mails; always returns 0. count must not be null; the other
    // results are written only when their pointer is given.
    int selectionInfo(const QSet<int>& ids, int* count, qint64* totalSize = nullptr, int* firstID = nullptr,
                      bool* anyUnread = nullptr, bool* anyUnstarred = nullptr) const;

signals:
    void sigKeysChanged();
    void sigBeAboutToSort();

private:
    explicit MailListModel(QObject* parent);
    QStringList keysOf(SearchScope_e scope) const { return m_keys.value(scope); }

    SearchKeyMap m_keys;
};
