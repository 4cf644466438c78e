#pragma once
// What the quick search box computes without a window: scope names, date labels, the text shown for
// committed keys, how an edit of that text maps onto the keys, and which keys reach the model.
#include "marrow/MarrowTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace MailSearch {

// Translated names of scopes 0..5 (empty for any other scope).
QString scopeName(int scope);
QStringList scopeNames();
// The range label of a day count ("in two week" for 14); empty for a count without a label.
QString dateLabel(const QString& days);
// The day counts a range index stands for (index 0 = no limit).
int daysOfRange(int index);
int rangeCount();
// One shown token: name, ":", text (the label for a date key), " ". Empty for scopes that are not shown.
QString tokenText(const QPair<QString, SearchScope_e>& key);
// Every shown token in order, then the fragment.
QString keysText(const KeyList& keys, const QString& fragment);

// The box's editing state: committed keys, the fragment typed after them, and the text last shown.
struct EditState {
    KeyList keys;
    QString fragment;
    QString shownText;
};

// Maps an edit (the box now holds t, the cursor at cursor) onto the state. True when the caller
// should search with the committed keys followed by (fragment, text scope). The caller then shows
// keysText(keys, fragment) again, which undoes edits no rule accepts.
bool parseEditedText(EditState& state, const QString& t, int cursor);

// The keys a search really runs with: texts trimmed, empty ones dropped. oneShot is set when any
// pair (empty or not) is a contact key.
KeyList committedKeys(const KeyList& keys, bool* oneShot);
// Texts of scopes 0..4 by scope, a later pair replacing an earlier one.
QMap<int, QString> syncMap(const KeyList& keys);
// Row text of the scope drop-down for the fragment being typed.
QString dropdownRowText(int scope, const QString& fragment);

}
