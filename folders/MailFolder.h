#pragma once
// The folder tree of the main window's left pane: it shows the whole folder model, makes the chosen
// folder the engine's current folder, keeps the folder actions in step with it, offers a context menu
// per folder type, runs the folder operations behind the shared actions (so the main tool bar runs
// the same ones) and takes mail dropped from the mail list.
#include "FolderActions.h"
#include "gantry/TreeView.h"

#include <optional>
#include <vector>

class QMenu;
class QMimeData;

class MailFolder : public TreeView {
    Q_OBJECT
public:
    explicit MailFolder(QWidget* parent = nullptr);

    // Called once the main window is shown: selects the start folder.
    void initAfterShown();

    bool isRestoreBlocked() const { return m_restoreBlocked; }
    int fallbackFolderID() const { return m_fallbackFolder; }

    // The start folder: the saved folder id when it still exists, else the first child of the
    // first account node; invalid when there is none.
    static QModelIndex startFolderIndex(std::optional<int> saved);
    // The folder to show when the selected one disappears: the next row, the previous one when it
    // is the last, the parent when it is the only one.
    static int fallbackFor(const QModelIndex& selected);
    // What the action states depend on, read from the engine for the folder now shown.
    static FolderActions::Context contextFor(int folderId);
    // Applies the states to the shared actions.
    static void applyStates(const FolderActions::States& states);

    // The context menu of a row (the caller owns it); null for an invalid row.
    QMenu* createMenu(const QModelIndex& index);
    // Whether mail may be dropped on the row now.
    bool dropAllowedAt(const QModelIndex& index) const;
    // Moves the mail of an "application/x-emailIDs" payload to the row's folder when allowed and
    // the drag comes from our own mail list. True when mail was moved.
    bool dropMails(const QMimeData* data, const QModelIndex& target, const QObject* source);

public slots:
    void resetModel() override;
    void slotPopupMenu(QModelIndex index);
    void slotSelectionChanged();

    // Handlers of the shared folder actions.
    void slotNewFolder();
    void slotRenameFolder();
    void slotDeleteFolder();
    void slotDeleteArchive();
    void slotArchiveImport();
    void slotArchiveExport();
    void slotArchiveSubImport();
    void slotArchiveSubExport();
    void slotMarkAllRead();
    void slotClearFolder();
    void slotImportMail();

signals:
    // "receive mail" and "account setting" of an account's menu; the main window connects its tool bar.
    void sigReceiveMail();
    void sigAccountSetting();
    // Sent while the folder switches, before other receivers of sigSelectionChanged run: the mail
    // list drops its scroll target.
    void sigResetScrollTarget();
    // The phone number of the current account's service (empty when none).
    void sigNimboPhone(QString phone);
    // An engine work (an import into a folder) started: the program shows its progress.
    void sigWorkStarted(int workId, QString title);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void slotItemDeleted(std::vector<int> ids);

private:
    void selectStartFolder();
    QString askDirectory();
    void collapseLabelNode();
    static void report(const QString& title, const QString& text);

    bool m_restoreBlocked = true;
    int m_fallbackFolder = -1;
    bool m_resetting = false;
};
