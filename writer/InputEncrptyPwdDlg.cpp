/*
 * Asks for the password of an encrypted mail in a fixed 400 by 180 dialog, a prompt above a
 * password field with an eye button placed inside the field's right end. The button switches the
 * field between hidden and plain echo, a validator keeps the text to ASCII letters and digits, and
 * Ok, found by object name among the dialog's buttons, is enabled only while the field holds text.
 * password() returns the field's text as typed.
 */
#include "InputEncrptyPwdDlg.h"

#include "WriterResources.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

InputEncrptyPwdDlg::InputEncrptyPwdDlg(QWidget* parent)
    : Dialog(tr("Email encrypt"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, parent)
{
    InitWriterResources();
    // The dialog's own rules are appended to the style sheet the Dialog base already set, so both
    // apply; a missing resource leaves the base sheet alone.
    QFile sheet(QStringLiteral(":/rs/inputencrptypwddlg.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(sheet.readAll()));
    setFixedSize(400, 180);

    m_promptLabel = new QLabel(tr("The recipient, enter the following password to check email:"));
    m_inputPwdLineEdit = new QLineEdit;
    m_inputPwdLineEdit->setObjectName(QStringLiteral("m_inputPwdLineEdit"));
    // The 27-pixel right text margin keeps typed text from running under the 22-pixel eye button
    // placed at x 330 inside the field.
    m_inputPwdLineEdit->setTextMargins(0, 0, 27, 0);
    m_inputPwdLineEdit->setEchoMode(QLineEdit::Password);
    // The pattern allows the empty string, so clearing the field is accepted; the Ok button's
    // enabled state, not the validator, stops an empty password.
    m_inputPwdLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), m_inputPwdLineEdit));
    m_visableBtn = new QPushButton(m_inputPwdLineEdit);
    m_visableBtn->setObjectName(QStringLiteral("m_visableBtn"));
    m_visableBtn->setCheckable(true);
    m_visableBtn->setGeometry(330, 1, 22, 22);
    m_visableBtn->setCursor(Qt::PointingHandCursor);
    m_visableBtn->setText(QStringLiteral("\u25CE"));
    m_visableBtn->setToolTip(tr("Show the password"));

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(0);
    first->addWidget(m_promptLabel);
    first->addStretch();
    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(0);
    second->addWidget(m_inputPwdLineEdit);
    second->addSpacing(5);
    auto* box = new QVBoxLayout(middleWidget());
    box->setContentsMargins(20, 26, 20, 0);
    box->setSpacing(0);
    box->addLayout(first);
    box->addSpacing(8);
    box->addLayout(second);
    box->addStretch();

    connect(m_visableBtn, &QPushButton::clicked, this, [this](bool checked) {
        m_inputPwdLineEdit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    });
    // If the base dialog has no child named okBtn, Ok is left as the base made it and an empty
    // password can be confirmed.
    if (QPushButton* ok = findChild<QPushButton*>(QStringLiteral("okBtn"))) {
        // The field starts empty and textChanged does not fire for that, so Ok is disabled here by
        // hand.
        ok->setEnabled(false);
        connect(m_inputPwdLineEdit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    }
}

QString InputEncrptyPwdDlg::password() const
{
    return m_inputPwdLineEdit->text();
}
