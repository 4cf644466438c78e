#pragma once
// The one-line editor of one recipient chip: looks the typed text up in the contact directory after a
// pause and offers the matches in a popup; a chosen contact fills the editor, a chosen group goes to
// the bar as its members. Keys on an empty editor move through the bar's chips; pasted files become
// attachments.
#include <QLineEdit>
#include <QSet>

class AddressListModel;
class QAction;
class QListView;
class QModelIndex;
class QTimer;

class AddressLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // The pause after the last keystroke before the directory is asked, and the rows shown at most.
    enum { SearchDelayMs = 350, MaxPopupRows = 12, PopupRowHeight = 24 };

    explicit AddressLineEdit(QWidget* parent = nullptr);
    ~AddressLineEdit() override;

    QListView* popup() const { return m_listView; }
    AddressListModel* model() const { return m_model; }
    // Completes from a popup row: true when a group was expanded (its members went to the bar).
    bool completeFromIndex(const QModelIndex& index);
    // Appends "name<address>;" for each member, sub-groups expanded once each.
    void expandGroup(int groupId, QString& out, QSet<int>& visited);
    void pasteFromClipboard();

signals:
    void sigAddAttachmentList(QStringList& fileNames);
    void sigAddMailList(QStringList& entries);
    void sigSelectAll();
    void sigDeleteSelected();
    void sigPaste();
    void sigCut();
    void sigCopy();
    void sigLeft();
    void sigShiftHome();
    void sigHome();
    void sigBackspace();
    void sigMousePressed(bool pressed);
    void sigSetText();

public slots:
    void slotSearchAddress();

protected slots:
    void slotUpdateListWidget();
    void slotCompleteText(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static void notifyCallback(int event, void* data, void* context);
    void finishWithEnter();

    QListView* m_listView = nullptr;
    AddressListModel* m_model = nullptr;
    QTimer* m_searchTimer = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    bool m_mousePressed = false;
};
