#pragma once
// The attachment manager's table over the engine's current attachment search result: the model
// reads every cell from the index when painted (no copy of its own), the delegate highlights the
// search key in the names and formats times and sizes, and the view keeps its column rules, sorts
// on a header click and offers the manager's actions in its context menu.
#include "gantry/ItemDelegate.h"
#include "gantry/TableView.h"

#include <QAbstractTableModel>
#include <QVector>

class QMenu;

class AttachmentTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole;   // role 256: the attachment id

    explicit AttachmentTableModel(QObject* parent = nullptr);
    ~AttachmentTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Tells the views that the engine's result changed (after a search, a sort or a delete).
    void reload();
};

class AttachmentTableDelegate : public ItemDelegate
{
    Q_OBJECT
public:
    explicit AttachmentTableDelegate(QObject* parent = nullptr);
    ~AttachmentTableDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class AttachmentTableView : public TableView
{
    Q_OBJECT
public:
    explicit AttachmentTableView(QWidget* parent = nullptr);
    ~AttachmentTableView() override;

    void setModel(QAbstractItemModel* model) override;
    // The ids of the selected rows, each row once, in row order.
    void selectedAttachmentIDs(QVector<int>& ids) const;
    QVector<int> selectedAttachmentIDs() const;
    // The first selected id, -1 when nothing is selected.
    int currentAttachmentID() const;
    void initOpenWayMenu(int id, QMenu* menu);
    void adjustColumns();
    // The context menu for the current selection (null when nothing is selected); the caller owns it.
    QMenu* buildContextMenu();

public slots:
    void resetModel() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
