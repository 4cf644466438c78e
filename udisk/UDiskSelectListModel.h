#pragma once
// The drives of the drive page, one row each, with the chosen drive and whether it has room enough.
#include "marrow/UDiskMail.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

struct UDiskDriveRow {
    QString name;          // "label(mount point)"
    QString freeText;
    QString totalText;
    bool selected = false;
    char driveLetter = 0;
};

class UDiskSelectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = 256, FreeRole = 257, TotalRole = 258, SelectedRole = 259 };

    explicit UDiskSelectListModel(QObject* parent = nullptr);
    ~UDiskSelectListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Drops the rows and asks the engine for the drives again.
    void reloadDrives();
    // Builds the rows; the first drive is chosen, usable with at least the minimum free space.
    void setDrives(const std::vector<U_STORAGE>& drives);
    char selectedDrive() const { return m_selected; }
    bool selectedDriveUsable() const { return m_usable; }

public slots:
    // Chooses the clicked drive; usable when the engine reports more than the minimum free.
    void slotIndexClicked(QModelIndex index);

private:
    QList<UDiskDriveRow> m_rows;
    char m_selected = 0;
    bool m_usable = true;
};
