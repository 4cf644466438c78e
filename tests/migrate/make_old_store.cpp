// Writes an older client's data folder (mail store, message files, folder-number table) for trying
// the migration by hand: make_old_store DIR [MAILS] [--wide]. --wide writes the store with 8-byte
// file offsets (a large-database build) instead of the older client's 4-byte ones.
#include "OldStoreFixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString dir;
    int mails = 40;
    bool wide = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wide") == 0)
            wide = true;
        else if (dir.isEmpty())
            dir = QString::fromLocal8Bit(argv[i]);
        else
            mails = std::atoi(argv[i]);
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: make_old_store DIR [MAILS] [--wide]\n");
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
    return 0;
}
