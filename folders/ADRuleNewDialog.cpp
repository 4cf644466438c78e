/*
 * Builds the "New Rule" form, fills it from defaults, an existing rule or a mail, and reads it
 * back into a MailFiterBase. The constructor builds the widgets and then applies defaults; callers
 * then use setAccountID, setRule or setMailID, and call rule() after exec() returns
 * QMessageBox::Ok. m_accountId decides the default inbox and the root of the folder picker. The
 * chosen folder id is kept as the "mfdID" property of the read-only folder edit, not in a member.
 * An event filter ticks or unticks each condition's checkbox as focus enters or leaves its edit,
 * and OK closes only when checkMessage() finds nothing wrong.
 */
#include "ADRuleNewDialog.h"
#include "FolderNames.h"

#include "FoldersResources.h"
#include "FileDialog.h"
#include "MailFolderModel.h"
#include "RuleContacts.h"
#include "TipsPopup.h"
#include "gantry/ComboBox.h"
#include "gantry/QssWidget.h"
#include "gantry/UiHelpers.h"
#include "marrow/AccountMgr.h"
#include "marrow/IMail.h"
#include "marrow/IMailFolder.h"
#include "marrow/IMailList.h"
#include "pinfold/WSelectContactDialog.h"
#include "tessel/Singleton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ADRuleNewDialog::ADRuleNewDialog(QWidget* parent)
    : Dialog(tr("New Rule"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    // Runs before the sheet is opened, because the sheet is read from a Qt resource path; if the
    // open fails, the dialog keeps its default look.
    InitFoldersResources();
    QFile sheet(QStringLiteral(":/rs/ADRuleNewDialog.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // Order matters: applyDefaults() checks radio buttons and reads account data through widgets
    // that only exist after buildWidgets().
    buildWidgets();
    applyDefaults();
}

ADRuleNewDialog::~ADRuleNewDialog()
{
    // The popup was created without a parent, so no Qt parent deletes it and the dialog must.
    delete m_tips;
}

void ADRuleNewDialog::buildWidgets()
{
    const QString placeholder = tr("Support input multiple keywords,separate with semicolon");
    // A parentless popup so it can be placed anywhere on screen by global coordinates in
    // showTip().
    m_tips = new TipsPopup(nullptr);
    m_tips->hide();

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(QStringLiteral("m_ruleNameEdit"));
    m_nameEdit->setMaxLength(kMaxTextLength);

    m_allButton = new QRadioButton(tr("meetAllConditions"));
    m_anyButton = new QRadioButton(tr("meetAnyConditions"));
    // The group is exclusive, so exactly one of "all" (id 0) and "any" (id 1) is on once one has
    // been checked.
    m_matchGroup = new QButtonGroup(this);
    m_matchGroup->addButton(m_allButton, 0);
    m_matchGroup->addButton(m_anyButton, 1);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    m_senderCheck = new QCheckBox(tr("if sender contain"));
    named(m_senderCheck, "m_senderConditionCheckbox");
    m_senderEdit = new QLineEdit;
    named(m_senderEdit, "m_senderEdit");
    m_senderPicker = new QPushButton;
    named(m_senderPicker, "m_selectSenderBtn");
    m_recipientsCheck = new QCheckBox(tr("if recipient contain"));
    named(m_recipientsCheck, "m_recipientsConditionCheckbox");
    m_recipientsEdit = new QLineEdit;
    named(m_recipientsEdit, "m_recipientsEdit");
    m_recipientsPicker = new QPushButton;
    named(m_recipientsPicker, "m_selectRecipinetsBtn");
    m_subjectCheck = new QCheckBox(tr("if subject contain"));
    named(m_subjectCheck, "m_subjectConditionCheckbox");
    m_subjectEdit = new QLineEdit;
    named(m_subjectEdit, "m_subjectEdit");
    m_subjectEdit->setMaxLength(kMaxTextLength);
    m_sizeCheck = new QCheckBox(tr("if email sizes"));
    named(m_sizeCheck, "m_sizeConditionCheckbox");
    m_compareCombo = new ComboBox;
    named(m_compareCombo, "m_compareCombo");
    m_compareCombo->addItems({tr("greate or equal"), tr("less than")});
    m_compareCombo->setCurrentIndex(0);
    m_sizeEdit = new QLineEdit;
    named(m_sizeEdit, "m_sizeEdit");
    // The first digit must be 1 to 9, so no leading zeros. With the 10-digit limit the largest
    // entry is 9999999999, which still fits the toLongLong() in rule().
    m_sizeEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]{1}[0-9]+")), m_sizeEdit));
    m_sizeEdit->setMaxLength(kMaxSizeDigits);
    for (QLineEdit* e : {m_senderEdit, m_recipientsEdit, m_subjectEdit}) {
        e->setPlaceholderText(placeholder);
        SetHintColour(e);
    }
    m_senderPicker->setToolTip(tr("Pick from the address book"));
    m_recipientsPicker->setToolTip(tr("Pick from the address book"));
    // Not exclusive, so any mix of the four condition checkboxes may be on at once.
    m_conditionGroup = new QButtonGroup(this);
    m_conditionGroup->setExclusive(false);
    for (QCheckBox* c : {m_senderCheck, m_recipientsCheck, m_subjectCheck, m_sizeCheck})
        m_conditionGroup->addButton(c);

    m_moveButton = new QRadioButton(tr("execOperation"));
    m_deleteButton = new QRadioButton(tr("delOperation"));
    // Ids 0 for move and 1 for delete mirror rule().deleteMail, which is 0 only while the move
    // button is checked.
    m_actionGroup = new QButtonGroup(this);
    m_actionGroup->addButton(m_moveButton, 0);
    m_actionGroup->addButton(m_deleteButton, 1);
    m_toFolderCheck = new QCheckBox(tr("drop folder"));
    named(m_toFolderCheck, "m_toFolderCheckbox");
    m_folderEdit = new QLineEdit;
    named(m_folderEdit, "m_toFolderEdit");
    // The folder name is display only; the folder changes only through the folder button or
    // setFolder().
    m_folderEdit->setEnabled(false);
    m_folderButton = new QPushButton;
    named(m_folderButton, "m_toFolderButton");
    m_folderButton->setToolTip(tr("Choose the folder"));
    m_execForOldCheck = new QCheckBox(tr("apply rule to history"));
    named(m_execForOldCheck, "m_execForOldCheckbox");
    // Hidden, yet its state still travels from setRule() to rule() as applyToHistory.
    m_execForOldCheck->setVisible(false);

    // Layout.
    auto* outer = new QVBoxLayout(middleWidget());
    outer->setSpacing(0);
    outer->setContentsMargins(20, 20, 20, 11);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("ruleName:")));
    nameRow->addSpacing(10);
    nameRow->addWidget(m_nameEdit, 1);
    outer->addLayout(nameRow);
    outer->addSpacing(11);
    auto* matchRow = new QHBoxLayout;
    matchRow->addWidget(new QLabel(tr("emailArrived:")));
    matchRow->addSpacing(10);
    matchRow->addWidget(m_allButton);
    matchRow->addSpacing(10);
    matchRow->addWidget(m_anyButton);
    matchRow->addStretch();
    outer->addLayout(matchRow);
    outer->addSpacing(11);

    auto* conditions = new QssWidget;
    conditions->setObjectName(QStringLiteral("conditionsWidget"));
    auto* conditionsLayout = new QVBoxLayout(conditions);
    conditionsLayout->setContentsMargins(13, 10, 10, 10);
    conditionsLayout->setSpacing(6);
    // Adds one condition row: the checkbox, a gap, then the given widgets. The row is returned so
    // the size row can append its number edit and unit label. Rows with a contact picker use a
    // 10-pixel gap and the others 22.
    auto conditionRow = [conditionsLayout](QCheckBox* check, int gap, std::initializer_list<QWidget*> rest) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(check);
        row->addSpacing(gap);
        for (QWidget* w : rest)
            row->addWidget(w);
        conditionsLayout->addLayout(row);
        return row;
    };
    conditionRow(m_senderCheck, 10, {m_senderEdit, m_senderPicker});
    conditionRow(m_recipientsCheck, 10, {m_recipientsEdit, m_recipientsPicker});
    conditionRow(m_subjectCheck, 22, {m_subjectEdit});
    QHBoxLayout* sizeRow = conditionRow(m_sizeCheck, 22, {m_compareCombo});
    sizeRow->addSpacing(10);
    sizeRow->addWidget(m_sizeEdit);
    sizeRow->addSpacing(8);
    sizeRow->addWidget(new QLabel(tr("KB")));
    // A common minimum width lines the edits of all four rows up in one column.
    for (QCheckBox* c : {m_senderCheck, m_recipientsCheck, m_subjectCheck, m_sizeCheck})
        c->setMinimumWidth(130);
    outer->addWidget(conditions);
    outer->addSpacing(11);

    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(new QLabel(tr("be")));
    actionRow->addSpacing(10);
    actionRow->addWidget(m_moveButton);
    actionRow->addSpacing(20);
    actionRow->addWidget(m_deleteButton);
    actionRow->addStretch();
    outer->addLayout(actionRow);
    outer->addSpacing(11);

    auto* operation = new QssWidget;
    operation->setObjectName(QStringLiteral("operationWidget"));
    auto* operationLayout = new QVBoxLayout(operation);
    operationLayout->setContentsMargins(13, 10, 10, 0);
    operationLayout->setSpacing(0);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    folderRow->addWidget(m_toFolderCheck);
    folderRow->addSpacing(33);
    folderRow->addWidget(m_folderEdit);
    folderRow->addWidget(m_folderButton);
    operationLayout->addLayout(folderRow);
    operationLayout->addStretch();
    outer->addWidget(operation);
    outer->addSpacing(11);
    outer->addWidget(m_execForOldCheck);

    connect(m_senderPicker, &QPushButton::clicked, this, [this] { pickContacts(m_senderEdit); });
    connect(m_recipientsPicker, &QPushButton::clicked, this, [this] { pickContacts(m_recipientsEdit); });
    connect(m_folderButton, &QPushButton::clicked, this, &ADRuleNewDialog::pickFolder);
    connect(m_moveButton, &QRadioButton::toggled, this, &ADRuleNewDialog::onMoveToggled);
    connect(m_tips, &TipsPopup::sigFaded, this, &ADRuleNewDialog::slotHideTipsWidget);
    // OK runs the check first and closes only when the rule can be taken.
    if (QPushButton* ok = button(QMessageBox::Ok)) {
        // Drops every existing connection to the button's clicked signal, so a click no longer
        // closes the dialog by itself and only onOk() decides.
        disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
        connect(ok, &QPushButton::clicked, this, &ADRuleNewDialog::onOk);
    }
}

