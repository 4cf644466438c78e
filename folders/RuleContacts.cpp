#include "RuleContacts.h"

#include "marrow/IContactInfo.h"

#include <QObject>

namespace RuleContacts {

QString entry(const QString& name, const QString& address)
{
    // The keyword list is split at ";" and an entry is read up to its last "<": neither may come from
    // the name, or a part of the name would become a keyword of its own.
    QString shown = name;
    for (const QChar c : {QLatin1Char(';'), QLatin1Char('<'), QLatin1Char('>')})
        shown.replace(c, QLatin1Char(' '));
    return shown.simplified() + QObject::tr("<") + address.trimmed() + QObject::tr(">");
}

namespace {

void expandOne(IContactInfo* book, int id, QStringList* addresses, QList<int>* ids)
{
    switch (book->getContactType(id)) {
    case Contact:
    case OtherContact:
        *addresses << entry(book->getContactName(id, 0), book->getContactEmail(id, 0));
        *ids << id;
        break;
    case Group: {
        if (ids->contains(id))
            return;
        *ids << id;
        const int count = book->getGroupMemberCount(id, 1);
        for (int i = 0; i < count; ++i) {
            const int member = book->getGroupMemberId(id, i);
            if (member >= 0)
                expandOne(book, member, addresses, ids);
        }
        break;
    }
    default:
        break;
    }
}

}

void expand(const QList<int>& chosen, QStringList* addresses, QList<int>* ids)
{
    addresses->clear();
    ids->clear();
    IContactInfo* book = IContactInfo::instance();
    for (int id : chosen)
        expandOne(book, id, addresses, ids);
}

QString appendEntries(const QString& text, const QStringList& entries)
{
    QString out = text;
    const QString separator = QObject::tr(";");
    if (!out.isEmpty() && !out.endsWith(separator))
        out += separator;
    for (const QString& e : entries)
        out += e + separator;
    return out;
}

}
