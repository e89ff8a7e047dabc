// ZIMdb_AppLinks.cpp — gives the application object its temporary database, the factory its
// preferences-database object (identifier 46) and the connections their SQL recorders: the
// platform below cannot name the database classes, so the product installs these links at
// start-up.
#include "database/ZIMdb_AppLinks.h"

#include "database/ZIMdb_Recorders.h"
#include "database/UZIM_TolvPrefDB.h"
#include "database/UZIMdb_DebugDataArrayFile.h"
#include "database/UZIMdb_SQLite3.h"
#include "platform/ZIM_AppHooks.h"
#include "platform/ZIM_SmallServiceObjects.h"

namespace {

CZIMdb* OpenTemporary()
{
    return ZIMdb_OpenTemporaryDatabase();
}

void CloseTemporary(CZIMdb* database)
{
    // The replay index is a table of this database: it goes first.
    ZIMdb_ReleaseReplayIndex(database);
    ZIMdb_CloseTemporaryDatabase(database);
}

}  // namespace

void ZIMdb_InstallAppLinks()
{
    ZIM_AppHooks hooks = ZIM_GetAppHooks();
    hooks.openTemporaryDatabase = OpenTemporary;
    hooks.closeTemporaryDatabase = CloseTemporary;
    ZIM_SetAppHooks(&hooks);
    ZIM_SetTolvPrefDBMaker(ZIMdb_NewTolvPrefDBObject);
    ZIMdb_InstallRecorders();
}
