#pragma once
// The pages of the store's table of mails, as SQLite's own page census lists them, and the damage a bad
// sector leaves in one of them (made in the file while no engine has it open).
#include <QFile>
#include <QString>
#include <QVector>

#include <sqlite3.h>

namespace StorePages {

struct TablePages {
    int pageSize = 0;
    int root = 0;
    QVector<int> leavesInOrder;   // in the order of their ids
};

inline bool checkpointAndList(const QString& file, TablePages* out)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // The log's pages go into the file first: the damage is made where a bad sector makes it.
    ok = ok && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out->pageSize = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='mails'", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        out->root = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    // The census walks the tree: its paths sort the leaves in the order of the keys.
    if (ok && sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name='mails' AND pagetype='leaf' ORDER BY path",
                                 -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            out->leavesInOrder.append(sqlite3_column_int(s, 0));
    } else {
        ok = false;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok && out->pageSize > 0 && out->root > 0;
}

// One sector of 512 bytes of the page overwritten with zeros, at `offset` into the page.
inline bool zeroSector(const QString& file, int page, int size, int offset)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * size + offset)
           && f.write(QByteArray(512, '\0')) == 512;
}

}
