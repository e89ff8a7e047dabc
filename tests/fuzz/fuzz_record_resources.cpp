// fuzz_record_resources.cpp — record resources and their readers with any content. The input
// is cut at each "QMRP" into a record body, an indexed string list and a resource template.
// A fresh resource file is made at a path, opened for reading and writing, the pieces added
// as resources ('XSTR', 'XBIN' and 'XVER' 128 the body; 'str#' and 'STR#' 128 the list) and
// written back; reopened as the framework's resource file, every record reader reads them:
// the record container, string lists through GetXSTRItem and its C-string forms, binary and
// version records, indexed C strings, and the template walker over both pieces. The body is
// also the record's description file ":Records:128.xdlg". Oracle: nothing reads or writes
// out of bounds, every resource written back reads back byte for byte, and the bounded
// C-string forms never write beyond their buffers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UOS_VersResource.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_StringLists.h"
#include "QMExtensions.h"
#include "fuzz_folder.h"

namespace {

std::string gFolder;        // POSIX
std::string gColonFolder;

void RemoveFolder()
{
    unlink((gFolder + "/res").c_str());
    unlink((gFolder + "/Records/128.xdlg").c_str());
    rmdir((gFolder + "/Records").c_str());
    rmdir(gFolder.c_str());
}

void Application(CString& out) { out.Set(const_cast<char*>(gColonFolder.c_str())); }

bool SetUp()
{
    if (!QM_FuzzMakeFolder("qmfuzzrec", gFolder, gColonFolder))
        return false;
    atexit(RemoveFolder);
    mkdir((gFolder + "/Records").c_str(), 0755);
    static ZIM_FrameworkFolders folders = {};
    folders.applicationFolder = Application;
    folders.preferencesFolder = Application;
    folders.temporaryFolder = Application;
    ZIM_SetFrameworkFolders(&folders);
    return true;
}

Handle HandleOf(const std::string& bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h != nullptr && !bytes.empty())
        memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::string BytesOf(Handle h)
{
    if (h == nullptr)
        return std::string("\x01missing");
    return std::string(*h, static_cast<size_t>(GetHandleSize(h)));
}

const ResType kTypes[] = {QMFourChar("XSTR"), QMFourChar("XBIN"), QMFourChar("XVER"), QMFourChar("str#"),
                          QMFourChar("STR#")};

// Makes the file, adds the pieces, writes it back; false when the file cannot be had.
bool WriteFile(const std::string& path, const std::string& body, const std::string& list)
{
    unlink(path.c_str());
    if (QMCreateResFileAtPath(path.c_str()) != noErr)
        return false;
    short ref = QMOpenResFileAtPath(path.c_str(), 3);
    if (ref < 0)
        return false;
    for (int i = 0; i < 5; ++i) {
        Handle h = HandleOf(i < 3 ? body : list);
        AddResource(h, kTypes[i], 128, nullptr);
        if (ResError() != noErr)
            __builtin_trap();   // a fresh file takes every resource
    }
    UpdateResFile(ref);
    CloseResFile(ref);
    return true;
}

void Walk(const std::string& tmpl, std::string bytes)
{
    char* data = bytes.data();
    long size = static_cast<long>(bytes.size());
    for (long index : {-2L, -1L, 2L, 3L, 7L}) {
        char* at = ZIM_FindTemplateItem(tmpl.c_str(), index, data, size);
        if (index != -2 && at != nullptr && (at < data || at > data + size))
            __builtin_trap();   // every answer points inside the record or at its end
    }
    ZIM_FindTemplateMaxItem(tmpl.c_str(), data, size);
    Handle h = HandleOf(bytes);
    long offset = ZIM_HFindTemplateItem(tmpl.c_str(), 2, h);
    if (offset > size)
        __builtin_trap();
    DisposeHandle(h);
}

void ReadRecords()
{
    CB_LLArray* record = nullptr;
    if (ZIM_ReadRecordResource(kTypes[0], 128, record) == 0)
        delete record;
    for (long index = 0; index < 8; ++index) {
        CString text;
        GetXSTRItem(text, 128, index);
        char small[6];
        memset(small, 'x', sizeof small);
        ZIM_GetCSTRItemTxtMax(small, 5, 128, index);
        if (small[5] != 'x' || strlen(small) > 4)
            __builtin_trap();
        char indexed[16];
        indexed[15] = 'x';
        ZIM_GetIndCString(indexed, 15, 128, static_cast<short>(index));
        if (indexed[15] != 'x')
            __builtin_trap();
    }
    COS_BinaryResource binary;
    if (binary.LoadFromResource(128) == 0) {
        COS_Handle data;
        binary.GetBinaryData(data);
        CString name;
        binary.GetBinaryFileName(name);
        binary.GetResEnum(name);
    }
    COS_VersResource version;
    if (version.LoadFromResource(128) == 0) {
        CString text;
        version.Get_VERS_Productname(text);
        version.GetVERS_Copyright(text);
        version.GetDocumentExtension(text);
        version.GetCFBundlePackageType(text);
        version.GetCFBundleSignature(text);
        long id = 0;
        version.GetAppIconResID(id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready || size > 65536)
        return 0;
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string pieces[3];
    for (int i = 0, from = 0; i < 3; ++i) {
        size_t cut = i < 2 ? all.find("QMRP", static_cast<size_t>(from)) : std::string::npos;
        pieces[i] = all.substr(static_cast<size_t>(from), cut == std::string::npos ? std::string::npos : cut - from);
        if (cut == std::string::npos)
            break;
        from = static_cast<int>(cut + 4);
    }
    const std::string& body = pieces[0];
    const std::string& list = pieces[1];
    std::string tmpl = pieces[2].substr(0, pieces[2].find('\0'));

    std::string path = gFolder + "/res";
    if (!WriteFile(path, body, list))
        return 0;
    short ref = QMOpenResFileAtPath(path.c_str(), 1);
    if (ref < 0)
        __builtin_trap();   // a file written back opens again
    for (int i = 0; i < 5; ++i) {
        Handle h = Get1Resource(kTypes[i], 128);
        if (BytesOf(h) != (i < 3 ? body : list))
            __builtin_trap();
        if (h != nullptr)
            ReleaseResource(h);
    }
    short savedResNum = gResNum;
    gResNum = ref;
    ReadRecords();
    gResNum = savedResNum;
    CloseResFile(ref);

    FILE* f = fopen((gFolder + "/Records/128.xdlg").c_str(), "wb");
    if (f != nullptr) {
        fwrite(body.data(), 1, body.size(), f);
        fclose(f);
        CB_LLArray fromFile;
        ZIM_ReadRecordFile(&fromFile, "Records", 128);
    }
    Walk(tmpl.empty() ? std::string("LSTBCSTRLSTE") : tmpl, body);
    Walk(tmpl.empty() ? std::string("OCNTLSTCPSTRLSTE") : tmpl, list);
    return 0;
}
