#pragma once
// The arithmetic of the install progress dialog: the download fills the bar from 2 to 49, the copy
// from 52 (2 when only the program is copied) upwards, and only the end report shows 100.
#include <QtGlobal>

namespace UDiskProgressRules {

// Downloaded bytes after a report of more bytes: never the whole total before the engine says so
// (capped at 99 % of the total, a multiple of total / 100).
quint64 downloadedAfter(quint64 downloaded, quint64 total, qint64 reportBytes);
// The bar during the download; -1 when nothing can be shown yet (nothing downloaded or no total).
int downloadBar(quint64 downloaded, quint64 total);
// The bar for a copy report; a report without a total (nothing to copy) shows the phase's first value.
int copyBar(qint64 done, qint64 total, bool copyOnly);
// The bar of the download dialog: at least 1 once anything arrived, -1 with no total.
int downloadDialogBar(quint64 done, quint64 total);

}
