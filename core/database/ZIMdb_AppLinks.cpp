// ZIMdb_AppLinks.cpp — gives the application object its temporary database: the platform
// below cannot name the database classes, so the product installs these links at start-up.
#include "database/ZIMdb_AppLinks.h"

#include "database/UZIMdb_SQLite3.h"
#include "platform/ZIM_AppHooks.h"

namespace {

CZIMdb* OpenTemporary()
{
    return ZIMdb_OpenTemporaryDatabase();
}

}  // namespace

void ZIMdb_InstallAppLinks()
{
    ZIM_AppHooks hooks = ZIM_GetAppHooks();
    hooks.openTemporaryDatabase = OpenTemporary;
    hooks.closeTemporaryDatabase = ZIMdb_CloseTemporaryDatabase;
    ZIM_SetAppHooks(&hooks);
}
