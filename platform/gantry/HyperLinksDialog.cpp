/*
 * Asks for a link in a form of three fields on the middle widget. Each edit of the address runs
 * normalizeAddress again. Ok is enabled only when that gives a non-empty address, and the bottom
 * label explains why a non-empty address was refused. After exec(), the getters read the fields
 * again; the address and text getters normalize the address once more.
 */
#include "HyperLinksDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

HyperLinksDialog::HyperLinksDialog(QWidget* parent)
    : Dialog(tr("Insert Link"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, parent)
{
    setObjectName(QStringLiteral("HyperLinksDialog"));
    m_addressEdit = new QLineEdit(middleWidget());
    m_addressEdit->setObjectName(QStringLiteral("m_addressEdit"));
    m_addressEdit->setPlaceholderText(QStringLiteral("https://"));
    m_titleEdit = new QLineEdit(middleWidget());
    m_titleEdit->setObjectName(QStringLiteral("m_titleEdit"));
    m_contentEdit = new QLineEdit(middleWidget());
    m_contentEdit->setObjectName(QStringLiteral("m_contentEdit"));
    auto* form = new QFormLayout(middleWidget());
    form->setContentsMargins(24, 16, 24, 12);
    form->setSpacing(10);
    form->addRow(tr("Address:"), m_addressEdit);
    form->addRow(tr("Title:"), m_titleEdit);
    form->addRow(tr("Text:"), m_contentEdit);
    connect(m_addressEdit, &QLineEdit::textChanged, this, &HyperLinksDialog::updateOk);
    setMinimumWidth(400);
    // The first call disables Ok while the address field is still empty.
    updateOk();
}

QString HyperLinksDialog::normalizeAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QString();
    static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*):"));
    const auto m = scheme.match(a);
    if (!m.hasMatch())
        return QStringLiteral("http://") + a;
    // The scheme is compared in lowercase, so "HTTPS:" passes. The address itself is returned as
    // typed, trimmed.
    const QString s = m.captured(1).toLower();
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return allowed.contains(s) ? a : QString();
}

void HyperLinksDialog::updateOk()
{
    const QString text = m_addressEdit->text().trimmed();
    const bool ok = !normalizeAddress(text).isEmpty();
    button(QMessageBox::Ok)->setEnabled(ok);
    // The hint shows only for a non-empty address that was refused.
    setBtmLabText(text.isEmpty() || ok ? QString() : tr("This kind of address cannot be linked."));
}

QString HyperLinksDialog::getHyperLinksAddress() const
{
    return normalizeAddress(m_addressEdit->text());
}

QString HyperLinksDialog::getTitle() const
{
    return m_titleEdit->text().trimmed();
}

QString HyperLinksDialog::getContent() const
{
    const QString text = m_contentEdit->text().trimmed();
    // An empty text falls back to the normalized address, which is empty when the address may not
    // be linked.
    return text.isEmpty() ? getHyperLinksAddress() : text;
}
