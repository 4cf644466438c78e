/*
 * Presents one client-lock password dialog in one of four modes and carries out that mode's check
 * through AccountMgr. The constructor must call buildFields, wireButtons and updateEnabled in that
 * order: wireButtons connects the remove-lock and Quit buttons that buildFields creates, and
 * updateEnabled acts only once wireButtons has set m_okBtn. Every password field re-runs
 * updateEnabled as it is edited, so the action button is enabled only while the needed fields hold
 * text. The mode's slot runs when the button is clicked; it shows a failure in the shared error
 * label and leaves the dialog open, or accepts it.
 */
#include "LockoutPwdDialog.h"

#include "LockRemoval.h"
#include "gantry/ComboBox.h"
#include "gantry/Messagebox.h"
#include "gantry/TitleBar.h"
#include "marrow/AccountMgr.h"
#include "marrow/SettingsReaders.h"
#include "tessel/Log.h"
#include "tessel/MailAccount.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <vector>

namespace {
// Every password field is limited to 20 characters, but only the set and change slots check the
// minimum of 6.
const int kMaxLength = 20;
const int kMinLength = 6;
// These are minimum widths; buildFields widens the label and field columns when a label or
// placeholder needs more room.
const int kLabelWidth = 125;
const int kLabelGap = 5;
const int kFieldWidth = 220;
// What a line edit keeps free on each side of its text inside the contents rectangle.
const int kLineEditInnerMargin = 2;
// The width at which a line edit shows `text` whole: the text's advance plus what the edit's frame,
// style-sheet padding and inner margins take, measured on the polished edit as its painting does.
int widthShowingWhole(QLineEdit* edit, const QString& text)
{
    // Polishing first applies the style sheet, so the frame and padding measured below are the
    // ones the edit is drawn with.
    edit->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The chrome is the test rectangle's width minus its contents width, plus margins. For
    // example, with a 1-pixel frame on each side and no text margins, chrome = 220 - 218 + 0 + 4 =
    // 6, so a 150-pixel hint needs a width of 150 + 6 + 1 = 157.
    option.rect = QRect(0, 0, kFieldWidth, edit->sizeHint().height());
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const int chrome = option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * kLineEditInnerMargin;
    // One pixel more: advances are fractional, the elision compares them unrounded.
    return edit->fontMetrics().horizontalAdvance(text) + chrome + 1;
}

// Set mode gives its first field this style once it holds at least 6 characters, which replaces
// the red border that slotSetLockPwd adds.
const char* const kNormalFieldStyle =
    "QLineEdit{border:1px solid #999999;} QLineEdit:hover{border:1px solid #2e94d1;} "
    "QLineEdit:focus{border:1px solid #2e94d1;} QLineEdit:disabled{border:1px solid #d3d3d3;}";
}

