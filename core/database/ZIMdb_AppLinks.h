// ZIMdb_AppLinks.h — installs the application object's temporary database (open and close),
// the factory's maker of the preferences-database object and the SQL recorders, keeping
// every other hook as installed.
#pragma once

void ZIMdb_InstallAppLinks();
