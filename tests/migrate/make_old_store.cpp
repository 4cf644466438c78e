// Writes an older client's data folder (mail store, message files, folder-number table) for trying
// the migration by hand: make_old_store DIR [MAILS] [--wide] [--damage PERCENT] [--stale ROWS] [--renamed].
// --wide writes the store with 8-byte file offsets (a large-database build) instead of the older client's
// 4-byte ones; --damage damages that share of the mail rows (every n-th row in list order, taking turns: a
// record size beyond the file, a next link skipping a row), as the tests do; --stale leaves the mail
// table's descriptor as it stood ROWS rows ago (its last row and count agreeing, the later rows still
// linked); --renamed changes the last letter of the mail table's name.
#include "DamagedStore.h"
#include "EarlierDescriptor.h"
#include "OldStoreFixture.h"

#include <QFile>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString dir;
    int mails = 40;
    bool wide = false;
    int damagePercent = 0;
    int staleRows = 0;
    bool renamed = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wide") == 0)
            wide = true;
        else if (std::strcmp(argv[i], "--stale") == 0 && i + 1 < argc)
            staleRows = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--renamed") == 0)
            renamed = true;
        else if (std::strcmp(argv[i], "--damage") == 0 && i + 1 < argc)
            damagePercent = std::atoi(argv[++i]);
        else if (dir.isEmpty())
            dir = QString::fromLocal8Bit(argv[i]);
        else
            mails = std::atoi(argv[i]);
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: make_old_store DIR [MAILS] [--wide] [--damage PERCENT] [--stale ROWS] [--renamed]\n");
        return 2;
    }
    OldStoreFixture::Content content = OldStoreFixture::standard(mails > 0 ? mails : 40);
    if (wide)
        content.offsetWidth = FastDbWriter::OffsetWidth::Eight;
    QString error;
    if (!OldStoreFixture::write(dir, content, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (damagePercent > 0 || staleRows > 0 || renamed) {
        QFile f(dir + QStringLiteral("/mailDb.fdb"));
        if (!f.open(QIODevice::ReadWrite)) {
            std::fprintf(stderr, "cannot open the store to damage it\n");
            return 1;
        }
        QByteArray store = f.readAll();
        if (damagePercent > 0) {
            const int damaged = DamagedStore::damageEvery(store, "CMailInfo", 100 / std::min(damagePercent, 100));
            std::printf("%d mail rows damaged\n", damaged);
        }
        if (staleRows > 0 && !EarlierDescriptor::rewind(store, "CMailInfo", staleRows)) {
            std::fprintf(stderr, "the mail table has no more than %d rows\n", staleRows);
            return 1;
        }
        if (renamed && !DamagedStore::renameTable(store, "CMailInfo")) {
            std::fprintf(stderr, "cannot rename the mail table\n");
            return 1;
        }
        if (!f.seek(0) || f.write(store) != store.size()) {
            std::fprintf(stderr, "cannot write the damaged store\n");
            return 1;
        }
    }
    return 0;
}
