#pragma once
// The selection of one folder of the mail list as a set of engine mail ids with an anchor: the mouse
// and keyboard rules that change it and the signal that tells the view. Group rows are never selected.
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <vector>

class IdSelectionModel : public QObject {
    Q_OBJECT
public:
    // Where a row stands in list order: (group row, row in group); a group counts as row 0.
    struct Position {
        int group = -1;
        int row = -1;
        bool isValid() const { return group >= 0 && row >= 0; }
    };

    IdSelectionModel(QObject* view, int folderId);
    ~IdSelectionModel() override;

    QSet<int>& selectedIDs() { return m_selected; }
    int anchor() const { return m_anchor; }
    int folderId() const { return m_folderId; }
    bool isSelected(const QModelIndex& index) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void selectIndex(const QModelIndex& index);
    void clear();
    void removeIDs(const std::vector<int>& ids);
    int selectNext();
    int selectPrevious();
    void selectNeighbour();
    void stepOff(int mailId);
    QModelIndex currentIndex() const;
    void range(int fromId, int toId, QVector<int>* out) const;

    // The mouse rule for a click at view x with these modifiers (onClicked feeds it the cursor).
    void applyClick(const QModelIndex& index, int x, Qt::KeyboardModifiers modifiers);
    // Ctrl+A: every mail of the list.
    void selectAll();
    // Whether a change is still waiting for its debounced sigSelectionChanged.
    bool changePending() const { return m_timer.isActive(); }

    static Position positionOf(int id);

public slots:
    void onClicked(const QModelIndex& index);
    void onItemDeleted(std::vector<int> ids);

signals:
    void sigSelectionChanged();

private:
    bool isShownFolder() const;
    void moveTo(int id);
    void repaintView();
    // Mails from start (inclusive) to end (exclusive) in list order, appended to out.
    static void appendRange(Position start, Position end, QVector<int>* out);

    QObject* m_view;
    QSet<int> m_selected;
    int m_folderId;
    int m_anchor = -1;
    QTimer m_timer;
};
