#pragma once
// The list pane of the main window: title with the folder's mail count, quick and advanced search,
// the sort bar, the list view and the bar that offers to collect older mails of the folder.
#include "marrow/MarrowTypes.h"
#include "gantry/QssWidget.h"

#include <QMap>

class MailListHeaderAbv;
class MailListView;
class MailSearchEdit;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class SearchconditionWget;
class SeniorSearchWget;
class TreeView;

class MailList : public QssWidget {
    Q_OBJECT
public:
    explicit MailList(QWidget* parent = nullptr);
    ~MailList() override;

    MailListView* mailListView() const { return m_view; }
    MailSearchEdit* searchEdit() const { return m_searchEdit; }
    SeniorSearchWget* searchPanel() const { return m_panel; }
    SearchconditionWget* conditionPopup() const { return m_popup; }
    MailListHeaderAbv* sortBar() const { return m_sortBar; }
    QCheckBox* advancedToggle() const { return m_toggle; }
    QPushButton* syncOldButton() const { return m_syncOldButton; }
    QPushButton* moreButton() const { return m_moreButton; }
    QString titleText() const;
    bool isStacked() const { return m_stacked; }
    int orientation() const { return m_orientation; }
    QString contactName() const { return m_contactName; }

    void setOrientation(int orientation);
    // Connects the folder tree: a folder change withdraws the running search.
    void initAfterShown(TreeView* folderTree);
    void viewContactMails(int accountId, const QString& address);
    // The address book's "view contact" request: the account of the first selected mail, or the
    // current folder's account when no mail is selected.
    void viewContactFromAddressBook(const QString& address);
    static void notifyCallback(int event, void* data, void* context);

signals:
    // A folder finished loading; the main window collects its older mail if that was asked for.
    void sigFolderReady(int folderId);

public slots:
    void onNotify(int event, int mfID);
    void slot_update(int iType, bool bCheck);
    void slot_focusOut();
    void slot_clear();
    void slotSyncData(QMap<int, QString> map);
    void slotRowCountChanged();
    void onFolderSelectionChanged();
    void updateSyncOldBar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onKeysChanged();
    void onAdvancedToggleClicked();
    void placeConditionPopup();
    void showSyncOldMenu();
    void syncOld(int count);
    void resetSearch();
    void updateTitle();

    QLabel* m_title;
    QSpacerItem* m_spacer;
    MailSearchEdit* m_searchEdit;
    MailListView* m_view;
    QPushButton* m_searchAllButton;
    QPushButton* m_syncOldButton;
    QPushButton* m_moreButton;
    QCheckBox* m_toggle;
    SeniorSearchWget* m_panel;
    SearchconditionWget* m_popup;
    MailListHeaderAbv* m_sortBar;
    QHBoxLayout* m_topLayout = nullptr;
    bool m_stacked = false;
    int m_orientation = 2;
    QString m_contactName;
};
