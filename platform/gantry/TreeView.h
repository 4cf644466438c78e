#pragma once
// The program's tree view over models that do not signal their changes: it re-reads its model in
// resetModel(), which runs when an event arrives on one of its bus channels (coalesced, on the GUI
// thread) or when requestReset() is called, keeping the current row, expansion and scroll position
// by row id (role 256). It reports current-row changes, rows that vanished and clicks on row buttons.
#include <QTreeView>
#include <vector>

#include "TreeViewState.h"

class QTimer;

class TreeView : public QTreeView {
    Q_OBJECT
public:
    // resetChannel, secondChannel: bus channels (NotifyType values) whose events make the view re-read
    // its model; a value outside the bus's channels means none. autoExpand: every row shows expanded
    // after a reset (otherwise the rows expanded before stay expanded).
    explicit TreeView(int resetChannel = -1, int secondChannel = -1, bool autoExpand = false, QWidget* parent = nullptr);
    ~TreeView() override;

    void setModel(QAbstractItemModel* model) override;

    // Rows whose role 280 is false cannot become current or selected while the check is on.
    void setSelectableCheck(bool on) { m_selectableCheck = on; }
    bool selectableCheck() const { return m_selectableCheck; }
    // Performance mode: bursts of bus events are gathered for longer before one reset.
    void setPerformance(bool on) { m_performance = on; }
    bool performance() const { return m_performance; }
    bool autoExpand() const { return m_autoExpand; }

    // The state object of the current content; the base keeps one.
    virtual TreeViewState* currentState();
    void saveState(TreeViewState* state);
    void recoveryState(TreeViewState* state);

    // Registers a row button (the caller keeps it alive as long as the view).
    void addButton(TreeViewButton* button);
    const QList<TreeViewButton*>& buttons() const { return m_buttons; }
    // The button at a viewport position, or null.
    TreeViewButton* buttonAt(const QPoint& pos, QModelIndex* index = nullptr) const;

    // True while the view restores its own current row (no selection signals are sent then).
    bool isRestoring() const { return m_silent; }
    // Whether the row may become current under the selectable check.
    bool isIndexSelectable(const QModelIndex& index) const;

public slots:
    // Re-reads the model (re-attaching it) and restores current row, expansion, scroll and column
    // widths. Subclasses that override it need not call it; rows that vanished are reported anyway.
    virtual void resetModel();
    // Asks for a reset soon; many requests give one reset.
    void requestReset();
    // Resets at once (what a requested reset does when its time comes), reporting vanished rows.
    void resetNow();

signals:
    // The current row changed (also to no row).
    void sigSelectionChanged();
    // The current row is about to change.
    void sigSelectionChangeSoon();
    // The selection changed and is applied: a mouse press makes the row current before it selects it,
    // so whoever reads the selected rows listens here rather than to sigSelectionChanged.
    // Also sent while the view restores its rows after a reset.
    void sigSelectionApplied();
    // Rows whose ids were there before a reset and are gone after it.
    void sigItemDeleted(std::vector<int> ids);
    void sigButtonClicked(const QModelIndex& index, TreeViewButton* button);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event = nullptr) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void runScheduledReset();

private:
    friend class TreeSelectionModel;
    static void notifyCallback(int event, void* data, void* context);
    void collectIds(const QModelIndex& parent, std::vector<int>& ids) const;
    QList<int> toggledIds() const;
    void applyToggled(const QList<int>& ids);
    bool branchHit(const QPoint& pos, QModelIndex* index) const;

    bool m_autoExpand;
    bool m_selectableCheck = false;
    bool m_performance = false;
    bool m_silent = false;
    QTimer* m_resetTimer;
    TreeViewState m_state;
    QList<TreeViewButton*> m_buttons;
    TreeViewButton* m_pressedButton = nullptr;
    QPersistentModelIndex m_pressedIndex;
    bool m_subscribed = false;
    bool m_inReset = false;
    std::vector<int> m_knownIds;
};
