#pragma once
// The list of mails in the list pane: the shared mail list model in a column layout or a compact
// two-line layout, a saved view state and id selection per folder, the enabling of the shared
// actions that depend on the selection, read and star toggles from the row icons, opening mails
// and dragging the selected ids to the folder tree.
#include "gantry/TreeView.h"

#include <QMap>
#include <QPoint>
#include <QSet>
#include <QVector>

class MailListCommands;
class MailListDelegate;
class MailListDelegateLR;
class MailListViewState;
class QAbstractItemDelegate;
class QMimeData;

class MailListView : public TreeView {
    Q_OBJECT
public:
    explicit MailListView(QWidget* parent = nullptr);
    ~MailListView() override;

    QSet<int> selectedMailIDs() const;
    void initAfterShown();
    void keepScrollTarget(bool keepTop, int mailID);
    void resetScrollTarget();
    void setLayoutMode(int mode);
    int layoutMode() const { return m_layoutMode; }
    // Saves the leaving folder's state whenever the folder tree is about to change its folder.
    void connectFolderTree(TreeView* folderTree);
    MailListViewState* mailListState();
    bool isMailSelected(const QModelIndex& index) const;
    void selectIndex(const QModelIndex& index);
    QModelIndex currentMailIndex();
    int visibleMails(QVector<int>* out);
    bool isAtEnd() const;
    TreeViewState* currentState() override;

    // The drag payload of the current selection ("application/x-emailIDs").
    QMimeData* selectionMimeData() const;
    int scrollTarget() const { return m_scrollTarget; }
    // How many full re-reads of the model ran, and how many changes needed only a repaint.
    int fullResetCount() const { return m_fullResets; }
    int repaintOnlyCount() const { return m_repaintOnly; }
    // The mouse buttons of the last press on the view (the context menu opens on a right press).
    Qt::MouseButtons lastPressButtons() const { return m_pressButtons; }
    // Where, and with which keys held, the last left press on the rows was.
    QPoint lastPressPos() const { return m_pressPos; }
    Qt::KeyboardModifiers lastPressModifiers() const { return m_pressModifiers; }
    MailListCommands* commands() const { return m_commands; }

public slots:
    void resetModel() override;
    void doubleClick(QModelIndex index);
    void slotSelectionChanged();
    void newWindowOpen();
    void onStarClicked(int mailID);
    void onReadedClicked(int mailID);

signals:
    void sigMailSelectionChanged();
    // A mail to open: in a reader window, or (isDraft) in a writer window to edit again.
    void sigOpenMail(int mailId, bool isDraft);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractItemDelegate* delegateFor(int mode);
    void applyColumns(int mode);
    void fitColumns(int mode);
    void selectFirstMail();
    // Selects the mail under the last left press when it is not selected yet.
    void selectPressedMail();
    void saveViewState();
    void saveLeavingFolder();
    void onButtonClicked(const QModelIndex& index, TreeViewButton* button);
    void onItemsDeleted(std::vector<int> ids);
    // The list's rows in order (group id, then its mails, per group).
    QVector<int> listSignature() const;

    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers = Qt::NoModifier;
    Qt::MouseButtons m_pressButtons = Qt::NoButton;
    MailListCommands* m_commands = nullptr;
    QMap<int, MailListViewState*> m_states;
    int m_folder = -1;
    int m_folderBeforeReset = -1;
    bool m_shown = false;
    int m_scrollTarget = -1;
    bool m_scrollTargetLocked = false;
    int m_scrollHint = 1;
    MailListDelegate* m_columnDelegate = nullptr;
    MailListDelegateLR* m_twoLineDelegate = nullptr;
    int m_layoutMode = 2;
    TreeViewButton m_buttons[3];
    QVector<int> m_signature;
    bool m_attached = false;
    int m_fullResets = 0;
    int m_repaintOnly = 0;
};
