#pragma once
// The folder model of the archive pickers: the same rows as MailFolderModel with a tick per row
// (role 277). Ticking or unticking a row covers its whole subtree; the ticked rows are kept in the
// order they were ticked, for the archive export.
#include "MailFolderModel.h"

#include <QList>
#include <QPersistentModelIndex>

class ArchiveFolderSelModel : public MailFolderModel, public Singleton<ArchiveFolderSelModel> {
    Q_OBJECT
public:
    ArchiveFolderSelModel();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only role 10 (check state) with the value 0 or 2 acts; always answers true.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void clearChecked();
    // The ticked folder ids in tick order.
    QList<int> checkedFolderIDs() const;
    // Ticks an unticked row and unticks a ticked one (with its subtree).
    void toggle(const QModelIndex& index);

private:
    QList<QPersistentModelIndex> m_checked;
};
