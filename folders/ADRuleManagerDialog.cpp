/*
 * Edits the filter rules of every account that is not IMAP and runs them on a chosen folder. The
 * constructor loads one rule list per such account into m_ruleLists, in the same order as the
 * account combo's items, so combo index i always pairs with m_ruleLists[i]. Each handler changes
 * the current account's list through currentList(), then rebuilds the table with refreshTable and
 * resets the buttons and description with onSelectionChanged. The lists reach the store in
 * storeAll, which the destructor calls. onExecute first saves the current list, then starts a
 * filtering run through the process-wide CCommonAsyncWithProcess runner.
 */
#include "ADRuleManagerDialog.h"
#include "FolderNames.h"

#include "FoldersResources.h"
#include "ADRuleNewDialog.h"
#include "FileDialog.h"
#include "MailFolderModel.h"
#include "gantry/ComboBox.h"
#include "gantry/Messagebox.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/CCommonAsyncWithProcess.h"
#include "marrow/IFilterRule.h"
#include "marrow/IMailFolder.h"
#include "tessel/Log.h"
#include "tessel/Singleton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A function-local static, so every dialog shares one hook, built on first use; it tests false
// until setProgressShower installs one, and onExecute then starts the runner itself.
ADRuleManagerDialog::ProgressShower& progressShower()
{
    static ADRuleManagerDialog::ProgressShower shower;
    return shower;
}
}

// Replaces the hook for every later run; passing a shower that tests false brings back the direct
// start in onExecute.
void ADRuleManagerDialog::setProgressShower(ProgressShower shower)
{
    progressShower() = std::move(shower);
}

