#pragma once
// The rules for a folder name typed or pasted into the folder dialog: one to 14 word characters
// (letters and digits of any script, marks, underscore).
#include <QString>

class QValidator;
class QObject;

namespace FolderNameRules {

constexpr int kMaxLength = 14;

// The pattern of a whole name.
QString pattern();
// A validator for the name edit (owned by parent).
QValidator* makeValidator(QObject* parent);
// Whether the text is a complete, valid name (or piece of one).
bool isValidName(const QString& text);

// Whether the hint shown after a refused character still applies to `text`: it does while the person
// types on after the place where the character was refused (the name they meant still holds it), and
// stops once the text in front of that place changes (Backspace over it, a new name typed over it, the
// field cleared). textAtRefusal and position: the edit's text and the refused character's place then.
bool refusalHintStays(const QString& textAtRefusal, int position, const QString& text);
// Where a refused edit would have changed the name: the first place at which `refused` (the text the
// edit was asked to take) differs from `accepted` (the text it keeps); `cursor` when they are the same.
int refusalPlace(const QString& accepted, const QString& refused, int cursor);

// A name's length as the pattern counts it: characters, a character beyond the basic plane (a pair of
// UTF-16 units) as one.
int nameLength(const QString& text);

// What a paste into the name edit does.
struct PastePlan {
    enum Kind { Insert, InsertTruncated, Refuse };
    Kind kind = Refuse;
    QString text;       // what goes into the edit (Insert, InsertTruncated)
};

// clipboard: the clipboard's text; editLength: the edit's text length; selectedLength: the length of
// its selected text (which the paste replaces), both in characters (nameLength). The clipboard text is trimmed first; a paste that
// would make the name longer than kMaxLength characters is cut to the room left.
PastePlan planPaste(const QString& clipboard, int editLength, int selectedLength);

}
