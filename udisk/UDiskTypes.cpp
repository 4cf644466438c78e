#include "UDiskTypes.h"

#include "gantry/UiHelpers.h"

#include <QWidget>
#include <mutex>

// Outside any namespace: the macro declares the resource's registration function where it stands.
static void registerUDiskResources()
{
    Q_INIT_RESOURCE(udisk);
}

namespace UDisk {

void registerMetaTypes()
{
    qRegisterMetaType<UDiskMail::UDISK_INSTALL_PARAMS>("UDiskMail::UDISK_INSTALL_PARAMS");
    qRegisterMetaType<sUdiskDownLoadSpeed>("sUdiskDownLoadSpeed");
    qRegisterMetaType<CHECK_CAPACITY>("CHECK_CAPACITY");
    qRegisterMetaType<LoginFailData>("LoginFailData");
}

void initResources()
{
    static std::once_flag once;
    // A static library's resources are registered by hand: nothing else pulls their object file in.
    std::call_once(once, registerUDiskResources);
}

QString styleSheet(const QString& resource)
{
    initResources();
    return ReadAllText(resource);
}

void restyle(QWidget* widget, const QString& resource)
{
    widget->setStyleSheet(styleSheet(resource));
}

}
