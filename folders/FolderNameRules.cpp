/*
 * Keeps the name rule in one pattern, one to kMaxLength word characters, shared by the edit's
 * validator and isValidName. The other functions serve the edit around it: where a refused edit
 * changed the text, whether its hint still applies, a name's length in characters, and how a paste
 * is trimmed and cut to fit.
 */
#include "FolderNameRules.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace FolderNameRules {

namespace {
QRegularExpression nameExpression()
{
    // \w must cover every script, not only ASCII letters.
    return QRegularExpression(pattern(), QRegularExpression::UseUnicodePropertiesOption);
}
}

QString pattern()
{
    return QStringLiteral("\\w{1,%1}").arg(kMaxLength);
}

QValidator* makeValidator(QObject* parent)
{
    return new QRegularExpressionValidator(nameExpression(), parent);
}

bool isValidName(const QString& text)
{
    // \A and \z make the whole text match; the expression is built once, on the first call.
    static const QRegularExpression whole(QStringLiteral("\\A(?:%1)\\z").arg(pattern()),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return whole.match(text).hasMatch();
}

bool refusalHintStays(const QString& textAtRefusal, int position, const QString& text)
{
    position = qBound(0, position, textAtRefusal.size());
    // Example: a character refused at place 3 of "abc": "abcd" keeps the hint, "abX" drops it.
    return text.size() >= position && text.leftRef(position) == textAtRefusal.leftRef(position);
}

int refusalPlace(const QString& accepted, const QString& refused, int cursor)
{
    // Equal texts differ nowhere, so the cursor, bounded to the text, stands for the place.
    if (accepted == refused)
        return qBound(0, cursor, accepted.size());
    int i = 0;
    // Example: accepted "abc" and refused "ab!c" give 2.
    while (i < accepted.size() && i < refused.size() && accepted.at(i) == refused.at(i))
        ++i;
    return i;
}

int nameLength(const QString& text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++n;
    return n;
}

namespace {
// The first `count` characters of text, a pair of UTF-16 units counting as the one character it is.
QString firstCharacters(const QString& text, int count)
{
    int i = 0;
    for (int n = 0; n < count && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return text.left(i);
}
}

PastePlan planPaste(const QString& clipboard, int editLength, int selectedLength)
{
    PastePlan plan;
    QString t = clipboard.trimmed();
    const int length = nameLength(t);
    // Example: 10 characters in the edit, 2 selected, 8 pasted: 16 exceeds 14, room is 6, so the
    // text is cut to 6 characters and InsertTruncated.
    const bool tooLong = length > kMaxLength || length + editLength - selectedLength > kMaxLength;
    const int room = kMaxLength - editLength + selectedLength;
    if (tooLong && room > 0)
        t = firstCharacters(t, room);
    // Validity is checked after the cut, so characters past the room cannot cause refusal; an
    // empty clipboard fails, as the pattern needs one character.
    if (!isValidName(t)) {
        plan.kind = PastePlan::Refuse;
        return plan;
    }
    // With no room, a valid paste becomes an empty InsertTruncated plan rather than a refusal.
    if (tooLong && room <= 0)
        t.clear();   // the name is full already: nothing more goes in
    plan.kind = tooLong ? PastePlan::InsertTruncated : PastePlan::Insert;
    plan.text = t;
    return plan;
}

}
