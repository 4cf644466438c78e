#include "tessel/AppPaths.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QLabel>

#include <log4cpp/Category.hh>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::string error;
    if (LogInit::InitLog(error) != 0)
        qDebug("%s", error.c_str());
    mainlog.info("main enter.");
    QLabel window(QObject::tr("Zedo is starting. Data folder: %1").arg(GetDataRoot()));
    window.setWindowTitle(QStringLiteral("Zedo"));
    window.resize(640, 200);
    window.show();
    return app.exec();
}
