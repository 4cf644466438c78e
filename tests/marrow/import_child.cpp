// A process that imports every file of a folder into one mail folder and exits: the crash test kills it
// part-way with SIGKILL.
//   marrow_import_child DATA_ROOT FOLDER_ID SOURCE_DIR
#include "marrow/IWork.h"
#include "marrow/MarrowEnv.h"
#include "tessel/AppPaths.h"
#include "tessel/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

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
    std::puts("engine started");
    std::fflush(stdout);
    const QDir source(QString::fromLocal8Bit(argv[3]));
    QStringList files;
    for (const QString& name : source.entryList(QDir::Files, QDir::Name))
        files << source.filePath(name);
    IWork* work = Singleton<IWork>::instance();
    if (work->startImport(files, QByteArray(argv[2]).toInt()) < 0) {
        std::printf("import of %d file(s) into folder %s not started\n", int(files.size()), argv[2]);
        ShutdownMarrowEnv();
        return 4;
    }
    std::puts("importing");
    std::fflush(stdout);
    const bool done = work->waitForIdle(600000);
    ShutdownMarrowEnv();
    return done ? 0 : 5;
}
