#pragma once
// The pictures a mail being written goes without, told to the person once: a composer saves its draft again
// and again (by hand, by the auto-save timer) while a picture stays unreadable, and the notice would come back
// at every save. It comes again only when a picture is missing that the last save did not miss.
#include <QSet>
#include <QString>
#include <QStringList>

class PicturesToldOnce {
public:
    // Whether the pictures left out of this save are to be told: one of them was not missing at the last
    // save. Remembers them as the missing ones (a picture read again and lost once more is told again).
    bool toTell(const QStringList& leftOut);

private:
    QSet<QString> m_missing;
};
