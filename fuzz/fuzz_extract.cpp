// Saving every attachment of a hostile mail, as "save all" does: one reading of the message, each part
// written into a fresh attachment folder. Traps when a file lands anywhere but directly in that folder,
// when two parts are given one path, when a file on disk differs from its part's decoded bytes, or when
// a file is left there that no part was given.
#include "mime/MimeMessage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace {

[[noreturn]] void fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "extract: %s: %s\n", what, path.toUtf8().constData());
    __builtin_trap();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("a returned file cannot be read", path);
    return f.readAll();
}

// Memory-backed when there is one: a run writes hundreds of thousands of small files.
QString scratchParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data), int(size));

    // The root holds the attachment folder and a sibling: whatever escapes the folder lands in the root
    // or beside it, where the walk below finds it.
    QTemporaryDir root(scratchParent() + QStringLiteral("/zedo-fuzz-extract-XXXXXX"));
    if (!root.isValid())
        return 0;
    const QString rootPath = QFileInfo(root.path()).canonicalFilePath();
    const QString folder = rootPath + QStringLiteral("/saved/attachments");
    if (!QDir().mkpath(rootPath + QStringLiteral("/saved/beside")))
        return 0;

    const marrow::mime::MessageParts parts(raw);
    QHash<QString, int> written;   // canonical path -> part index
    for (int i = 0; i < parts.count(); ++i) {
        const QString path = parts.extract(i, folder);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || info.isSymLink())
            fail("the returned path is no file of its own", path);
        if (QFileInfo(real).absolutePath() != QFileInfo(folder).canonicalFilePath())
            fail("written outside the attachment folder", real);
        if (written.contains(real))
            fail("two parts written to one path", real);
        written.insert(real, i);
    }
    // After all parts: a later part must not have replaced an earlier one's file.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        if (fileBytes(it.key()) != parts.data(it.value()))
            fail("the bytes on disk differ from the part", it.key());

    QDirIterator walk(rootPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    const QSet<QString> folders{rootPath + QStringLiteral("/saved"), rootPath + QStringLiteral("/saved/beside"), folder};
    int files = 0;
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        if (entry.isDir() && !entry.isSymLink()) {
            if (!folders.contains(entry.filePath()))
                fail("a folder nobody asked for", entry.filePath());
            continue;
        }
        if (entry.absolutePath() != QFileInfo(folder).canonicalFilePath())
            fail("a file outside the attachment folder", entry.filePath());
        if (entry.isSymLink() || !written.contains(entry.canonicalFilePath()))
            fail("a file no part was given", entry.filePath());
        ++files;
    }
    if (files != written.size())
        fail("the folder holds fewer files than were written", folder);
    return 0;
}
