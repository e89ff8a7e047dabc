// fuzz_odbc_rows.cpp — fuzz target of the ODBC back end's row reading against a driver that
// answers from the input (fake_odbc_driver.cpp): result codes, column and row counts, value
// lengths and bytes as any driver or server might send them. The first byte chooses a narrow
// or a wide connection and the order in which the columns are read (text, number, bounded
// text, binary, declared length); the rest is the driver's script. Oracle: nothing reads or
// writes out of bounds; a bounded text stays within its buffer; no value holds more bytes
// than the driver handed over.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/UZIMdb.h"
#include "database/UZIMdb_ODBC.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"

namespace {

typedef void (*ScriptFunction)(const uint8_t*, size_t);

ScriptFunction gScript = nullptr;
CZIMdb_ODBC* gConnections[2] = {};

// Loads the fake driver as the connection's manager and logs in once per process, narrow
// and wide.
bool SetUp()
{
    ZIMdb_SetODBCLibraries(QM_FAKE_ODBC_DRIVER, 2, nullptr);
    void* driver = dlopen(QM_FAKE_ODBC_DRIVER, RTLD_NOW | RTLD_LOCAL);
    if (driver == nullptr)
        return false;
    gScript = reinterpret_cast<ScriptFunction>(dlsym(driver, "QMFakeOdbcScript"));
    if (gScript == nullptr)
        return false;
    const long flags[2] = {kZIMdb_AutoCommit, kZIMdb_AutoCommit | kZIMdb_UTF16};
    for (int i = 0; i < 2; ++i) {
        gScript(nullptr, 0);
        CString profile(const_cast<char*>("[ODBC-Setup]\rDLL=fake\rPrompt=NoPrompt\r"));
        gConnections[i] = new CZIMdb_ODBC(flags[i]);
        if (gConnections[i]->doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), &profile) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready)
        abort();
    if (size < 1 || size > 4096)
        return 0;
    CZIMdb_ODBC& db = *gConnections[data[0] & 1];
    int order = (data[0] >> 1) % 5;
    gScript(data + 1, size - 1);
    const long handed = static_cast<long>(size);   // no value can hold more than this
    db.SendCmd(const_cast<char*>("select * from t"));
    if (db.ExecCmd() == 0) {
        for (int row = 0; row < 64 && db.NextRow() == 0; ++row) {
            long columns = db.GetMaxColCount();
            for (long c = 0; c < (columns < 0 ? 1 : columns > 8 ? 8 : columns); ++c) {
                switch ((c + order) % 5) {
                case 0: {
                    CString text;
                    db.GetCurColAsString(text);
                    if (text.Len() > 2 * handed)
                        abort();
                    break;
                }
                case 1: {
                    long number = 0;
                    db.GetCurColAsLong(number);
                    break;
                }
                case 2: {
                    char buffer[12];
                    long room = sizeof buffer;
                    db.GetCurColAsChar(buffer, room);
                    if (room < 0 || room >= static_cast<long>(sizeof buffer))
                        abort();
                    break;
                }
                case 3: {
                    COS_Handle blob;
                    db.GetCurColAsBinary(blob);
                    if (blob.Get_OS_Handle() != nullptr && blob.GetSize() > handed)
                        abort();
                    blob.Free();
                    break;
                }
                default: {
                    long length = 0;
                    db.doDBGetColDataLength(length);
                    CString name;
                    db.doDBGetColName(static_cast<short>(c + 1), name);
                    break;
                }
                }
            }
        }
    }
    gScript(nullptr, 0);
    return 0;
}
