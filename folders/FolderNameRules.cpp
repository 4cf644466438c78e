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
    static const QRegularExpression whole(QStringLiteral("\\A(?:%1)\\z").arg(pattern()),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return whole.match(text).hasMatch();
}

bool refusalHintStays(const QString& textAtRefusal, int position, const QString& text)
{
    position = qBound(0, position, textAtRefusal.size());
    return text.size() >= position && text.leftRef(position) == textAtRefusal.leftRef(position);
}

int refusalPlace(const QString& accepted, const QString& refused, int cursor)
{
    if (accepted == refused)
        return qBound(0, cursor, accepted.size());
    int i = 0;
    while (i < accepted.size() && i < refused.size() && accepted.at(i) == refused.at(i))
        ++i;
    return i;
}

PastePlan planPaste(const QString& clipboard, int editLength, int selectedLength)
{
    PastePlan plan;
    QString t = clipboard.trimmed();
    const bool tooLong = t.size() > kMaxLength || t.size() + editLength - selectedLength > kMaxLength;
    const int room = kMaxLength - editLength + selectedLength;
    if (tooLong && room > 0)
        t = t.left(room);
    if (!isValidName(t)) {
        plan.kind = PastePlan::Refuse;
        return plan;
    }
    if (tooLong && room <= 0)
        t.clear();   // the name is full already: nothing more goes in
    plan.kind = tooLong ? PastePlan::InsertTruncated : PastePlan::Insert;
    plan.text = t;
    return plan;
}

}
