#pragma once
// The mail engine's folder-number table in "config/marrow.conf": 1024 signed 32-bit folder ids at
// offset 0, their 1024 folder numbers at offset 4096 (little-endian), the file 16,384 bytes long. A
// key below 1 is a free slot, and the first free slot ends the table. The file is mapped into memory.
#include <QFile>
#include <QString>

#include <map>

class CqrFileOject {
public:
    static constexpr int SlotCount = 1024;
    static constexpr qint64 FileSize = 16384;

    static CqrFileOject* instance();

    // Opens (or, when its folder exists, creates) the file and maps it; a new or short file is
    // extended to 16,384 bytes, and a new file gets an empty table.
    bool open(const QString& path);
    // The table as a map of folder id -> number (the first slot of a key wins).
    bool readTable(std::map<int, int>& out);
    // The same from the file at `path` without opening it for writing: what the file holds is read, a
    // short file as if zero-filled to 16,384 bytes; nothing is created or extended. False when the file
    // cannot be read.
    static bool readTableFile(const QString& path, std::map<int, int>& out);
    // Stores the entries in ascending key order, each in the first free slot or the slot of its key;
    // an entry that finds no slot is dropped.
    bool writeTable(const std::map<int, int>& in);
    // Sets every key to -1 (values untouched).
    bool initTable();
    bool flushTable();
    void close();

private:
    static void tableFrom(const uchar* view, std::map<int, int>& out);
    qint32 key(int slot) const;
    qint32 value(int slot) const;
    void setKey(int slot, qint32 v);
    void setValue(int slot, qint32 v);

    QFile m_file;
    uchar* m_view = nullptr;
};
