#pragma once
// The attachment manager: the attachments of all stored mail by folder, narrowed by name, sorted
// by a column; open, save, forward in a new mail, take out of the index, or open the mail that
// carries one. The folder picker is on the left, the table on the right; the commands go through
// the shared actions 38 to 42, which at most one manager window serves at a time.
#include "gantry/StretchWidget.h"

#include <functional>

class AttachmentTableModel;
class AttachmentTableView;
class MailFolderView;
class QLabel;
class QPushButton;
class SearchEdit;
class TitleBar;

class AttachmentManageWindow : public StretchWidget
{
    Q_OBJECT
public:
    explicit AttachmentManageWindow(QWidget* parent = nullptr);
    ~AttachmentManageWindow() override;

    void showMaximized();

    // The commands (the actions and buttons run these).
    void openAttachment();
    void saveAttachment();
    void deleteAttachment();
    void openMail();
    void forwardAttachment();
    // Searches the selected folder with the search box's text.
    void search();

    // Asks before deleting; tests answer in its place.
    using Confirm = std::function<bool()>;
    void setDeleteConfirmation(Confirm confirm) { m_confirmDelete = std::move(confirm); }

    AttachmentTableView* table() const { return m_table; }
    MailFolderView* folderView() const { return m_folderView; }
    SearchEdit* searchEdit() const { return m_searchEdit; }
    QLabel* titleLabel() const { return m_tableTitleLabel; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* forwardButton() const { return m_forwardButton; }
    QPushButton* deleteButton() const { return m_deleteAttachmentButton; }
    QPushButton* openMailButton() const { return m_openMailButton; }
    int searchedFolder() const { return m_lastFolder; }

protected:
    // Opens with the keys in the search box: what a person types at once narrows the list by name.
    void showEvent(QShowEvent* event) override;

private:
    void wire();
    void selectFirstFolder();
    void updateButtons();

    TitleBar* m_titleBar;
    QPushButton* m_openButton;
    QPushButton* m_saveButton;
    QPushButton* m_forwardButton;
    QPushButton* m_deleteAttachmentButton;
    QPushButton* m_openMailButton;
    MailFolderView* m_folderView;
    QLabel* m_tableTitleLabel;
    SearchEdit* m_searchEdit;
    bool m_clearingSearch = false;   // the window empties the search box itself
    AttachmentTableView* m_table;
    AttachmentTableModel* m_model;
    int m_lastFolder = -1;
    Confirm m_confirmDelete;
};
