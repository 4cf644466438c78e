#pragma once
// The address book page of the main window: the engine's contacts and groups with search, editing,
// group membership, and writing mail to the chosen contacts (the main window opens the composer on
// sigClickedSendMail / sigClickedSendOneMail).
#include "gantry/QssWidget.h"

#include <QList>
#include <QString>

class ContactListModel;
class PageNavigation;
class QListWidget;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class SearchEdit;
struct ContactRecord;

class AddressBook : public QssWidget {
    Q_OBJECT
public:
    // The one address book, created on the first call without parent.
    static AddressBook* instance();
    ~AddressBook() override;

    // The page the main window puts into its client stack.
    QWidget* getMainWindow() { return this; }
    PageNavigation* pageNavigation() const { return m_pageNavigation; }
    // Qt::Horizontal: the details beside the list; Qt::Vertical: below it.
    void setViewOrientation(Qt::Orientation orientation);
    Qt::Orientation viewOrientation() const;
    // The account the main window has current; new contacts entered here belong to nobody's mail.
    void setCurrentMailID(int accountId);
    int currentAccountId() const { return m_accountId; }
    // Adds the address of an entry ("Name <address>" or a bare address) unless it is in the book;
    // returns the entry's id, -1 when the entry holds no valid address.
    int newContact(const QString& entry, const int& accountId);

    // What the page shows: the chosen group (-1: all contacts) and the search text.
    void showGroup(int groupId);
    int shownGroup() const { return m_groupId; }
    void setSearchText(const QString& text);
    // The ids of the chosen rows, in list order.
    QList<int> selectedIds() const;
    void selectIds(const QList<int>& ids);
    ContactListModel* model() const { return m_model; }

signals:
    void sigClickedSendMail(QList<int> contactIds);
    void sigClickedSendOneMail(QString address);
    void sigClickedViewContact(QString address);
    void sigTitleStartClicked();
    void sigTitleViewClicked();

public slots:
    // Re-reads the engine's contacts and groups (queued from the bus when the book changed).
    void reload();
    void slotWriteMail();
    void slotNewContact();
    void slotNewGroup();
    void slotEditSelected();
    void slotDeleteSelected();
    void slotAddSelectedToGroup(int groupId);
    void slotRemoveSelectedFromGroup();

private:
    AddressBook();
    static void notifyCallback(int event, void* data, void* context);
    void fillGroups();
    void fillEntries();
    void updateDetails();
    void showContextMenu(const QPoint& pos);
    void onActivated(const QModelIndex& index);

    int m_accountId = -1;
    int m_groupId = -1;
    QString m_searchText;
    PageNavigation* m_pageNavigation;
    QListWidget* m_groupList;
    SearchEdit* m_searchEdit;
    QPushButton* m_newContactBtn;
    QPushButton* m_newGroupBtn;
    QPushButton* m_writeBtn;
    QPushButton* m_deleteBtn;
    QSplitter* m_splitter;
    QTableView* m_table;
    ContactListModel* m_model;
    QLabel* m_detailName;
    QLabel* m_detailEmail;
    QLabel* m_detailGroups;
    QPushButton* m_detailWriteBtn;
    QPushButton* m_detailViewBtn;
};
