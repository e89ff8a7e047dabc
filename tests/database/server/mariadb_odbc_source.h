// mariadb_odbc_source.h — the ODBC data source of the run's MariaDB server, for the server tests
// that reach it through the MariaDB ODBC driver (QM_MARIADB_ODBC_DRIVER names the driver).
#pragma once
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "mariadb_test_server.h"

namespace qm_db_test {

// Points the ODBC driver manager at a data source "qmmaria" for the run's server (or the server
// s) through the MariaDB ODBC driver, and "qmmaria_latin1" for its latin1 database, their files
// written into folder; false when the driver is not installed.
// The libraries stay loaded so that the leak checker can name the caches they keep.
inline bool UseMariaDbODBCSource(const std::string& folder, const MariaDbServer& s = MariaDbServer::Get())
{
    if (std::string(QM_MARIADB_ODBC_DRIVER).find("NOTFOUND") != std::string::npos)
        return false;
    for (const char* library : {"libodbc.so.2", "libodbcinst.so.2", QM_MARIADB_ODBC_DRIVER})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    std::ofstream(folder + "/odbcinst.ini") << "[MariaDB]\nDriver=" QM_MARIADB_ODBC_DRIVER "\n";
    std::ofstream(folder + "/odbc.ini") << "[qmmaria]\nDriver=MariaDB\nSOCKET=" << s.socket
                                        << "\nDATABASE=" << s.database << "\n[qmmaria_latin1]\nDriver=MariaDB\nSOCKET="
                                        << s.socket << "\nDATABASE=" << s.latin1Database << "\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
}

}  // namespace qm_db_test
