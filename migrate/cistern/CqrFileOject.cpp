/*
 * Keeps the folder-number table as a memory-mapped 16,384-byte file. open makes or extends the
 * file, maps it read-write and gives a file it made an empty table. After that, reads and writes
 * go straight through the mapping: key slots start at byte 0 and value slots at byte 4096. Every
 * write ends with a synchronous msync. The static file reader uses the same slot scan as the
 * mapped reader, so both stop at the first key below 1.
 */
#include "CqrFileOject.h"

#include <QFileInfo>
#include <QtEndian>

#include <sys/mman.h>

CqrFileOject* CqrFileOject::instance()
{
    static CqrFileOject object;
    return &object;
}

bool CqrFileOject::open(const QString& path)
{
    // Releasing any earlier mapping first lets open be called again, for the same path or another,
    // without leaking the old view.
    close();
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return false;
    const bool existed = QFileInfo::exists(path);
    // Made and extended before it is opened for the mapping, which then sees its whole size.
    if (!existed) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly))
            return false;
    }
    // An existing short file is grown as well, so a 4,096-byte file becomes 16,384 bytes before
    // mapping. A longer file keeps its size, and only its first 16,384 bytes are mapped.
    if (QFileInfo(path).size() < FileSize && !QFile::resize(path, FileSize))
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    m_view = m_file.map(0, FileSize);
    if (!m_view) {
        close();
        return false;
    }
    // Only a file made by this call gets its keys set to -1. An existing file that was just
    // extended keeps whatever table it holds.
    if (!existed)
        initTable();
    return true;
}

void CqrFileOject::close()
{
    if (m_view) {
        m_file.unmap(m_view);
        m_view = nullptr;
    }
    if (m_file.isOpen())
        m_file.close();
}

// Slot n's key is at byte n*4 and its value at byte 4096 + n*4, so slot 3 uses bytes 12 and 4108.
// No range check is made, so slot must stay below SlotCount.
qint32 CqrFileOject::key(int slot) const { return qFromLittleEndian<qint32>(m_view + slot * 4); }
qint32 CqrFileOject::value(int slot) const { return qFromLittleEndian<qint32>(m_view + 4096 + slot * 4); }
void CqrFileOject::setKey(int slot, qint32 v) { qToLittleEndian<qint32>(v, m_view + slot * 4); }
void CqrFileOject::setValue(int slot, qint32 v) { qToLittleEndian<qint32>(v, m_view + 4096 + slot * 4); }

void CqrFileOject::tableFrom(const uchar* view, std::map<int, int>& out)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        const qint32 k = qFromLittleEndian<qint32>(view + slot * 4);
        // The scan stops here even when later slots still hold keys. This matches writeTable,
        // which fills the first free slot.
        if (k < 1)
            break;
        out.emplace(k, qFromLittleEndian<qint32>(view + 4096 + slot * 4));
    }
}

bool CqrFileOject::readTable(std::map<int, int>& out)
{
    if (!m_view)
        return false;
    tableFrom(m_view, out);
    return true;
}

bool CqrFileOject::readTableFile(const QString& path, std::map<int, int>& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(FileSize);
    if (file.error() != QFileDevice::NoError)
        return false;
    // Zero padding makes the missing slots of a short file read as key 0, which ends the scan. A
    // 100-byte file gives 16,284 zeros, so slot 25 (byte 100) ends the table at the latest.
    bytes.append(QByteArray(int(FileSize - bytes.size()), '\0'));
    tableFrom(reinterpret_cast<const uchar*>(bytes.constData()), out);
    return true;
}

bool CqrFileOject::writeTable(const std::map<int, int>& in)
{
    if (!m_view)
        return false;
    for (const auto& entry : in) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            const qint32 k = key(slot);
            // A key already in the table is overwritten in its own slot. Otherwise the entry takes
            // the first free slot, which keeps the used slots contiguous.
            if (k < 1 || k == entry.first) {
                setKey(slot, entry.first);
                setValue(slot, entry.second);
                break;
            }
        }
    }
    // The flush runs even when no entry changed anything, and its result is the result of the
    // whole write.
    return flushTable();
}

bool CqrFileOject::initTable()
{
    if (!m_view)
        return false;
    for (int slot = 0; slot < SlotCount; ++slot)
        setKey(slot, -1);
    return flushTable();
}

bool CqrFileOject::flushTable()
{
    // The table is the mapped file itself; flushing hands the pages to the file.
    return m_view && ::msync(m_view, static_cast<size_t>(FileSize), MS_SYNC) == 0;
}
