#pragma once
// The portable-drive records that travel in queued signals between the engine's threads and the pages.
#include "marrow/MarrowTypes.h"
#include "marrow/UDiskMail.h"

#include <QMetaType>

Q_DECLARE_METATYPE(UDiskMail::UDISK_INSTALL_PARAMS)
Q_DECLARE_METATYPE(sUdiskDownLoadSpeed)
Q_DECLARE_METATYPE(CHECK_CAPACITY)

namespace UDisk {
// Registers the records under the names the queued connections use; before any bus subscription.
void registerMetaTypes();
// Registers the portable-drive resources (":/rs/*.qss" of these pages and their pictures).
void initResources();
// The style sheet of a page, read from its resource.
QString styleSheet(const QString& resource);
// Sets the sheet again, so that a changed object name or property takes effect.
void restyle(QWidget* widget, const QString& resource);
}
