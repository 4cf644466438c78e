/*
 * Examples: downloadedAfter with a total of 1000, 950 done and a report of 80 gives 990.
 * downloadBar for 30 of 1000 gives 4 / 2 = 2. copyBar at 0 % gives 52, or 2 with copyOnly.
 * downloadDialogBar for 0 of 500 gives 1.
 */
#include "UDiskProgressRules.h"

namespace UDiskProgressRules {

quint64 downloadedAfter(quint64 downloaded, quint64 total, qint64 reportBytes)
{
    downloaded += quint64(reportBytes);
    if (downloaded >= total)
        downloaded = (total / 100) * 99;
    return downloaded;
}

int downloadBar(quint64 downloaded, quint64 total)
{
    if (downloaded == 0 || total == 0)
        return -1;
    quint64 p = downloaded * 100 / total;
    if (p < 4)
        p = 4;
    return int(p / 2);
}

int copyBar(qint64 done, qint64 total, bool copyOnly)
{
    qint64 p = total > 0 ? qMax<qint64>(0, done) * 100 / total : 0;
    if (copyOnly)
        return int(qMin<qint64>(qMax<qint64>(p, 2), 100));
    if (p < 4)
        p = 4;
    return int(qMin<qint64>(p / 2 + 50, 100));
}

int downloadDialogBar(quint64 done, quint64 total)
{
    if (total == 0)
        return -1;
    quint64 p = done * 100 / total;
    if (p == 0)
        p = 1;
    return int(p);
}

}
