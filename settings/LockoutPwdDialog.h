#pragma once
// The one dialog for the client lock's password: set it, unlock with it, remove the lock or change it.
// Changing is proved with the current lock password; removing is the way back from a forgotten one,
// proved with one of the person's mail accounts and its mail password (no password question opens, and
// no password is stored, while the client is locked). The engine keeps only a salted hash of the lock
// password and checks a typed one itself; the dialog never sees the stored value.
#include "gantry/Dialog.h"

class ComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LockoutPwdDialog : public Dialog {
    Q_OBJECT
public:
    enum Mode { ModeSet = 0, ModeUnlock = 1, ModeRemove = 2, ModeChange = 3 };
    // exec() result of the unlock mode's remove-lock button (QMessageBox::Abort).
    static constexpr int kRemoveLockResult = 0x40000;
    // exec() result of the unlock mode's Quit button (QMessageBox::Close).
    static constexpr int kQuitResult = 0x00200000;

    LockoutPwdDialog(int mode, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    QString errorText() const;
    // The unlock mode offers "Quit" beside its buttons (where no tray icon could lead back to a
    // cancelled prompt, the program then ends instead of waiting unreachable).
    void setQuitOffered(bool offered);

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
    QPushButton* m_quitBtn = nullptr;
};
