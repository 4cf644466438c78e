#pragma once
// "New Rule": one filter rule of one account: a name, up to four conditions (sender, recipient and
// subject keywords, a size in KB) joined by all or any, and an action (move to a folder of the
// account, or delete). The dialog stores nothing; the caller reads rule() after an accepted exec().
#include "gantry/Dialog.h"
#include "marrow/MailFiterBase.h"

#include <QList>
#include <QStringList>

class ComboBox;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TipsPopup;

class ADRuleNewDialog : public Dialog {
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 100;
    static constexpr int kMaxSizeDigits = 10;

    explicit ADRuleNewDialog(QWidget* parent = nullptr);
    ~ADRuleNewDialog() override;

    // The rule's account; with a non-zero id its inbox becomes the target folder.
    void setAccountID(int accountId);
    void setRule(const MailFiterBase& rule);
    // Prefills from a mail (sender and subject conditions); -1 for none.
    void setMailID(int mailId);
    MailFiterBase rule();
    int accountId() const { return m_accountId; }

    // The check that OK runs: the first failing field's message, empty when the rule can be taken.
    QString checkMessage(QWidget** anchor = nullptr) const;
    QString lastTip() const { return m_lastTip; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The widgets, for the tests and the manager.
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QRadioButton* allButton() const { return m_allButton; }
    QRadioButton* anyButton() const { return m_anyButton; }
    QCheckBox* senderCheck() const { return m_senderCheck; }
    QLineEdit* senderEdit() const { return m_senderEdit; }
    QPushButton* senderPicker() const { return m_senderPicker; }
    QCheckBox* recipientsCheck() const { return m_recipientsCheck; }
    QLineEdit* recipientsEdit() const { return m_recipientsEdit; }
    QPushButton* recipientsPicker() const { return m_recipientsPicker; }
    QCheckBox* subjectCheck() const { return m_subjectCheck; }
    QLineEdit* subjectEdit() const { return m_subjectEdit; }
    QCheckBox* sizeCheck() const { return m_sizeCheck; }
    ComboBox* compareCombo() const { return m_compareCombo; }
    QLineEdit* sizeEdit() const { return m_sizeEdit; }
    QRadioButton* moveButton() const { return m_moveButton; }
    QRadioButton* deleteButton() const { return m_deleteButton; }
    QCheckBox* toFolderCheck() const { return m_toFolderCheck; }
    QLineEdit* folderEdit() const { return m_folderEdit; }
    QPushButton* folderButton() const { return m_folderButton; }
    TipsPopup* tipsWidget() const { return m_tips; }

    // Sets the target folder (its name shown, its id kept).
    void setFolder(int folderId);
    // Appends picked contacts (directory ids) to the sender or recipient keywords.
    void addPickedContacts(QLineEdit* edit, const QList<int>& chosen);

public slots:
    void slotHideTipsWidget();

private:
    void buildWidgets();
    void applyDefaults();
    void pickContacts(QLineEdit* edit);
    void pickFolder();
    void onMoveToggled(bool on);
    void onOk();
    void showTip(const QString& text, QWidget* anchor);
    QCheckBox* checkOf(QObject* edit) const;

    QStringList m_pickedAddresses;
    QList<int> m_pickedIds;
    MailFiterBase m_rule;
    int m_accountId = 0;
    int m_mailId = 0;
    QString m_lastTip;

    TipsPopup* m_tips = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QButtonGroup* m_matchGroup = nullptr;
    QRadioButton* m_allButton = nullptr;
    QRadioButton* m_anyButton = nullptr;
    QButtonGroup* m_conditionGroup = nullptr;
    QCheckBox* m_senderCheck = nullptr;
    QLineEdit* m_senderEdit = nullptr;
    QPushButton* m_senderPicker = nullptr;
    QCheckBox* m_recipientsCheck = nullptr;
    QLineEdit* m_recipientsEdit = nullptr;
    QPushButton* m_recipientsPicker = nullptr;
    QCheckBox* m_subjectCheck = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QCheckBox* m_sizeCheck = nullptr;
    ComboBox* m_compareCombo = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QButtonGroup* m_actionGroup = nullptr;
    QRadioButton* m_moveButton = nullptr;
    QRadioButton* m_deleteButton = nullptr;
    QCheckBox* m_toFolderCheck = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_folderButton = nullptr;
    QCheckBox* m_execForOldCheck = nullptr;
};
