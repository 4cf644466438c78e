#pragma once
// The rows of the address completion popup: the contact directory's matches for the typed key, asked
// again for every painted row (the directory ranks them, the most used first).
#include <QAbstractListModel>
#include <QString>

class AddressListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Role 1: the text a completion writes into the editor (role 0 adds the directory's extra text).
    enum { CompletionRole = 1 };

    explicit AddressListModel(QObject* parent = nullptr);

    void search(const QString& key);
    void refresh();
    QString key() const { return m_key; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The directory id of a row (-1 outside the last search).
    int idAt(int row) const;

private:
    QString m_key;
    int m_count = 0;
};
