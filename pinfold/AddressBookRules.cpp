/*
 * Decides, without touching any widget or the contact store, three things for the dialogs: which
 * entries a word search keeps, how an entry reads as a recipient, and whether an entered address
 * can be stored. Translated texts use the "AddressBook" context.
 */
#include "AddressBookRules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace AddressBookRules {

static QString tr(const char* text)
{
    return QCoreApplication::translate("AddressBook", text);
}

QVector<ContactRecord> filter(const QVector<ContactRecord>& entries, const QString& searchText)
{
    // simplified() collapses runs of blanks, so "  ann  smith " gives the words "ann" and "smith";
    // text of only blanks gives no words, and every entry is returned.
    const QStringList words = searchText.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return entries;
    QVector<ContactRecord> out;
    for (const ContactRecord& e : entries) {
        bool all = true;
        for (const QString& w : words)
            all = all && (e.name.contains(w, Qt::CaseInsensitive) || e.email.contains(w, Qt::CaseInsensitive));
        if (all)
            out << e;
    }
    return out;
}

QString recipientText(const ContactRecord& contact)
{
    const QString name = contact.name.trimmed();
    if (name.isEmpty() || name.compare(contact.email, Qt::CaseInsensitive) == 0)
        return contact.email;
    // A name with a comma, semicolon or angle bracket would split the recipient field: quote it.
    static const QRegularExpression special(QStringLiteral("[,;<>\"]"));
    QString shown = name;
    if (shown.contains(special))
        shown = QLatin1Char('"') + QString(shown).remove(QLatin1Char('"')) + QLatin1Char('"');
    return QStringLiteral("%1 <%2>").arg(shown, contact.email);
}

QString contactProblem(const QString& name, const QString& email)
{
    Q_UNUSED(name);
    const QString address = email.trimmed();
    if (address.isEmpty())
        return tr("Please enter an email address.");
    static const QRegularExpression shape(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+\\.[^@\\s<>,;\"]+$"));
    if (!shape.match(address).hasMatch())
        return tr("\"%1\" is not a valid email address.").arg(address);
    return QString();
}

} // namespace AddressBookRules