ADRuleManagerDialog::ADRuleManagerDialog(QWidget* parent)
    : Dialog(tr("Manage Rule"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    InitFoldersResources();
    setStyleSheet(ReadAllText(QStringLiteral(":/rs/adrulemanagerdialog.qss")));
    m_accountCombo = new ComboBox;
    m_accountCombo->setObjectName(QStringLiteral("m_accountCombo"));
    // A null name leaves the object name unset; every button gets the "common" property, which
    // stylesheet selectors can match.
    auto textButton = [](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        if (name)
            b->setObjectName(QString::fromLatin1(name));
        b->setProperty("common", true);
        return b;
    };
    m_newButton = textButton(tr("New Rule"), "newButton");
    m_editButton = textButton(tr("Edit"), nullptr);
    m_deleteButton = textButton(tr("Delete"), nullptr);
    m_shiftUpButton = textButton(tr("Shift Up"), nullptr);
    m_shiftDownButton = textButton(tr("Shift Down"), nullptr);
    m_execButton = textButton(tr("Immediate Execution"), "execButton");
    // Column 0 holds a checkbox widget with no item, column 1 the rule's name; row r shows rule r
    // of the current list, and names change only through the editor dialog.
    m_ruleTable = new QTableWidget(0, 2);
    m_ruleTable->setObjectName(QStringLiteral("m_ruleTable"));
    m_ruleTable->setHorizontalHeaderLabels({tr("Enable"), tr("Rule(Perform in display order)")});
    m_ruleTable->verticalHeader()->hide();
    m_ruleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ruleTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ruleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = m_ruleTable->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 56);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    m_descriptionEdit = new QTextEdit;
    m_descriptionEdit->setObjectName(QStringLiteral("m_descriptionEdit"));
    m_descriptionEdit->setReadOnly(true);
    m_descriptionEdit->setWordWrapMode(QTextOption::WordWrap);
    m_mailfolderEdit = new QLineEdit;
    m_mailfolderEdit->setObjectName(QStringLiteral("m_mailfolderEdit"));
    m_mailfolderEdit->setReadOnly(true);
    m_openMailfoderButton = new QPushButton;
    m_openMailfoderButton->setObjectName(QStringLiteral("m_openMailfoderButton"));
    m_openMailfoderButton->setToolTip(tr("Choose the folder"));

    // The accounts that keep rules here, with their lists; the current account is chosen first.
    std::vector<MailAccount> accounts;
    AccountMgr::Instance()->GetAllBySeq(accounts);
    MailAccount current;
    AccountMgr::Instance()->currentAccount(current);
    // IMAP accounts are skipped, and each other account adds a combo item and a rule list in step,
    // which keeps the index pairing that currentList, currentRules and storeAll rely on. Selecting
    // the current account here calls no slot, because the signals are connected further down.
    for (const MailAccount& a : accounts) {
        if (a.IsImap())
            continue;
        m_accountCombo->addItem(a.address, a.id);
        QList<MailFiterBase> rules;
        IFilterRule::getInstance()->all(a.id, rules);
        m_ruleLists.append(rules);
        if (a.id == current.id)
            m_accountCombo->setCurrentIndex(m_accountCombo->count() - 1);
    }

    auto* layout = new QVBoxLayout(middleWidget());
    layout->setSpacing(10);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* accountRow = new QHBoxLayout;
    accountRow->setSpacing(10);
    accountRow->setContentsMargins(0, 0, 0, 0);
    auto* accountLabel = new QLabel(tr("This rule applies to") + QStringLiteral(":"));
    accountLabel->setObjectName(QStringLiteral("accountLabel"));
    accountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    accountRow->addWidget(accountLabel);
    accountRow->addWidget(m_accountCombo, 1);
    layout->addLayout(accountRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {m_newButton, m_editButton, m_deleteButton})
        buttonRow->addWidget(b);
    buttonRow->addStretch();
    buttonRow->addWidget(m_shiftUpButton);
    buttonRow->addWidget(m_shiftDownButton);
    layout->addLayout(buttonRow);
    layout->addWidget(m_ruleTable);
    layout->addWidget(m_descriptionEdit);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(m_mailfolderEdit);
    folderRow->addWidget(m_openMailfoderButton);
    folderRow->addSpacing(10);
    folderRow->addWidget(m_execButton);
    layout->addLayout(folderRow);
    setFixedSize(610, 490);

    connect(m_accountCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ADRuleManagerDialog::slotAccountChanged);
    connect(m_ruleTable, &QTableWidget::itemSelectionChanged, this, &ADRuleManagerDialog::onSelectionChanged);
    // Emitting clicked runs onEdit even while the Edit button is disabled; onEdit checks the
    // current row itself.
    connect(m_ruleTable, &QTableWidget::cellDoubleClicked, m_editButton, [this] { emit m_editButton->clicked(); });
    connect(m_newButton, &QPushButton::clicked, this, &ADRuleManagerDialog::onNew);
    connect(m_editButton, &QPushButton::clicked, this, &ADRuleManagerDialog::onEdit);
    connect(m_deleteButton, &QPushButton::clicked, this, &ADRuleManagerDialog::onDelete);
    connect(m_shiftUpButton, &QPushButton::clicked, this, [this] { onShift(-1); });
    connect(m_shiftDownButton, &QPushButton::clicked, this, [this] { onShift(1); });
    connect(m_openMailfoderButton, &QPushButton::clicked, this, &ADRuleManagerDialog::onPickFolder);
    connect(m_execButton, &QPushButton::clicked, this, &ADRuleManagerDialog::onExecute);

    // With no list, onSelectionChanged disables Edit, Delete and the shift buttons, because
    // nothing is selected. The message is written after that call because onSelectionChanged
    // clears the description.
    if (m_ruleLists.isEmpty()) {
        // Rules are kept for POP3 accounts: without one there is nothing to manage.
        for (QWidget* w : std::initializer_list<QWidget*>{m_accountCombo, m_newButton, m_ruleTable, m_openMailfoderButton,
                                                          m_execButton})
            w->setEnabled(false);
        onSelectionChanged();
        m_descriptionEdit->setPlainText(tr("Filter rules are kept for POP3 accounts; there is no POP3 account."));
        return;
    }
    // resetFolder set to true points the run at the current account's inbox. The explicit emit
    // sets the buttons and description even when the table is empty and no row could be made
    // current.
    refreshTable(*currentList(), -1, true);
    if (m_ruleTable->rowCount() > 0)
        m_ruleTable->setCurrentCell(0, 0);
    emit m_ruleTable->itemSelectionChanged();
}

// The lists are stored whichever button closed the dialog.
ADRuleManagerDialog::~ADRuleManagerDialog()
{
    storeAll();
}

