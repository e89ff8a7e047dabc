// ZIMdb_AppLinks.h — installs the application object's temporary database (open and close)
// into its hooks, keeping every other hook as installed.
#pragma once

void ZIMdb_InstallAppLinks();
