#pragma once
// The commands on the selected mails of the main list: the handlers of the shared mail actions
// (delete, completely delete, spam, read, star, move, copy, export, a filter rule from a mail) over the engine's bulk calls,
// the Delete and Shift+Delete keys, and the list's context menu.
#include <QObject>
#include <QVector>

class MailListView;
class QMenu;
class QModelIndex;

class MailListCommands : public QObject {
    Q_OBJECT
public:
    explicit MailListCommands(MailListView* view);

    // The selection of the shown folder, in the form the engine's bulk calls take.
    QVector<int> selectedIds() const;
    // The context menu for a press on that row, built but not run (the caller owns it). A group row
    // with at most one mail selected gives an empty menu.
    QMenu* contextMenu(const QModelIndex& pressed);
    // A composer on the mail in the writer mode (reply, reply all, forward, edit again), shown.
    static void openWriter(int mailId, int mode);

public slots:
    // The view's pressed signal: on a right press, select the row when it is not, and run the menu.
    void slotPopupMenu(const QModelIndex& index);
    void deleteMails();
    void completelyDeleteMails();
    void spamMails();
    void markReaded();
    void markStar();
    void moveMails();
    void copyMails();
    void exportMails();
    // "Create Distribution Rule": the rule editor prefilled from the first selected mail.
    void createRule();
    // The Delete key, with or without modifiers: the delete action when it is offered, else nothing (a
    // key never deletes for good: that stays behind its question in the menus and the tool bar). True
    // when the key was Delete.
    bool handleDeleteKey(int key);

private:
    // The target folder from the folder picker in the given mode; -1 when cancelled.
    int pickFolder(int mode, const QVector<int>& ids);
    void editAgain(int mailId);

    MailListView* m_view;
};
