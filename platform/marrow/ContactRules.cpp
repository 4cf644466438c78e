/*
 * Pure functions over strings and contact records, with no store access. Addresses are compared
 * through addressKey; splitEntry validates and cleans one header entry, and addressesOf uses it to
 * collect each mail's addresses without duplicates. matchTier grades one contact against a search
 * key, and rank sorts all matches by that tier and then by use.
 */
#include "ContactRules.h"

#include "tessel/TextUtil.h"

#include <QHash>
#include <algorithm>

namespace ContactRules {

namespace {
const int kMaxNameLength = 200;
}

QString addressKey(const QString& email)
{
    return email.trimmed().toLower();
}

bool isValidAddress(const QString& email)
{
    const QString e = email.trimmed();
    if (e.size() > 254)
        return false;
    const int at = e.lastIndexOf(QLatin1Char('@'));
    // Exactly one "@", neither first nor last: in "a@b@c" the first and last "@" differ, so it
    // fails.
    if (at <= 0 || at != e.indexOf(QLatin1Char('@')) || at == e.size() - 1)
        return false;
    for (const QChar ch : e)
        if (ch.isSpace() || ch == QLatin1Char('<') || ch == QLatin1Char('>') || ch == QLatin1Char(',')
            || ch == QLatin1Char(';') || ch == QLatin1Char('"'))
            return false;
    const QString domain = e.mid(at + 1);
    // The domain needs a dot, not at either end and never two in a row: "b.c" passes, "b." and
    // "b..c" fail.
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.'))
        && !domain.endsWith(QLatin1Char('.')) && !domain.contains(QStringLiteral(".."));
}

bool splitEntry(const QString& entry, Collected* out)
{
    const QString t = entry.trimmed();
    if (t.isEmpty())
        return false;
    Collected c;
    c.email = EMailAddress(t);
    // Only an entry holding "<" is taken to carry a display name; a bare address leaves the name
    // empty.
    if (t.contains(QLatin1Char('<'))) {
        c.name = EMailShowName(t).trimmed();
        // The size check keeps a lone '"', which both starts and ends with a quote, from being
        // cut.
        if (c.name.startsWith(QLatin1Char('"')) && c.name.endsWith(QLatin1Char('"')) && c.name.size() >= 2)
            c.name = c.name.mid(1, c.name.size() - 2).trimmed();
        // Names come from mail: no control characters (a folded or forged header), and a sane length.
        QString clean;
        for (const QChar ch : qAsConst(c.name))
            clean.append(ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ? QChar(' ') : ch);
        // simplified collapses whitespace runs, including the spaces that replaced control
        // characters, before the cut to 200 characters.
        c.name = clean.simplified().left(kMaxNameLength);
        // A name that only repeats the address adds nothing.
        if (addressKey(c.name) == addressKey(c.email))
            c.name.clear();
    }
    // The extracted address is validated first and trimmed only afterwards.
    if (!isValidAddress(c.email))
        return false;
    c.email = c.email.trimmed();
    if (out)
        *out = c;
    return true;
}

QVector<Collected> addressesOf(const QString& from, const QStringList& recipients, bool outgoing)
{
    QVector<Collected> out;
    QSet<QString> seen;
    auto add = [&](const QString& entry) {
        Collected c;
        if (!splitEntry(entry, &c))
            return;
        const QString key = addressKey(c.email);
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(c);
    };
    // Outgoing mail ignores the sender; incoming mail ignores the recipients.
    if (outgoing) {
        for (const QString& r : recipients)
            add(r);
    } else {
        add(from);
    }
    return out;
}

bool isOutgoing(int folderType, bool queued, const QString& from, const QSet<QString>& ownAddresses)
{
    static const int kSentFolder = 5;
    if (folderType == kSentFolder || queued)
        return true;
    // ownAddresses must hold keys in the addressKey form, or this lookup never matches.
    return ownAddresses.contains(addressKey(EMailAddress(from)));
}

namespace {
// Tries the key at the text's start and again just after each separator: key "ann" matches
// "Mary-Ann" after the "-".
bool wordStarts(const QString& text, const QString& key, const QString& separators)
{
    int from = 0;
    while (from < text.size()) {
        if (text.midRef(from).startsWith(key, Qt::CaseInsensitive))
            return true;
        int next = -1;
        for (int i = from; i < text.size(); ++i)
            if (separators.contains(text[i])) {
                next = i + 1;
                break;
            }
        if (next < 0)
            break;
        from = next;
    }
    return false;
}
}

int matchTier(const ContactRecord& c, const QString& rawKey)
{
    const QString key = rawKey.trimmed();
    if (key.isEmpty())
        return -1;
    // A contact of kind 2 is matched by name only; its address is treated as empty.
    const bool group = c.kind == 2;
    const QString name = c.name.trimmed();
    const QString email = group ? QString() : c.email.trimmed();
    // Most entries do not hold the key at all: settle those with one look.
    if (!name.contains(key, Qt::CaseInsensitive) && !email.contains(key, Qt::CaseInsensitive))
        return -1;
    if (name.startsWith(key, Qt::CaseInsensitive) || email.startsWith(key, Qt::CaseInsensitive))
        return 0;
    static const QString nameSeparators = QStringLiteral(" -_.,'()");
    static const QString addressSeparators = QStringLiteral("._-+@");
    if (wordStarts(name, key, nameSeparators) || wordStarts(email, key, addressSeparators))
        return 1;
    // For example key "nn" against the name "Ann" is found, but not at a start, so tier 2.
    return 2;
}

QVector<int> rank(const QVector<ContactRecord>& contacts, const QString& key, int preferAccount)
{
    struct Hit {
        int tier;
        const ContactRecord* c;
    };
    QVector<Hit> hits;
    for (const ContactRecord& c : contacts) {
        const int t = matchTier(c, key);
        if (t >= 0)
            hits.append({t, &c});
    }
    // Every tie is broken down to the id, so the order does not depend on the input order.
    std::stable_sort(hits.begin(), hits.end(), [preferAccount](const Hit& a, const Hit& b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.c->uses != b.c->uses)
            return a.c->uses > b.c->uses;
        if (a.c->lastUsed != b.c->lastUsed)
            return a.c->lastUsed > b.c->lastUsed;
        // A negative preferAccount favours no account.
        const bool pa = preferAccount >= 0 && a.c->account == preferAccount;
        const bool pb = preferAccount >= 0 && b.c->account == preferAccount;
        if (pa != pb)
            return pa;
        const int byName = QString::compare(a.c->name, b.c->name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        const int byMail = QString::compare(a.c->email, b.c->email, Qt::CaseInsensitive);
        if (byMail != 0)
            return byMail < 0;
        return a.c->id < b.c->id;
    });
    QVector<int> out;
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out.append(h.c->id);
    return out;
}

}
