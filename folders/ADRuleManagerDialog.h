#pragma once
// "Manage Rule": the filter rules of each account that is not IMAP, in the order the engine applies
// them: add, edit, delete, reorder, switch on and off, and run them at once over a folder's mail.
// The dialog edits copies of the lists and stores every list, by its account's id, when it goes.
#include "gantry/Dialog.h"
#include "marrow/MailFiterBase.h"

#include <QList>
#include <functional>

class ComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

class ADRuleManagerDialog : public Dialog {
    Q_OBJECT
public:
    // Runs the batch runner's prepared task of that type in the program's progress dialog, which starts
    // it and shows it until it ends; set once by the program.
    using ProgressShower = std::function<void(int taskType, const QString& title)>;
    static void setProgressShower(ProgressShower shower);

    explicit ADRuleManagerDialog(QWidget* parent = nullptr);
    ~ADRuleManagerDialog() override;

    ComboBox* accountCombo() const { return m_accountCombo; }
    QTableWidget* ruleTable() const { return m_ruleTable; }
    QTextEdit* descriptionEdit() const { return m_descriptionEdit; }
    QLineEdit* folderEdit() const { return m_mailfolderEdit; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* shiftUpButton() const { return m_shiftUpButton; }
    QPushButton* shiftDownButton() const { return m_shiftDownButton; }
    QPushButton* execButton() const { return m_execButton; }
    int execFolderId() const { return m_execFolderId; }
    void setExecFolderId(int folderId);
    QList<MailFiterBase> currentRules() const;
    int currentAccountID() const;
    // The engine work the last "Immediate Execution" started, -1 when none.
    int lastWorkId() const { return m_lastWorkId; }

protected slots:
    void slotAccountChanged(int index);

private:
    void refreshTable(const QList<MailFiterBase>& rules, int currentRow, bool resetFolder);
    QList<MailFiterBase>* currentList();
    void onSelectionChanged();
    void onNew();
    void onEdit();
    void onDelete();
    void onShift(int delta);
    void onPickFolder();
    void onExecute();
    void storeAll();

    ComboBox* m_accountCombo = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_shiftUpButton = nullptr;
    QPushButton* m_shiftDownButton = nullptr;
    QTableWidget* m_ruleTable = nullptr;
    QTextEdit* m_descriptionEdit = nullptr;
    QLineEdit* m_mailfolderEdit = nullptr;
    QPushButton* m_openMailfoderButton = nullptr;
    QPushButton* m_execButton = nullptr;
    QList<QList<MailFiterBase>> m_ruleLists;
    int m_execFolderId = -1;
    int m_lastWorkId = -1;
};
