#pragma once
// The one dialog for the client lock's password: set it, unlock with it, remove the lock (proved with
// the password of one of the user's mail accounts) or change it. The engine keeps only a salted hash and
// checks a typed password itself; the dialog never sees the stored value.
#include "gantry/Dialog.h"

#include <vector>

class ComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct MailAccount;

class LockoutPwdDialog : public Dialog {
    Q_OBJECT
public:
    enum Mode { ModeSet = 0, ModeUnlock = 1, ModeRemove = 2, ModeChange = 3 };
    // exec() result of the unlock mode's remove-lock button (QMessageBox::Abort).
    static constexpr int kRemoveLockResult = 0x40000;

    LockoutPwdDialog(int mode, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    QString errorText() const;

    // The account's name as the remove mode shows it: the member account of a public mailbox that has
    // one, else the address.
    static QString accountShownName(const MailAccount& account);
    // The remove mode's proof: the first account (in the given order) whose shown name is `name` and
    // whose mail password (the member's for a public mailbox) is `password`, compared as typed.
    static bool accountPasswordMatches(const std::vector<MailAccount>& accounts, const QString& name,
                                       const QString& password);

public slots:
    void slotSetLockPwd();
    void slotUnlockPwd();
    void slotRemovePwd();
    void slotChangeLockPwd();

private:
    void buildFields();
    void wireButtons();
    void updateEnabled();
    void showError(const QString& text);
    QLineEdit* passwordField(const char* objectName);
    QLabel* inputLabel(const QString& text, const char* objectName);

    int m_mode;
    QPushButton* m_okBtn = nullptr;       // the action button (the former Cancel in the remove mode)
    QPushButton* m_cancelBtn = nullptr;
    QLabel* m_errorTipsLabel = nullptr;
    QLineEdit* m_firstEdit = nullptr;
    QLineEdit* m_secondEdit = nullptr;
    QLineEdit* m_thirdEdit = nullptr;
    ComboBox* m_accountComboBox = nullptr;
    QPushButton* m_removeLockBtn = nullptr;
};
