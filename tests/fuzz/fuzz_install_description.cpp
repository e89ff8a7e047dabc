// fuzz_install_description.cpp — any bytes as the installer's install description: the file is
// read, the agreement documents and run-external pages derived, the description checked in
// both languages, and its products and components walked as the pages walk them. An input
// that begins as XML is taken as the container's XML form and written as a container file
// first, so that the seed corpus stays readable text. Oracle: nothing reads or writes out of
// bounds, and the walk ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamHandle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "fuzz_folder.h"
#include "installer/UInstallerMain.h"

namespace {

std::string gPosix, gColon;

void RemoveFolder()
{
    unlink((gPosix + "/Instdata/Installer.inm").c_str());
    rmdir((gPosix + "/Instdata").c_str());
    rmdir(gPosix.c_str());
}

void ApplicationFolder(CString& out)
{
    out.Set(const_cast<char*>(gColon.c_str()));
}

CInstallerMain* SetUp()
{
    if (!QM_FuzzMakeFolder("qmfuzzinst", gPosix, gColon))
        return nullptr;
    mkdir((gPosix + "/Instdata").c_str(), 0755);
    atexit(RemoveFolder);
    qm_testing::SkipDiskSync(true);   // a description is written each run; the disk need not wait
    auto* app = new CInstallerMain();
    static const ZIM_FrameworkFolders folders = {nullptr, nullptr, ApplicationFolder, nullptr, nullptr};
    ZIM_SetFrameworkFolders(&folders);
    return app;
}

void WriteDescription(const uint8_t* data, size_t size)
{
    std::string path = gPosix + "/Instdata/Installer.inm";
    unlink(path.c_str());
    // An XML input becomes the container's stream form, the bytes a container file holds.
    // Writing them straight out leaves the safe-save steps of the container writer (a file
    // beside, renamed into place) to the targets that test it; the installer reads the same.
    std::vector<unsigned char> stream;
    static const char kXml[] = "<?xml";
    if (size >= sizeof kXml - 1 && std::memcmp(data, kXml, sizeof kXml - 1) == 0) {
        CString text;
        text.SetSize(static_cast<long>(size) + 1);
        text.Set(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), 0, static_cast<long>(size));
        CB_LLArray tree;
        tree.ImportXml(text);
        static char noPath[] = "";
        CStreamHandle out(0);
        if (!out.OpenWrite(noPath) || !tree.WriteStream(out))
            return;   // as the container writer, which leaves no file then
        const char* bytes = out.Lock();
        stream.assign(bytes, bytes + out.GetSize());
        data = stream.data();
        size = stream.size();
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))
        __builtin_trap();
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CInstallerMain* app = SetUp();
    if (app == nullptr)
        return 0;
    WriteDescription(data, size);
    app->StartErrorLog();
    if (app->InitInstaller() == 0) {
        for (long language : {1L, 2L, 3L}) {  // German, English, a language without a list
            app->AppSetlanguage(language, nullptr);
            app->CheckInstallData();
            app->SetupNextProduct();
            long index = 0;
            while (CB_LLArray* product = app->NextProduct()) {
                if (app->GetProduct(index++) != product)
                    __builtin_trap();
                app->SetupNextComponent(product);
                while (CB_LLArray* component = app->NextComponent(product))
                    CInstallerMain::IsRunExternalComponent(component);
            }
            if (app->GetProduct(index) != nullptr || app->GetProduct(-1) != nullptr)
                __builtin_trap();
        }
    }
    app->StopErrorLog();
    app->ClearErrors();
    return 0;
}