// The loop stops at the shorter of the combo and m_ruleLists. An account that is IMAP by now is
// skipped, and a failed save is logged without stopping the others.
void ADRuleManagerDialog::storeAll()
{
    // Each list goes to the account it was loaded for, by id: a reordered or removed account
    // never receives another account's rules.
    for (int i = 0; i < m_accountCombo->count() && i < m_ruleLists.size(); ++i) {
        const int accountId = m_accountCombo->itemData(i, Qt::UserRole).toInt();
        if (AccountMgr::Instance()->IsImap(accountId))
            continue;
        if (IFilterRule::getInstance()->save(accountId, m_ruleLists[i]) != 0)
            LOG_ERROR(0, "rule manager: the rules of account %d were not stored", accountId);
    }
}

// Returns -1 when the combo is empty, which is the case when there is no account that is not IMAP.
int ADRuleManagerDialog::currentAccountID() const
{
    const int index = m_accountCombo->currentIndex();
    return index < 0 ? -1 : m_accountCombo->itemData(index, Qt::UserRole).toInt();
}

// Returns null when there is no account, and every caller checks for that; handlers ask again each
// time instead of keeping the pointer.
QList<MailFiterBase>* ADRuleManagerDialog::currentList()
{
    const int index = m_accountCombo->currentIndex();
    if (index < 0 || index >= m_ruleLists.size())
        return nullptr;
    return &m_ruleLists[index];
}

// A copy for const use; an empty list when no account is chosen.
QList<MailFiterBase> ADRuleManagerDialog::currentRules() const
{
    const int index = m_accountCombo->currentIndex();
    return index < 0 || index >= m_ruleLists.size() ? QList<MailFiterBase>() : m_ruleLists.at(index);
}

// An id of zero or less shows an empty field; the stored id is the folder onExecute runs on and
// the folder the picker opens at.
void ADRuleManagerDialog::setExecFolderId(int folderId)
{
    m_execFolderId = folderId;
    m_mailfolderEdit->setText(folderId > 0 ? FolderNames::shown(folderId) : QString());
}

// Rebuilds every row: setRowCount(0) deletes the old checkboxes along with their connections. Each
// checkbox captures its row number and looks up currentList() when toggled, which holds only
// because the table is rebuilt after every change to the list's order or size.
void ADRuleManagerDialog::refreshTable(const QList<MailFiterBase>& rules, int currentRow, bool resetFolder)
{
    m_ruleTable->setRowCount(0);
    for (int row = 0; row < rules.size(); ++row) {
        m_ruleTable->insertRow(row);
        auto* check = new QCheckBox;
        check->setChecked(rules.at(row).enabled);
        connect(check, &QCheckBox::toggled, this, [this, row](bool on) {
            QList<MailFiterBase>* list = currentList();
            if (list && row < list->size())
                (*list)[row].enabled = on;
        });
        m_ruleTable->setCellWidget(row, 0, check);
        m_ruleTable->setItem(row, 1, new QTableWidgetItem(rules.at(row).name));
    }
    // Out-of-range rows, -1 included, leave no row current.
    if (currentRow >= 0 && currentRow < rules.size())
        m_ruleTable->setCurrentCell(currentRow, 1);
    if (resetFolder)
        setExecFolderId(IMailFolder::Instance()->inboxID(currentAccountID()));
}

// The rebuild also points the run at the new account's inbox; clearing the selection leaves Edit,
// Delete and the shift buttons disabled until a rule is picked.
void ADRuleManagerDialog::slotAccountChanged(int)
{
    if (QList<MailFiterBase>* list = currentList())
        refreshTable(*list, -1, true);
    m_ruleTable->clearSelection();
    m_ruleTable->setCurrentIndex(QModelIndex());
    onSelectionChanged();
}

// Only column 1 has items, so selected counts selected rows. For example, with rows 1 and 3
// selected, selected is 2: Delete is enabled, while Edit and both shifts are disabled and no
// description is shown. With 5 rules and row 4 current, Shift Down stays disabled because 4 is not
// below count - 1.
void ADRuleManagerDialog::onSelectionChanged()
{
    int selected = 0;
    for (QTableWidgetItem* item : m_ruleTable->selectedItems())
        if (item->column() == 1)
            ++selected;
    m_descriptionEdit->clear();
    const int row = m_ruleTable->currentRow();
    const int count = currentRules().size();
    m_editButton->setEnabled(selected == 1);
    m_deleteButton->setEnabled(selected >= 1);
    m_shiftUpButton->setEnabled(selected == 1 && row > 0);
    m_shiftDownButton->setEnabled(selected == 1 && row >= 0 && row < count - 1);
    if (selected == 1 && row >= 0 && row < count)
        m_descriptionEdit->setPlainText(IFilterRule::getInstance()->description(currentRules().at(row)));
}

