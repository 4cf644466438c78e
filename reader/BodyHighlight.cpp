#include "BodyHighlight.h"

#include <QWebPage>

int highlightBodyKeys(QWebPage* page, const QStringList& keys)
{
    if (!page)
        return 0;
    // An empty search clears the marks WebKit keeps from the previous keys.
    page->findText(QString(), QWebPage::HighlightAllOccurrences);
    int found = 0;
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        if (page->findText(key, QWebPage::HighlightAllOccurrences))
            ++found;
    }
    return found;
}
