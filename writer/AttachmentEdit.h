#pragma once
// The composer's attachment strip: one entry per attached file (icon, name, size) side by side, one to
// three rows high; entries are opened, renamed (the name the mail gives the file), deleted and
// selected here. It tells the composer when it becomes empty or not.
#include <QListWidget>
#include <QStringList>

class QAction;
class QUrl;

class AttachmentEdit : public QListWidget {
    Q_OBJECT
public:
    // Roles of an entry.
    enum Role {
        PathRole = 256,
        SizeTextRole = 257,
        NameRole = 258,            // the shown name, handed to the engine with the path
        SizeRole = 259,
        SensitiveWordsRole = 260   // words of the sensitive-word step found in the name
    };
    enum { RowHeight = 26, MaxHeight = 78 };

    explicit AttachmentEdit(QWidget* parent = nullptr);

    // Appends an entry for each file (blank entries skipped); returns the last folder met (folders
    // are not attached), empty when none.
    QString addFiles(const QStringList& paths);
    // Bytes of every entry together.
    qint64 totalSize() const;
    QStringList paths() const;
    // (path, shown name) of every entry in order.
    QList<QPair<QString, QString>> attachments() const;

    void setModify(bool modified) { m_changed = modified; }
    bool isModify() const { return m_changed; }
    void adjustHeight();
    // The address that opens an entry's file with the desktop's program for it.
    static QUrl fileUrl(const QString& path);
    void checkEmpty();

signals:
    void sigHide();
    void sigShow();

public slots:
    void slotOpen();
    void slotRename();
    void slotDelete();
    void slotSelectAll();
    void slotDoubleClidked(QListWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void open(QListWidgetItem* item);

    bool m_changed = false;
    QAction* m_openAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
};
