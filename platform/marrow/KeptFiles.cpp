/*
 * Moves the message files of the given ids out of the mail folder into today's folder under the
 * data root. Each file is moved by rename, under a name that no file in that folder has yet. After
 * the moves it syncs the new folder first, then each folder the files left. It then rewrites the
 * folder's list as its earlier text, a dated header and one "source -> target" line per moved
 * file. The returned Moved says how many moved, where to, and which ids stayed.
 */
#include "KeptFiles.h"

#include "MessageFiles.h"
#include "tessel/Log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace KeptFiles {

namespace {
const char kListName[] = "list.txt";

// A name in folder that no file has: "<id>.eml", else "<id>-2.eml", ...
QString freeName(const QDir& folder, int id)
{
    // With 17.eml and 17-2.eml taken, the loop tries 17-2.eml, then 17-3.eml, and returns
    // "17-3.eml"; the first file of an id keeps the plain name.
    QString name = QStringLiteral("%1.eml").arg(id);
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1-%2.eml").arg(id).arg(n);
    return name;
}
}

QString folderFor(const QString& dataRoot)
{
    // The date is in ISO form, yyyy-MM-dd, so a second run on the same day reuses the folder and
    // its list.
    return dataRoot + QStringLiteral("/kept files/") + QDate::currentDate().toString(Qt::ISODate);
}

Moved moveAside(const QString& mailRoot, const QString& dataRoot, const std::vector<int>& ids, const marrow::WholeRead&)
{
    Moved out;
    out.folder = folderFor(dataRoot);
    // With no ids the folder is named in the result but not made, and nothing is listed.
    if (ids.empty())
        return out;
    if (!QDir().mkpath(out.folder)) {
        LOG_ERROR(1, "store: cannot make %s: the message files without a mail stay where they are",
                  qPrintable(out.folder));
        // When the folder cannot be made, every id is reported as not moved.
        out.notMoved = ids;
        return out;
    }
    const QDir folder(out.folder);
    QByteArray listed;
    QSet<QString> from;
    std::vector<int> inOrder = ids;
    // Sorted, so the moves, the log, the samples and the list all go by ascending id, whatever
    // order the caller used.
    std::sort(inOrder.begin(), inOrder.end());
    for (int id : inOrder) {
        const QString source = MessageFiles::pathFor(mailRoot, id);
        const QString target = folder.filePath(freeName(folder, id));
        // A rename within the data root: the file's bytes are never copied, so never half there.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            // A failed rename leaves the file in the mail folder and records its id; the loop goes
            // on with the rest.
            LOG_ERROR(1, "store: cannot move %s to %s: %s; it stays", qPrintable(source), qPrintable(target),
                      strerror(errno));
            out.notMoved.push_back(id);
            continue;
        }
        ++out.count;
        // Each distinct source folder is kept once, to be synced after all the moves.
        from.insert(QFileInfo(source).absolutePath());
        // Only the first kSamples targets, in id order, become samples.
        if (out.samples.size() < kSamples)
            out.samples << target;
        listed += QFile::encodeName(source) + " -> " + QFile::encodeName(target) + '\n';
        LOG_INFO(1, "store: moved %s (no mail of the store names it) to %s", qPrintable(source), qPrintable(target));
    }
    // Nothing moved: no sync and no list, and out.list stays empty.
    if (out.count == 0)
        return out;
    // The new names first, then the old ones gone: a power cut leaves a file in one place or both.
    MessageFiles::syncFolder(out.folder);
    for (const QString& f : qAsConst(from))
        MessageFiles::syncFolder(f);
    out.list = folder.filePath(QString::fromLatin1(kListName));
    QByteArray before;
    {
        QFile old(out.list);
        // A list from an earlier run today is read whole, so this run's block is written after it;
        // a missing file reads as empty.
        if (old.open(QIODevice::ReadOnly))
            before = old.readAll();
    }
    const QByteArray header = "# " + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8()
        + ": message files that no mail of the store named, moved here from the mail folder\n";
    QString error;
    // A failed write is only logged: the files stay moved and out.list still names the list file.
    if (!MessageFiles::writeAtomically(out.list, before + header + listed, true, &error))
        LOG_ERROR(1, "store: cannot write the list %s: %s", qPrintable(out.list), qPrintable(error));
    LOG_ERROR(1, "store: moved %d message file(s) that no mail of the store names to %s (listed in %s), e.g. %s",
              out.count, qPrintable(out.folder), qPrintable(out.list), qPrintable(out.samples.join(QStringLiteral(", "))));
    return out;
}

}
