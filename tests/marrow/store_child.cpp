// A process that stores one message as a receive does (MarrowCore::storeMessage on a thread that is not the
// window's) and exits: the crash test stops it at a point of the store and kills it with SIGKILL.
//   marrow_store_child DATA_ROOT FOLDER_ID MESSAGE_FILE
// Prints "stored <id>" once the message is in.
#include "marrow/MarrowCore.h"
#include "marrow/MarrowEnv.h"
#include "marrow/MessageFiles.h"
#include "tessel/AppPaths.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    qputenv("ZEDO_HOME", argv[1]);
    ResetDataRootForTests();
    if (!StartupMarrowEnv()) {
        std::printf("engine not started: %s\n", qPrintable(MarrowStartupError()));
        return 3;
    }
    bool ok = false;
    const QByteArray raw = MessageFiles::read(QString::fromLocal8Bit(argv[3]), &ok);
    if (!ok)
        return 4;
    const int folder = QByteArray(argv[2]).toInt();
    int id = -1;
    QString error;
    std::thread receive([&]() { id = MarrowCore::get()->storeMessage(folder, raw, 0, &error, true, -1, true); });
    receive.join();
    if (id <= 0)
        std::printf("not stored: %s\n", qPrintable(error));
    else
        std::printf("stored %d\n", id);
    std::fflush(stdout);
    ShutdownMarrowEnv();
    return id > 0 ? 0 : 5;
}