void ADRuleNewDialog::applyDefaults()
{
    // These reset the match mode, action and target folder but leave the name and conditions
    // alone; a later setAccountID() therefore overwrites what setRule() put in those widgets.
    m_anyButton->setChecked(true);
    m_moveButton->setChecked(true);
    // Called directly as well, because toggled is not emitted when the button is already checked,
    // as on a repeat run through setAccountID().
    onMoveToggled(true);
    m_toFolderCheck->setChecked(true);
    // With no account given, the first account in sequence is chosen, unless the current mail
    // account is positive and in the list. For example, accounts 3 and 7 with current 7 give 7;
    // with current 9 they give 3.
    if (m_accountId == 0) {
        std::vector<MailAccount> accounts;
        AccountMgr::Instance()->GetAllBySeq(accounts);
        if (!accounts.empty()) {
            const int current = Singleton<IMailList>::instance()->currentMailAccountID();
            m_accountId = accounts.front().id;
            for (const MailAccount& a : accounts)
                if (current > 0 && a.id == current)
                    m_accountId = current;
        }
    }
    // With no accounts at all the id stays 0 and the folder is left unchanged.
    if (m_accountId != 0)
        setFolder(IMailFolder::Instance()->GetAccountSystemFolderID(m_accountId, MF_INBOX));
    // Safe to repeat: Qt does not add a second copy of a filter that is already installed on an
    // object.
    for (QLineEdit* e : {m_senderEdit, m_recipientsEdit, m_subjectEdit, m_sizeEdit})
        e->installEventFilter(this);
}

