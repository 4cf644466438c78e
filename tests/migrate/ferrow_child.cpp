// The program's migration without its windows: the engine on ZEDO_HOME, the migration object as the
// program creates it, the list stage, then the message stage to its end. The tests kill it part-way.
#include "migrate/IFerrow.h"
#include "migrate/OrlenMigrate.h"
#include "marrow/MarrowEnv.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!StartupMarrowEnv())
        return 2;
    IFerrow* migrate = IFerrow::instance();
    while (!migrate->isInitFinished()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    migrate->startMigrate();
    while (!migrate->isMigrateFinished()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    static_cast<OrlenMigrate*>(migrate)->waitForStage(60000);
    std::printf("finished %d\n", migrate->finishedCount());
    ShutdownMarrowEnv();
    return 0;
}