// The new rule goes to the top of the list, so it is performed first; the editor is given the
// account before it opens.
void ADRuleManagerDialog::onNew()
{
    QList<MailFiterBase>* list = currentList();
    if (!list)
        return;
    ADRuleNewDialog editor(nullptr);
    editor.setAccountID(currentAccountID());
    if (editor.exec() != QMessageBox::Ok)
        return;
    const int row = m_ruleTable->currentRow();
    list->prepend(editor.rule());
    refreshTable(*list, row, false);
    onSelectionChanged();
}

// Replaces the rule in place, at the same row; if the editor is not closed with Ok, the list stays
// as it was.
void ADRuleManagerDialog::onEdit()
{
    QList<MailFiterBase>* list = currentList();
    const int row = m_ruleTable->currentRow();
    if (!list || row < 0 || row >= list->size())
        return;
    ADRuleNewDialog editor(nullptr);
    editor.setRule(list->at(row));
    if (editor.exec() != QMessageBox::Ok)
        return;
    (*list)[row] = editor.rule();
    refreshTable(*list, row, false);
    onSelectionChanged();
}

// Rows are gathered before confirming, and nothing is asked when none is selected.
void ADRuleManagerDialog::onDelete()
{
    QList<MailFiterBase>* list = currentList();
    QList<int> rows;
    for (QTableWidgetItem* item : m_ruleTable->selectedItems())
        if (item->column() == 1)
            rows << item->row();
    if (!list || rows.isEmpty())
        return;
    if (Messagebox::question(tr("tip"), tr("Are you sure you want to delete it?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, nullptr)
        != QMessageBox::Ok)
        return;
    // Removing from the highest row down keeps the lower indexes valid. For rows {1, 3}, 3 goes
    // first and then 1; removing 1 first would move the old row 4 into index 3 and delete it
    // instead.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (row < list->size())
            list->removeAt(row);
    refreshTable(*list, -1, false);
    onSelectionChanged();
}

// delta is -1 or +1; a move past either end is ignored, and the moved rule stays the current row
// at its new index.
void ADRuleManagerDialog::onShift(int delta)
{
    QList<MailFiterBase>* list = currentList();
    const int row = m_ruleTable->currentRow();
    const int target = row + delta;
    if (!list || row < 0 || target < 0 || target >= list->size())
        return;
    list->swapItemsAt(row, target);
    refreshTable(*list, target, false);
    onSelectionChanged();
}

// The picker is rooted at the top-level folder above the account's inbox and opens at the current
// run folder; if it is cancelled, the run folder stays as it was.
void ADRuleManagerDialog::onPickFolder()
{
    const QModelIndex root = MailFolderModel::firstLevelIndex(IMailFolder::Instance()->inboxID(currentAccountID()));
    FileDialog dialog(FileDialog::SelectFolder, QModelIndex(), root, nullptr);
    dialog.setCurrentFolderID(m_execFolderId);
    if (dialog.exec() != QMessageBox::Ok)
        return;
    setExecFolderId(dialog.selectedFolderID());
}

void ADRuleManagerDialog::onExecute()
{
    QList<MailFiterBase>* list = currentList();
    if (!list)
        return;
    // The run uses the rules as they are shown now.
    IFilterRule::getInstance()->save(currentAccountID(), *list);
    // The shared runner is given the folder and the task type before either path starts it.
    CCommonAsyncWithProcess* runner = Singleton<CCommonAsyncWithProcess>::instance();
    runner->SetOldMailFilter(m_execFolderId);
    runner->setTaskType(CCommonAsyncWithProcess::TaskFilterFolder);
    if (progressShower()) {
        // The progress dialog starts the run, says when it could not, and follows it to its end.
        progressShower()(CCommonAsyncWithProcess::TaskFilterFolder, tr("import old mail filter"));
        m_lastWorkId = runner->workId();
        return;
    }
    // Without a hook, the runner is started here: if InitThread fails, m_lastWorkId becomes -1 and
    // the warning is shown.
    m_lastWorkId = runner->InitThread() ? runner->workId() : -1;
    if (m_lastWorkId < 0)
        Messagebox::warning(tr("tip"), tr("The rules could not be run on this folder."));
}
