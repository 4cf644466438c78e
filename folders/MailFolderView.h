#pragma once
// The compact folder tree of the folder pickers: one account's folders (or all of them), with what
// may not be picked hidden or refused, reporting the picked folder id. In archive mode it lists the
// archive folders over the shared archive model, where a click ticks a row with its subtree. The keys
// are the tree's own: the arrows move the current row, Enter goes on to the dialog's default button.
#include "gantry/TreeView.h"

class MailFolderView : public TreeView {
    Q_OBJECT
public:
    MailFolderView(const QModelIndex& root, bool flag, bool compact, bool archiveMode, bool showCheckBoxes);

    // The picked folder: the first selected row when it passes the pick test, else -1.
    int selectedFolderID() const;
    // The folder of the current row when it may be chosen, else -1. A mouse press makes a row current
    // before it is selected: who reacts to the current row's change reads it here.
    int currentFolderID() const;

    void setTopLevelSelectable(bool on);
    void setOtherFoldersSelectable(bool on);
    void setDraftsSelectable(bool on);
    void setParentPickMode(bool on);

    bool archiveMode() const { return m_archiveMode; }
    bool showCheckBoxes() const { return m_showCheckBoxes; }

    void setRootIndex(const QModelIndex& root) override;

public slots:
    void resetModel() override;

private:
    void hideCommonFoldersRow();

    bool m_archiveMode;
    bool m_showCheckBoxes;
    int m_rootId = -1;
};
