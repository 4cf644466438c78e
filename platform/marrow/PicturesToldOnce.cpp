/*
 * Tells whether a left-out picture is newly missing, then remembers exactly this save's set.
 */
#include "PicturesToldOnce.h"

bool PicturesToldOnce::toTell(const QStringList& leftOut)
{
    bool grown = false;
    QSet<QString> now;
    for (const QString& file : leftOut) {
        now.insert(file);
        if (!m_missing.contains(file))
            grown = true;
    }
    m_missing = now;
    return grown;
}
