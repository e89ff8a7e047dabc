// fuzz_mysql_rows.cpp — fuzz target of the MySQL back end's row reading. The target defines
// the client library's calls that the back end makes for a login and a query with a stored
// result, so that no server is reached: the program's own definitions take the place of the
// library's. The stored result is built from the input the way the client library hands a
// server's text rows over: each value terminated, NULL as no value, with its length. The
// first byte chooses the order in which the columns are read (text, number, bounded text,
// column name, bytes after their length column); the next whether the query fails; then the
// column count and the rows. Oracle: nothing reads or writes out of bounds; a bounded text
// stays within its buffer; a text or a value's bytes hold no more bytes than the value.
#include <mysql.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/UZIMdb_mySQL.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"

namespace {

// One stored result: the values' bytes (each terminated), the rows' pointers into them and
// their lengths, and the fields.
struct FakeResult {
    unsigned int fields = 0;
    std::vector<std::string> names;
    std::vector<MYSQL_FIELD> fieldRecords;
    std::vector<std::vector<std::string>> values;
    std::vector<std::vector<bool>> isNull;
    std::vector<std::vector<char*>> rows;
    std::vector<std::vector<unsigned long>> lengths;
    size_t next = 0;
    std::vector<unsigned long>* current = nullptr;
};

MYSQL gConnection;
const uint8_t* gAt = nullptr;
const uint8_t* gEnd = nullptr;
int gQueryCode = 0;
std::vector<size_t> gLongest;   // per result being read: the longest value in bytes
std::string gCharacterSet;      // the connection's, as last set

uint8_t Byte()
{
    return gAt < gEnd ? *gAt++ : 0;
}

FakeResult* Build()
{
    auto* r = new FakeResult;
    r->fields = Byte() % 9;
    for (unsigned int f = 0; f < r->fields; ++f)
        r->names.push_back("c" + std::to_string(f));
    r->fieldRecords.resize(r->fields);
    for (unsigned int f = 0; f < r->fields; ++f) {
        memset(&r->fieldRecords[f], 0, sizeof(MYSQL_FIELD));
        r->fieldRecords[f].name = r->names[f].data();
        r->fieldRecords[f].name_length = static_cast<unsigned int>(r->names[f].size());
    }
    gLongest.assign(1, 0);
    while (r->fields > 0 && gAt < gEnd && r->values.size() < 64) {
        std::vector<std::string> row;
        std::vector<bool> nulls;
        for (unsigned int f = 0; f < r->fields; ++f) {
            uint8_t n = Byte();
            if (n == 0xFF) {
                row.emplace_back();
                nulls.push_back(true);
                continue;
            }
            size_t take = n < static_cast<size_t>(gEnd - gAt) ? n : static_cast<size_t>(gEnd - gAt);
            row.emplace_back(reinterpret_cast<const char*>(gAt), take);
            gAt += take;
            nulls.push_back(false);
            if (take > gLongest[0])
                gLongest[0] = take;
        }
        r->values.push_back(std::move(row));
        r->isNull.push_back(std::move(nulls));
    }
    for (size_t i = 0; i < r->values.size(); ++i) {
        std::vector<char*> pointers;
        std::vector<unsigned long> lengths;
        for (unsigned int f = 0; f < r->fields; ++f) {
            pointers.push_back(r->isNull[i][f] ? nullptr : r->values[i][f].data());
            lengths.push_back(r->isNull[i][f] ? 0 : static_cast<unsigned long>(r->values[i][f].size()));
        }
        r->rows.push_back(std::move(pointers));
        r->lengths.push_back(std::move(lengths));
    }
    return r;
}

FakeResult* Of(MYSQL_RES* result)
{
    return reinterpret_cast<FakeResult*>(result);
}

}  // namespace

