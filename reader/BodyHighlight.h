#pragma once
// Marks every occurrence of the search keys (the mail-text keys of the list's search) in a shown body.
#include <QStringList>

class QWebPage;

// Drops the marks of an earlier call, then marks every occurrence of each non-empty key. Returns how
// many keys occur in the body.
int highlightBodyKeys(QWebPage* page, const QStringList& keys);