void ADRuleNewDialog::setFolder(int folderId)
{
    // A non-positive id shows an empty name but is still stored. For example, setFolder(-1) leaves
    // the text empty and mfdID at -1, which rule() then returns as folderId.
    m_folderEdit->setText(folderId > 0 ? FolderNames::shown(folderId) : QString());
    m_folderEdit->setProperty("mfdID", folderId);
}

void ADRuleNewDialog::setAccountID(int accountId)
{
    // Rebuilds the defaults for the new account, including its inbox as the target, so call it
    // before setRule() or setMailID().
    m_accountId = accountId;
    applyDefaults();
}

void ADRuleNewDialog::setRule(const MailFiterBase& rule)
{
    // The whole rule is kept, so any fields the form does not show go back out unchanged through
    // rule().
    m_rule = rule;
    // The account is taken from the rule, but its inbox is not applied; the target folder comes
    // from rule.folderId.
    m_accountId = rule.accountId;
    // A blank stored name leaves whatever name is already in the edit.
    if (!rule.name.trimmed().isEmpty())
        m_nameEdit->setText(rule.name);
    (rule.matchAny == 0 ? m_allButton : m_anyButton)->setChecked(true);
    m_senderCheck->setChecked(rule.useSender);
    m_senderEdit->setText(rule.senderKeys);
    m_recipientsCheck->setChecked(rule.useRecipients);
    m_recipientsEdit->setText(rule.recipientKeys);
    m_subjectCheck->setChecked(rule.useSubject);
    m_subjectEdit->setText(rule.subjectKeys);
    m_sizeCheck->setChecked(rule.useSize);
    m_compareCombo->setCurrentIndex(rule.sizeLess ? 1 : 0);
    // The size is shown even when the size condition is off; for example, a size of 0 appears as
    // "0".
    m_sizeEdit->setText(QString::number(rule.size));
    (rule.deleteMail == 0 ? m_moveButton : m_deleteButton)->setChecked(true);
    m_toFolderCheck->setChecked(rule.moveToFolder);
    setFolder(rule.folderId);
    m_execForOldCheck->setChecked(rule.applyToHistory);
}