// Any mode outside 0..3 becomes the unlock mode, which keeps titles[m_mode] in range. For example,
// a mode of 7 is shown as "Relieve Lock".
LockoutPwdDialog::LockoutPwdDialog(int mode, QWidget* parent)
    : Dialog(tr("System Lock Password"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
    , m_mode(mode < ModeSet || mode > ModeChange ? ModeUnlock : mode)
{
    setObjectName(QStringLiteral("LockoutPwdDialog"));
    // The style sheet is read from the library's resources. If the file cannot be opened, the
    // dialog is built without it.
    Q_INIT_RESOURCE(newaccount);   // the settings library's resources
    QFile qss(QStringLiteral(":/rs/lockoutpwddlg.qss"));
    if (qss.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(qss.readAll()));

    // QT_TR_NOOP only marks these strings for translation; the tr() calls below translate the
    // string that is picked.
    static const char* const titles[] = {QT_TR_NOOP("System Lock Password"), QT_TR_NOOP("Relieve Lock"),
                                         QT_TR_NOOP("Remove Lock"), QT_TR_NOOP("Change Lock Password")};
    getTitleBar()->setLeftTitle(tr(titles[m_mode]));
    setWindowTitle(tr(titles[m_mode]));   // what the task bar and window switcher name
    buildFields();
    wireButtons();
    updateEnabled();
    // Ready for typing: a password typed as soon as the dialog shows goes into its first password field
    // (the account box of the remove mode comes before it, already holding the first account).
    if (QLineEdit* first = m_firstEdit ? m_firstEdit : m_secondEdit)
        first->setFocus();
}

// Returns the last message shown by a slot, and stays empty until a check has failed.
QString LockoutPwdDialog::errorText() const
{
    return m_errorTipsLabel->text();
}

// Only the unlock mode creates the Quit button, so in the other modes this call does nothing.
void LockoutPwdDialog::setQuitOffered(bool offered)
{
    if (m_quitBtn)
        m_quitBtn->setVisible(offered);
}

// The field is parented to middleWidget but has no layout yet; the caller places it in a row.
QLineEdit* LockoutPwdDialog::passwordField(const char* objectName)
{
    auto* edit = new QLineEdit(middleWidget());
    edit->setObjectName(QLatin1String(objectName));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxLength);
    connect(edit, &QLineEdit::textChanged, this, &LockoutPwdDialog::updateEnabled);
    return edit;
}

QLabel* LockoutPwdDialog::inputLabel(const QString& text, const char* objectName)
{
    auto* label = new QLabel(text, middleWidget());
    label->setObjectName(QLatin1String(objectName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(kLabelWidth);
    return label;
}

// Each mode creates only its own fields and leaves the other pointers null. The sizing pass after
// the switch and the slots depend on that.
void LockoutPwdDialog::buildFields()
{
    auto* column = new QVBoxLayout(middleWidget());
    column->setContentsMargins(20, m_mode == ModeChange ? 6 : 16, 20, 0);
    column->setSpacing(0);

    auto row = [column](QWidget* label, QWidget* field) {
        auto* r = new QHBoxLayout;
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(0);
        r->addWidget(label);
        r->addSpacing(kLabelGap);
        r->addWidget(field);
        r->addStretch();
        column->addLayout(r);
    };
    // The intro lambda stores its label here so that the label can be sized after the switch. It
    // stays null in change mode, which has no intro.
    QLabel* introLabel = nullptr;
    auto intro = [this, column, &introLabel](const QString& text) {
        auto* label = introLabel = new QLabel(text, middleWidget());
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto* r = new QHBoxLayout;
        r->addWidget(label);
        r->addStretch();
        column->addLayout(r);
        column->addSpacing(16);
    };
    // All modes share one error label. Unlock mode places it on the left, next to the remove-lock
    // button; the other modes right-align it.
    m_errorTipsLabel = new QLabel(middleWidget());
    m_errorTipsLabel->setObjectName(QStringLiteral("m_errorTipsLabel"));
    m_errorTipsLabel->setTextFormat(Qt::PlainText);
    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(0, 0, 0, 0);

    switch (m_mode) {
    case ModeSet:
        intro(tr("Password lock for locking the client in order to protect the important information."));
        m_firstEdit = passwordField("m_firstPwdEdit");
        m_firstEdit->setPlaceholderText(tr("Please enter a password within 20"));
        row(inputLabel(tr("Input password:"), "m_firstInputLabel"), m_firstEdit);
        column->addSpacing(11);
        m_secondEdit = passwordField("m_secondPwdEdit");
        row(inputLabel(tr("Confirm password:"), "m_secondInputLabel"), m_secondEdit);
        column->addSpacing(8);
        errorRow->addStretch();
        errorRow->addWidget(m_errorTipsLabel);
        column->addLayout(errorRow);
        break;
    case ModeUnlock:
        intro(tr("Please enter the lock password to unlock."));
        m_firstEdit = passwordField("m_firstPwdEdit");
        row(inputLabel(tr("Lock password:"), "m_firstInputLabel"), m_firstEdit);
        column->addSpacing(8);
        m_removeLockBtn = new QPushButton(tr("Remove Lock"), middleWidget());
        m_removeLockBtn->setObjectName(QStringLiteral("m_removeLockBtn"));
        m_removeLockBtn->setCursor(Qt::PointingHandCursor);
        errorRow->addWidget(m_errorTipsLabel);
        errorRow->addStretch();
        errorRow->addWidget(m_removeLockBtn);
        column->addLayout(errorRow);
        column->addStretch();
        // The Quit button stays hidden until setQuitOffered(true) is called. With auto-default
        // off, Enter does not trigger it.
        m_quitBtn = new QPushButton(tr("Quit"), bottomWidget());
        m_quitBtn->setObjectName(QStringLiteral("m_quitBtn"));
        m_quitBtn->setProperty("common", true);
        m_quitBtn->setAutoDefault(false);
        m_quitBtn->hide();
        bottomLayout()->insertWidget(1, m_quitBtn);
        break;
    case ModeRemove: {
        intro(tr("Please select a mail account for validation."));
        m_accountComboBox = new ComboBox(middleWidget());
        m_accountComboBox->setObjectName(QStringLiteral("m_accountComboBox"));
        // The box lists the accounts in GetAllBySeq order. slotRemovePwd later matches by the
        // shown name against a fresh list, not by the box's index.
        std::vector<MailAccount> accounts;
        AccountMgr::Instance()->GetAllBySeq(accounts);
        for (const MailAccount& account : accounts)
            m_accountComboBox->addItem(LockRemoval::shownName(account));
        row(inputLabel(tr("Mail Account:"), "m_firstInputLabel"), m_accountComboBox);
        column->addSpacing(11);
        m_secondEdit = passwordField("m_secondPwdEdit");
        row(inputLabel(tr("Mail Password:"), "m_secondInputLabel"), m_secondEdit);
        column->addSpacing(8);
        errorRow->addStretch();
        errorRow->addWidget(m_errorTipsLabel);
        column->addLayout(errorRow);
        break;
    }
    case ModeChange:
        m_firstEdit = passwordField("m_firstPwdEdit");
        row(inputLabel(tr("Old password:"), "m_firstInputLabel"), m_firstEdit);
        column->addSpacing(9);
        m_secondEdit = passwordField("m_secondPwdEdit");
        row(inputLabel(tr("New password:"), "m_secondInputLabel"), m_secondEdit);
        column->addSpacing(9);
        m_thirdEdit = passwordField("m_thirdPwdEdit");
        row(inputLabel(tr("Confirm password:"), "m_thirdInputLabel"), m_thirdEdit);
        column->addSpacing(8);
        errorRow->addStretch();
        errorRow->addWidget(m_errorTipsLabel);
        column->addLayout(errorRow);
        break;
    }
    column->addStretch();

    // The fields line up at one width, wide enough for every hint to be read whole; the intro wraps at
    // the width of the rows below it.
    const QList<QWidget*> fields{m_firstEdit, m_secondEdit, m_thirdEdit, m_accountComboBox};
    int width = kFieldWidth;
    for (QWidget* field : fields)
        if (auto* edit = qobject_cast<QLineEdit*>(field); edit && !edit->placeholderText().isEmpty())
            width = qMax(width, widthShowingWhole(edit, edit->placeholderText()));
    for (QWidget* field : fields)
        if (field)
            field->setFixedWidth(width);
    // The labels' column is as wide as its widest label, in whatever language and font.
    const QList<QLabel*> labels = middleWidget()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^m_.*InputLabel$")));
    int labelWidth = kLabelWidth;
    for (QLabel* label : labels)
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setFixedWidth(labelWidth);
    if (introLabel) {
        // The intro spans the full row: at the minimum widths that is 125 + 5 + 220 = 350. Fixing
        // its height to heightForWidth gives every wrapped line room.
        introLabel->setFixedWidth(labelWidth + kLabelGap + width);
        introLabel->setFixedHeight(introLabel->heightForWidth(introLabel->width()));
    }
}

// Looks up the base dialog's buttons by the object names "okBtn" and "cancelBtn". If either is
// missing, m_okBtn stays null and updateEnabled never enables anything.
void LockoutPwdDialog::wireButtons()
{
    QPushButton* ok = findChild<QPushButton*>(QStringLiteral("okBtn"));
    QPushButton* cancel = findChild<QPushButton*>(QStringLiteral("cancelBtn"));
    // The base dialog's own handling goes: each mode decides what its buttons do.
    for (QPushButton* button : {ok, cancel}) {
        if (!button)
            continue;
        // Both string-based signatures are disconnected so that none of the base dialog's handlers
        // runs alongside the mode's slot.
        disconnect(button, SIGNAL(clicked()), nullptr, nullptr);
        disconnect(button, SIGNAL(clicked(bool)), nullptr, nullptr);
    }
    if (!ok || !cancel)
        return;
    if (m_mode == ModeRemove) {
        // The two buttons swap roles: "remove" acts, "return" gives up.
        cancel->setText(tr("remove"));
        cancel->setProperty("sensitive", true);
        cancel->setProperty("common", false);
        connect(cancel, &QPushButton::clicked, this, &LockoutPwdDialog::slotRemovePwd);
        cancel->setDefault(true);
        ok->setDefault(false);
        ok->setText(tr("return"));
        ok->setProperty("common", true);
        ok->setProperty("sensitive", false);
        connect(ok, &QPushButton::clicked, this, &QDialog::reject);
        // m_okBtn holds whichever button acts, so updateEnabled enables "remove" here, not
        // "return".
        m_okBtn = cancel;
        m_cancelBtn = ok;
        return;
    }
    m_okBtn = ok;
    m_cancelBtn = cancel;
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    switch (m_mode) {
    case ModeSet:
        connect(ok, &QPushButton::clicked, this, &LockoutPwdDialog::slotSetLockPwd);
        break;
    case ModeUnlock:
        connect(ok, &QPushButton::clicked, this, &LockoutPwdDialog::slotUnlockPwd);
        // Custom done() codes let the caller tell remove-lock and Quit apart from an accept or
        // reject.
        connect(m_removeLockBtn, &QPushButton::clicked, this, [this] { done(kRemoveLockResult); });
        connect(m_quitBtn, &QPushButton::clicked, this, [this] { done(kQuitResult); });
        break;
    case ModeChange:
        connect(ok, &QPushButton::clicked, this, &LockoutPwdDialog::slotChangeLockPwd);
        break;
    }
}

// Only emptiness is checked here; length and matching are left to the slot when the button is
// clicked.
void LockoutPwdDialog::updateEnabled()
{
    if (!m_okBtn)
        return;
    bool enable = false;
    switch (m_mode) {
    case ModeSet:
        enable = !m_firstEdit->text().isEmpty() && !m_secondEdit->text().isEmpty();
        // A red border from a failed set attempt goes away once the first field reaches 6
        // characters again.
        if (m_firstEdit->text().size() >= kMinLength)
            m_firstEdit->setStyleSheet(QLatin1String(kNormalFieldStyle));
        break;
    case ModeUnlock:
        enable = !m_firstEdit->text().isEmpty();
        break;
    case ModeRemove:
        enable = !m_secondEdit->text().isEmpty();
        break;
    case ModeChange:
        enable = !m_firstEdit->text().isEmpty() && !m_secondEdit->text().isEmpty() && !m_thirdEdit->text().isEmpty();
        break;
    }
    m_okBtn->setEnabled(enable);
}

void LockoutPwdDialog::showError(const QString& text)
{
    m_errorTipsLabel->setText(text);
}

void LockoutPwdDialog::slotSetLockPwd()
{
    // Passwords are taken as typed: blanks are part of them.
    const QString password = m_firstEdit->text();
    if (password.size() < kMinLength) {
        showError(tr("Password length of 6 to 20 characters"));
        m_firstEdit->setStyleSheet(QStringLiteral("border:1px solid #ff0000; "));
        return;
    }
    if (m_secondEdit->text() != password) {
        showError(tr("Verify password input, please input again"));
        return;
    }
    const int code = AccountMgr::Instance()->setLockPassword(password);
    if (code != 0) {
        LOG_ERROR(0, "lock password not stored: code %d", code);
        showError(tr("Set Lock Password error.Error code:%1").arg(code));
        return;
    }
    accept();
}

void LockoutPwdDialog::slotUnlockPwd()
{
    // The engine compares the typed text with its stored hash. After a miss, the text is selected
    // so that typing replaces it.
    if (AccountMgr::Instance()->verifyLockPassword(m_firstEdit->text())) {
        accept();
        return;
    }
    m_firstEdit->setFocus();
    m_firstEdit->selectAll();
    showError(tr("The password is error,please repeat input!"));
}

void LockoutPwdDialog::slotRemovePwd()
{
    // The accounts are read again: one may have gone while the dialog was open.
    std::vector<MailAccount> accounts;
    // If GetAllBySeq returns 0, the slot returns without showing a message and the dialog stays
    // open.
    if (AccountMgr::Instance()->GetAllBySeq(accounts) == 0)
        return;
    // Matching uses the shown name in the box, so when two accounts share a name, the first whose
    // password matches proves the removal.
    const int match = LockRemoval::matchingAccount(accounts, m_accountComboBox->currentText(), m_secondEdit->text());
    if (match < 0) {
        m_secondEdit->setFocus();
        m_secondEdit->selectAll();
        showError(tr("The password is error,please repeat input!"));
        return;
    }
    // An empty password removes the lock. The client is marked unlocked only after the engine
    // reports success.
    const int code = AccountMgr::Instance()->setLockPassword(QString());
    if (code != 0) {
        LOG_ERROR(0, "lock password not removed: code %d", code);
        showError(tr("Set Lock Password error.Error code:%1").arg(code));
        return;
    }
    // The log records the account's id, never its name or password.
    LOG_INFO(0, "client lock removed, proved with the mail password of account %d", accounts[size_t(match)].id);
    SettingsReaders::setClientLocked(false);
    accept();
}

void LockoutPwdDialog::slotChangeLockPwd()
{
    // Checks run in this order: old password, then that the new one is typed the same twice, then
    // length. For example, a correct old password with "abc" typed twice gets the length error.
    if (!AccountMgr::Instance()->verifyLockPassword(m_firstEdit->text())) {
        showError(tr("The original password mistake, please enter again"));
        return;
    }
    if (m_secondEdit->text() != m_thirdEdit->text()) {
        showError(tr("Verify password input, please input again"));
        return;
    }
    if (m_secondEdit->text().size() < kMinLength) {
        showError(tr("Password length of 6 to 20 characters"));
        return;
    }
    const int code = AccountMgr::Instance()->setLockPassword(m_secondEdit->text());
    if (code != 0) {
        LOG_ERROR(0, "lock password not changed: code %d", code);
        showError(tr("Set Lock Password error.Error code:%1").arg(code));
        return;
    }
    // The message box has no parent and is shown before the dialog accepts.
    Messagebox::information(tr("tips"), tr("Change lock password success"), QMessageBox::Ok, QMessageBox::Ok, nullptr);
    accept();
}
