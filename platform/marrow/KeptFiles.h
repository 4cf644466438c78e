#pragma once
// Message files that no mail of the store names (a store older than its files: put back from a backup,
// copied without its log, a power cut that lost its last commits) leave the mail folder for a folder of
// their own under the data root, "kept files/<date>", which nobody removes: the start then tells them once,
// by name, and the person can import them from there. Moved only on the proof that the store's mails
// were read whole; a file that cannot be moved stays where it is.
#include "ReadResult.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace KeptFiles {

struct Moved {
    int count = 0;            // files moved
    QString folder;           // where they are now
    QString list;             // the file that lists each of them, with where it was
    QStringList samples;      // a few of their paths in the folder
    std::vector<int> notMoved;   // ids of the files that stayed in the mail folder
};

// "<dataRoot>/kept files/<yyyy-MM-dd>", the folder of the files moved today.
QString folderFor(const QString& dataRoot);
// How many file names a person is shown; the list file holds every one.
constexpr int kSamples = 3;

// Moves the message files of these ids (in mailRoot, see MessageFiles::pathFor) into folderFor(dataRoot),
// synced, and writes (adds to) the folder's list; a name taken there gets a number.
Moved moveAside(const QString& mailRoot, const QString& dataRoot, const std::vector<int>& ids,
                const marrow::WholeRead& rowsReadWhole);

}