void ADRuleNewDialog::setMailID(int mailId)
{
    m_mailId = mailId;
    // -1 leaves the form as it is.
    if (mailId == -1)
        return;
    IMail* mail = Singleton<IMail>::instance();
    // A rule made from a mail belongs to that mail's account, whichever folder shows the mail.
    const int account = mail->toAccountID(mailId);
    // The account and inbox are switched only when the mail's account is known (positive) and
    // differs from the current one.
    if (account > 0 && account != m_accountId) {
        m_accountId = account;
        setFolder(IMailFolder::Instance()->GetAccountSystemFolderID(account, MF_INBOX));
    }
    const QString sender = mail->Sender(mailId);
    m_nameEdit->setText(tr("sender contain") + sender);
    m_senderCheck->setChecked(true);
    m_senderEdit->setText(sender);
    m_subjectCheck->setChecked(true);
    // Cut to the same 100 characters as the subject edit's length limit.
    m_subjectEdit->setText(mail->Subject(mailId).left(kMaxTextLength));
}

// Writes every field the form shows over the copy kept by setRule(). Texts are trimmed. An empty
// size edit gives 0, and a folder that was never set gives an invalid property, so folderId is 0.
MailFiterBase ADRuleNewDialog::rule()
{
    m_rule.accountId = m_accountId;
    m_rule.name = m_nameEdit->text().trimmed();
    m_rule.senderKeys = m_senderEdit->text().trimmed();
    m_rule.recipientKeys = m_recipientsEdit->text().trimmed();
    m_rule.subjectKeys = m_subjectEdit->text().trimmed();
    m_rule.size = m_sizeEdit->text().toLongLong();
    m_rule.sizeLess = m_compareCombo->currentIndex() == 1;
    m_rule.useSender = m_senderCheck->isChecked();
    m_rule.useRecipients = m_recipientsCheck->isChecked();
    m_rule.useSubject = m_subjectCheck->isChecked();
    m_rule.useSize = m_sizeCheck->isChecked();
    m_rule.matchAny = m_allButton->isChecked() ? 0 : 1;
    m_rule.deleteMail = m_moveButton->isChecked() ? 0 : 1;
    m_rule.folderId = m_folderEdit->property("mfdID").toInt();
    m_rule.moveToFolder = m_toFolderCheck->isChecked();
    m_rule.applyToHistory = m_execForOldCheck->isChecked();
    return m_rule;
}

QCheckBox* ADRuleNewDialog::checkOf(QObject* edit) const
{
    if (edit == m_senderEdit)
        return m_senderCheck;
    if (edit == m_recipientsEdit)
        return m_recipientsCheck;
    if (edit == m_subjectEdit)
        return m_subjectCheck;
    if (edit == m_sizeEdit)
        return m_sizeCheck;
    return nullptr;
}

bool ADRuleNewDialog::eventFilter(QObject* watched, QEvent* event)
{
    QCheckBox* check = checkOf(watched);
    if (check && event->type() == QEvent::FocusIn) {
        check->setChecked(true);
    } else if (check && event->type() == QEvent::FocusOut) {
        const QString text = static_cast<QLineEdit*>(watched)->text();
        // Sender text is tested untrimmed and the others trimmed. Spaces alone keep the sender box
        // ticked, and checkMessage() then reports "please input sender".
        const bool empty = watched == m_senderEdit ? text.isEmpty() : text.trimmed().isEmpty();
        if (empty)
            check->setChecked(false);
    }
    // Every event is passed on, so none is eaten here.
    return Dialog::eventFilter(watched, event);
}

