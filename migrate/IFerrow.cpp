/*
 * Creates the one migration object on first call, on the standard locations.
 */
#include "IFerrow.h"

#include "OrlenMigrate.h"

IFerrow* IFerrow::instance()
{
    static IFerrow* s_instance = nullptr;
    if (!s_instance)
        s_instance = new OrlenMigrate(MigratePaths::standard());
    return s_instance;
}
