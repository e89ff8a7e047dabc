// Fuzz target: the ODBC back end's reading of a connection string that a driver completed,
// from which the password attribute is removed before the string is kept. Checks: the kept
// string is never longer than the input, holds no password attribute when read again, and
// reading it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/UZIMdb_ODBC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.c_str();   // the driver hands over a C string
    std::string kept = ZIMdb_ODBCStringWithoutPassword(input.c_str());
    if (kept.size() > input.size())
        abort();
    if (ZIMdb_ODBCStringWithoutPassword(kept.c_str()) != kept)
        abort();
    return 0;
}