// --- The client library's calls, answered from the input.
extern "C" {

MYSQL* STDCALL mysql_init(MYSQL*) { return &gConnection; }
MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char*, const char*, const char*, const char*, unsigned int,
                                  const char*, unsigned long)
{
    return mysql;
}
int STDCALL mysql_set_character_set(MYSQL*, const char* name)
{
    gCharacterSet = name != nullptr ? name : "";
    return 0;
}
const char* STDCALL mysql_character_set_name(MYSQL*) { return gCharacterSet.c_str(); }
const char* STDCALL mysql_error(MYSQL*) { return gQueryCode != 0 ? "refused" : ""; }
unsigned int STDCALL mysql_errno(MYSQL*) { return static_cast<unsigned int>(gQueryCode); }
void STDCALL mysql_close(MYSQL*) {}
void STDCALL mysql_server_end(void) {}
int STDCALL mysql_real_query(MYSQL*, const char*, unsigned long) { return gQueryCode; }
MYSQL_RES* STDCALL mysql_store_result(MYSQL*) { return reinterpret_cast<MYSQL_RES*>(Build()); }
MYSQL_RES* STDCALL mysql_list_tables(MYSQL*, const char*) { return nullptr; }
my_ulonglong STDCALL mysql_num_rows(MYSQL_RES* result) { return Of(result)->values.size(); }
unsigned int STDCALL mysql_num_fields(MYSQL_RES* result) { return Of(result)->fields; }
void STDCALL mysql_free_result(MYSQL_RES* result) { delete Of(result); }
MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result)
{
    FakeResult* r = Of(result);
    if (r == nullptr || r->next >= r->rows.size()) {
        if (r != nullptr)
            r->current = nullptr;
        return nullptr;
    }
    r->current = &r->lengths[r->next];
    return r->rows[r->next++].data();
}
MYSQL_FIELD* STDCALL mysql_fetch_fields(MYSQL_RES* result) { return Of(result)->fieldRecords.data(); }
unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES* result)
{
    FakeResult* r = Of(result);
    return r != nullptr && r->current != nullptr ? r->current->data() : nullptr;
}
unsigned long STDCALL mysql_real_escape_string(MYSQL*, char* to, const char* from, unsigned long length)
{
    memcpy(to, from, length);
    to[length] = 0;
    return length;
}

}  // extern "C"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CZIMdb_mySQL* db = [] {
        auto* made = new CZIMdb_mySQL(kZIMdb_AutoCommit);
        CString profile(const_cast<char*>("[Login]\rTCPIP=127.0.0.1\rPort=3306\r"));
        if (made->doDBLogin(const_cast<char*>("u"), const_cast<char*>(""), &profile) != 0)
            abort();
        return made;
    }();
    if (size < 2 || size > 4096)
        return 0;
    int order = data[0] % 5;
    gQueryCode = (data[1] & 7) == 7 ? 1064 : 0;
    gAt = data + 2;
    gEnd = data + size;
    db->SendCmd(const_cast<char*>("select * from t"));
    if (db->ExecCmd() == 0) {
        const size_t longest = gLongest.empty() ? 0 : gLongest[0];
        for (int row = 0; row < 64 && db->NextRow() == 0; ++row) {
            long columns = db->GetMaxColCount();
            // One read past the last column too: it is refused.
            for (long c = 0; c <= columns; ++c) {
                switch ((c + order) % 5) {
                case 0: {
                    CString text;
                    db->GetCurColAsString(text);
                    if (text.Len() > static_cast<long>(longest))
                        abort();
                    break;
                }
                case 1: {
                    long number = 0;
                    db->GetCurColAsLong(number);
                    break;
                }
                case 2: {
                    char buffer[12];
                    long room = sizeof buffer;
                    if (db->GetCurColAsChar(buffer, room) == 0 && (room < 0 || room >= static_cast<long>(sizeof buffer)))
                        abort();
                    break;
                }
                case 3: {
                    CString name;
                    db->doDBGetColName(static_cast<short>(c), name);
                    db->doDBGetColName(static_cast<short>(c + 1), name);
                    break;
                }
                default: {
                    CTmpHandle bytes;
                    if (db->GetCurColAsBinary(bytes) == 0 && bytes.Get_OS_Handle() != nullptr &&
                        bytes.GetSize() > static_cast<long>(longest))
                        abort();
                    break;
                }
                }
            }
        }
    }
    gQueryCode = 0;
    return 0;
}
