#pragma once
// What the mail list keeps per folder: the tree view's saved state (scroll, column widths, top mail,
// first-mail flag) and the folder's own id selection.
#include "gantry/TreeViewState.h"

#include <QSet>

class IdSelectionModel;
class MailListView;

class MailListViewState : public TreeViewState {
public:
    MailListViewState() = default;
    MailListViewState(MailListView* view, int folderId);
    // A copy keeps the saved view state; its selection starts empty (a new model for the same folder).
    MailListViewState(const MailListViewState& other);
    MailListViewState& operator=(const MailListViewState& other);
    ~MailListViewState() override;

    IdSelectionModel* selectionModel() const { return m_selection; }
    // The folder's selected ids; an empty set when the state has no selection model.
    QSet<int>& selectedIDs();

private:
    IdSelectionModel* m_selection = nullptr;
    QSet<int> m_none;
    MailListView* m_view = nullptr;
    int m_folderId = -1;
};
