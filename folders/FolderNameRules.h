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

// What a paste into the name edit does.
struct PastePlan {
    enum Kind { Insert, InsertTruncated, Refuse };
    Kind kind = Refuse;
    QString text;       // what goes into the edit (Insert, InsertTruncated)
};

// clipboard: the clipboard's text; editLength: the edit's text length; selectedLength: the length of
// its selected text (which the paste replaces). The clipboard text is trimmed first; a paste that
// would make the name longer than kMaxLength characters is cut to the room left.
PastePlan planPaste(const QString& clipboard, int editLength, int selectedLength);

}