QString ADRuleNewDialog::checkMessage(QWidget** anchor) const
{
    // The anchor is written only on failure, and a null anchor pointer is allowed.
    auto fail = [anchor](QWidget* where, const QString& text) {
        if (anchor)
            *anchor = where;
        return text;
    };
    // Order of checks: the name, then at least one condition, then the text of each ticked
    // condition in row order. Only the first failure is reported.
    if (m_nameEdit->text().trimmed().isEmpty())
        return fail(m_nameEdit, tr("it must be no empty"));
    if (!m_senderCheck->isChecked() && !m_recipientsCheck->isChecked() && !m_subjectCheck->isChecked()
        && !m_sizeCheck->isChecked())
        return fail(m_allButton, tr("select one condition at least"));
    if (m_senderCheck->isChecked() && m_senderEdit->text().trimmed().isEmpty())
        return fail(m_senderEdit, tr("please input sender"));
    if (m_recipientsCheck->isChecked() && m_recipientsEdit->text().trimmed().isEmpty())
        return fail(m_recipientsEdit, tr("please input recipients"));
    if (m_subjectCheck->isChecked() && m_subjectEdit->text().trimmed().isEmpty())
        return fail(m_subjectEdit, tr("please input subject"));
    if (m_sizeCheck->isChecked() && m_sizeEdit->text().trimmed().isEmpty())
        return fail(m_sizeEdit, tr("please input size"));
    return QString();
}

void ADRuleNewDialog::onOk()
{
    QWidget* anchor = nullptr;
    const QString message = checkMessage(&anchor);
    if (!message.isEmpty()) {
        showTip(message, anchor);
        return;
    }
    // Ends exec() with QMessageBox::Ok, the value callers compare against before reading rule().
    done(QMessageBox::Ok);
}

void ADRuleNewDialog::showTip(const QString& text, QWidget* anchor)
{
    m_lastTip = text;
    m_tips->setContentText(text);
    // The popup appears under the anchor's bottom-left corner, in global coordinates. The anchor
    // must not be null, and checkMessage() always sets one when it fails. m_lastTip keeps the text
    // for lastTip().
    m_tips->showAt(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ADRuleNewDialog::slotHideTipsWidget()
{
    m_tips->hide();
}

void ADRuleNewDialog::onMoveToggled(bool on)
{
    if (on) {
        m_toFolderCheck->setCheckable(true);
        m_toFolderCheck->setChecked(true);
    } else {
        // When the action is delete, "drop folder" is unticked and made uncheckable, so the user
        // cannot tick it, and the folder button is disabled.
        m_toFolderCheck->setChecked(false);
        m_toFolderCheck->setCheckable(false);
    }
    m_folderButton->setEnabled(on);
    // Both only show state: "drop folder" follows the action, the hidden history box carries its flag.
    m_toFolderCheck->setEnabled(false);
    m_execForOldCheck->setEnabled(false);
    m_execForOldCheck->setCheckable(true);
}

void ADRuleNewDialog::addPickedContacts(QLineEdit* edit, const QList<int>& chosen)
{
    // Turns the chosen directory ids into address entries in the member lists, then appends them
    // to the edit's existing keywords.
    RuleContacts::expand(chosen, &m_pickedAddresses, &m_pickedIds);
    edit->setText(RuleContacts::appendEntries(edit->text(), m_pickedAddresses));
}

void ADRuleNewDialog::pickContacts(QLineEdit* edit)
{
    // Ends existing text with a separator before the picker opens. The separator stays even if the
    // picker is cancelled.
    if (!edit->text().isEmpty() && !edit->text().endsWith(tr(";")))
        edit->setText(edit->text() + tr(";"));
    WSelectContactDialog picker(false, nullptr);
    if (picker.exec() != QMessageBox::Ok)
        return;
    QList<int> chosen;
    // Ids are gathered from the To, Cc and Bcc lists alike, and negative ids are skipped.
    for (int field : {WSelectContactDialog::ToField, WSelectContactDialog::CcField, WSelectContactDialog::BccField})
        for (QListWidgetItem* item : picker.getSelectContactItems(field)) {
            const int id = item->data(WSelectContactDialog::IdRole).toInt();
            if (id >= 0)
                chosen << id;
        }
    addPickedContacts(edit, chosen);
}

void ADRuleNewDialog::pickFolder()
{
    // The picker tree is rooted at the account's inbox top-level entry, and the folder now in use
    // is preselected. Cancelling keeps the current folder.
    const QModelIndex root = MailFolderModel::firstLevelIndex(IMailFolder::Instance()->inboxID(m_accountId));
    FileDialog dialog(FileDialog::SelectFolder, QModelIndex(), root, nullptr);
    dialog.setCurrentFolderID(m_folderEdit->property("mfdID").toInt());
    if (dialog.exec() != QMessageBox::Ok)
        return;
    setFolder(dialog.selectedFolderID());
}
