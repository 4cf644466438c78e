// Writes an older client's data folder (mail store, message files, folder-number table) for trying
// the migration by hand: make_old_store DIR [MAILS]
#include "OldStoreFixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_old_store DIR [MAILS]\n");
        return 2;
    }
    const int mails = argc > 2 ? std::atoi(argv[2]) : 40;
    QString error;
    if (!OldStoreFixture::write(QString::fromLocal8Bit(argv[1]), OldStoreFixture::standard(mails > 0 ? mails : 40),
                                &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
