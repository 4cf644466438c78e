// Saving every attachment of a hostile mail, as "save all" does: one reading of the message, each part
// written into a fresh attachment folder deep inside a temporary root. Traps when a part is neither
// saved nor reported in the log, when a file or folder appears anywhere under the root but directly in
// that folder, when two parts are given one path, when a file on disk differs from its part's decoded
// bytes, or when a file is left there that no part was given. Inputs of any size are read.
#include "mime/MimeMessage.h"
#include "tessel/Log.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <log4cpp/AppenderSkeleton.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/LoggingEvent.hh>
#include <log4cpp/Priority.hh>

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

// Counts the errors the engine logs: a part that is not saved must say why.
class ErrorCount : public log4cpp::AppenderSkeleton {
public:
    ErrorCount() : log4cpp::AppenderSkeleton("fuzz-error-count") {}
    std::atomic<int> errors{0};
    void close() override {}
    bool requiresLayout() const override { return false; }
    void setLayout(log4cpp::Layout* layout) override { delete layout; }

protected:
    void _append(const log4cpp::LoggingEvent& event) override
    {
        if (event.priority <= log4cpp::Priority::ERROR)
            ++errors;
    }
};

ErrorCount& storageErrors()
{
    static ErrorCount* count = [] {
        auto* c = new ErrorCount;
        mail_storage_log.removeAllAppenders();
        mail_storage_log.addAppender(c);   // owned by the category
        mail_storage_log.setAdditivity(false);
        mail_storage_log.setPriority(log4cpp::Priority::DEBUG);
        return c;
    }();
    return *count;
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
    ErrorCount& errors = storageErrors();
    const QByteArray raw(reinterpret_cast<const char*>(data), int(size));

    // The attachment folder lies eight levels down in the root, with a sibling: whatever escapes the
    // folder, by a name or by climbing up, lands in the root, where the walk below finds it.
    QTemporaryDir root(scratchParent() + QStringLiteral("/zedo-fuzz-extract-XXXXXX"));
    if (!root.isValid())
        return 0;
    const QString rootPath = QFileInfo(root.path()).canonicalFilePath();
    QSet<QString> folders;
    QString level = rootPath;
    for (int depth = 0; depth < 7; ++depth) {
        level += QStringLiteral("/up");
        folders.insert(level);
    }
    const QString saved = level + QStringLiteral("/saved");
    const QString folder = saved + QStringLiteral("/attachments");
    folders += {saved, saved + QStringLiteral("/beside"), folder};
    if (!QDir().mkpath(saved + QStringLiteral("/beside")))
        return 0;

    const marrow::mime::MessageParts parts(raw);
    QHash<QString, int> written;   // canonical path -> part index
    for (int i = 0; i < parts.count(); ++i) {
        const int errorsBefore = errors.errors;
        const QString path = parts.extract(i, folder);
        if (path.isEmpty()) {
            if (errors.errors == errorsBefore)
                fail("a part was neither saved nor reported", QString::number(i));
            continue;
        }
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
