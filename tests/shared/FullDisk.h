#pragma once
// A folder on a small file system of its own (tmpfs), which fill() fills to the last byte with a file of
// its own, as a full disk is. Unmounted when it goes (whatever used it stopped before). Needs root.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace EngineTest {

class FullDisk {
public:
    explicit FullDisk(const QString& folder) : m_folder(QFile::encodeName(folder)) {}
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mount()
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64m,mode=0700") == 0;
        if (!m_mounted)
            qWarning("tmpfs not mounted on %s: %s", m_folder.constData(), strerror(errno));
        return m_mounted;
    }
    // Writes until the file system refuses one more byte.
    bool fill()
    {
        const QByteArray filler = m_folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        for (int size = chunk.size(); size > 0; size /= 2)
            while (::write(fd, chunk.constData(), size_t(size)) > 0) {
            }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    bool empty() { return QFile::remove(QFile::decodeName(m_folder + "/filler")); }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

}
