/*
 * Phone-number login dialog. slot_login checks the number and asks the account manager to create
 * an account from it. It accepts on success; otherwise it leaves the dialog open with a message in
 * the tip label.
 */
#include "LoginDialog.h"

#include "UDiskTypes.h"

#include "marrow/AccountMgr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget* parent)
    : Dialog(tr("Rozavudido"), QMessageBox::NoButton, QMessageBox::NoButton, parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    UDisk::restyle(this, QStringLiteral(":/rs/logindialog.qss"));
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("backwidget"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(1, 1, 1, 1);
    auto* pic = new QLabel(row);
    pic->setObjectName(QStringLiteral("phonePicLab"));
    m_phoneEdit = new QLineEdit(row);
    // The validator admits only digits and setMaxLength caps input at 11, so slot_login only has
    // to reject numbers that are too short.
    m_phoneEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[01234565789]*")), m_phoneEdit));
    m_phoneEdit->setMaxLength(11);
    m_phoneEdit->setPlaceholderText(tr("input phone number"));
    rowLayout->addWidget(pic);
    rowLayout->addWidget(m_phoneEdit, 1);
    m_tipLab = new QLabel(this);
    m_tipLab->setObjectName(QStringLiteral("tipLab"));
    m_tipLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLoginBtn = new QPushButton(tr("login"), this);
    m_pLoginBtn->setObjectName(QStringLiteral("m_pLoginBtn"));
    m_pLoginBtn->setFlat(true);
    auto* content = new QVBoxLayout(middleWidget());
    content->setSpacing(0);
    content->setContentsMargins(100, 0, 100, 0);
    content->addSpacing(77);
    content->addWidget(row);
    content->addSpacing(6);
    content->addWidget(m_tipLab);
    content->addSpacing(16);
    content->addWidget(m_pLoginBtn);
    content->addSpacing(115);
    // Hides the base dialog's bottom area; the login button is this dialog's own way forward.
    bottomWidget()->hide();
    connect(m_pLoginBtn, &QPushButton::clicked, this, &LoginDialog::slot_login);
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::slot_login()
{
    const QString number = m_phoneEdit->text();
    // Empty is tested before length so it gets its own message. For example, 10 digits then fails
    // the next test and 11 passes.
    if (number.isEmpty()) {
        m_tipLab->setText(tr("password is empty"));
        return;
    }
    if (number.size() < 11) {
        m_tipLab->setText(tr("phone number shuold 11"));
        return;
    }
    if (AccountMgr* accounts = AccountMgr::Instance()) {
        if (accounts->NewAccount(number) < 0) {
            // No service domain is set, or the account exists already: nothing was created.
            m_tipLab->setText(tr("the account could not be created"));
            return;
        }
    }
    accept();
}
