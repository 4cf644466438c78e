#pragma once
// The strip of a mail's attachments under the header of a reading pane: one item per attachment
// (icon, name, size) in the engine's order, the search keys highlighted in the names, folded to a
// short height when the mail has many attachments, and a context menu to open, open with another
// program, copy as file references, save the chosen ones or save all.
#include <QListWidget>

class QAction;
class QMenu;
class QPushButton;
class QssWidget;
class QLabel;

class AttachmentList : public QListWidget
{
    Q_OBJECT
public:
    // Item roles (the composer's attachment strip paints with the same delegate).
    enum Role { EntryRole = Qt::UserRole + 1, KeysRole = Qt::UserRole + 9, SizeTextRole = Qt::UserRole + 18 };

    explicit AttachmentList(QWidget* parent = nullptr);
    ~AttachmentList() override;

    void setMailID(int mailId);
    int mailID() const { return m_mailID; }
    // The heights of the strip unfolded and folded.
    int expandedHeight() const;
    int collapsedHeight() const;
    bool isExpanded() const { return m_expanded; }

    // The rows chosen, in order.
    QList<int> selectedRows() const;
    // The attachment of a row written into the engine's cache; empty when it cannot be read.
    QString pathOf(int row) const;
    // The attachments of several rows, from one reading of the mail; empty where one cannot be read.
    QStringList pathsOf(const QList<int>& rows) const;
    // The commands of the menu.
    void openCurrent();
    void openCurrentWithChooser();
    void copySelected();
    void saveSelected();
    void saveAll();
    // Saves the rows into a folder under their own (made safe) names, never replacing a file;
    // returns the files written.
    QStringList saveRowsTo(const QList<int>& rows, const QString& dir) const;

    QMenu* contextMenu() const { return m_menu; }
    QMenu* openWithMenu() const { return m_openWithMenu; }
    // Fills the menu for the current selection, as a right click does, without showing it.
    bool prepareContextMenu();
    QPushButton* hideButton() const { return m_hideButton; }
    QPushButton* showButton() const { return m_showButton; }
    QWidget* foldStrip() const;

public slots:
    void updateKeys();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The readable rows' paths and shown names, in order.
    void pathsAndNames(const QList<int>& rows, QStringList* paths, QStringList* names) const;
    void expand();
    void collapse();
    int lastItemBottom() const;

    int m_mailID = -1;
    QListWidgetItem* m_lastItem = nullptr;
    bool m_expanded = false;
    QssWidget* m_hideAttachmentWidget;
    QPushButton* m_hideButton;
    QPushButton* m_showButton;
    QssWidget* m_lineWidget;
    QLabel* m_label;
    QMenu* m_menu;
    QMenu* m_openWithMenu;
    QAction* m_openAction;
    QAction* m_selectProgramAction;
};
