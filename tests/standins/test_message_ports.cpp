// test_message_ports.cpp — where message ports live: a private folder of the temporary
// folder (tightened when too open, refused when it is a link), a socket file left by a port
// that is gone is taken over, a live name is not, and names are bounded.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <memory>
#include <string>

#include "qm_test_support.h"

namespace {

CFDataRef Echo(CFMessagePortRef, SInt32, CFDataRef data, void*)
{
    return data != nullptr ? CFDataCreate(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data)) : nullptr;
}

class MessagePorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qm_ports_", "/tmp"));
        mTemp.reset(new qm_test::ScopedEnv("QM_TEMP_DIR", mFolder.Path().c_str()));
    }

    std::string PortFolder() const { return mFolder.Path() + "/MessagePorts"; }

    static CFMessagePortRef Local(const char* name)
    {
        CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        CFMessagePortRef port = CFMessagePortCreateLocal(nullptr, text, Echo, nullptr, nullptr);
        CFRelease(text);
        return port;
    }

    static void End(CFMessagePortRef port)
    {
        CFMessagePortInvalidate(port);
        CFRelease(port);
    }

    qm_test::TempFolder mFolder;
    std::unique_ptr<qm_test::ScopedEnv> mTemp;
};

}  // namespace

TEST_F(MessagePorts, TheFolderIsTheUsersAlone)
{
    qm_test::MakeFolders(PortFolder());
    chmod(PortFolder().c_str(), 0755);
    CFMessagePortRef port = Local("qm.private");
    ASSERT_NE(port, nullptr);
    struct stat st;
    ASSERT_EQ(lstat(PortFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    End(port);
}

TEST_F(MessagePorts, AFolderThatIsALinkIsRefused)
{
    qm_test::MakeFolders(mFolder.Path() + "/elsewhere");
    ASSERT_EQ(symlink((mFolder.Path() + "/elsewhere").c_str(), PortFolder().c_str()), 0);
    EXPECT_EQ(Local("qm.linked"), nullptr);
    EXPECT_EQ(CFMessagePortCreateRemote(nullptr, CFSTR("qm.linked")), nullptr);
}

TEST_F(MessagePorts, ANameIsFreeOnceItsPortIsGone)
{
    CFMessagePortRef first = Local("qm.name");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Local("qm.name"), nullptr);  // a live port holds it
    End(first);
    CFMessagePortRef second = Local("qm.name");
    ASSERT_NE(second, nullptr);
    CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, CFSTR("qm.name"));
    ASSERT_NE(remote, nullptr);
    CFRelease(remote);
    End(second);
    EXPECT_EQ(CFMessagePortCreateRemote(nullptr, CFSTR("qm.name")), nullptr);
}

TEST_F(MessagePorts, AStaleSocketFileIsTakenOver)
{
    CFMessagePortRef port = Local("qm.stale");
    ASSERT_NE(port, nullptr);
    // Find the socket file this name uses, then put a dead socket in its place.
    std::string file;
    if (DIR* dir = opendir(PortFolder().c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                file = PortFolder() + "/" + entry->d_name;
        }
        closedir(dir);
    }
    End(port);
    ASSERT_FALSE(file.empty());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(file.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, file.c_str(), file.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);  // the file stays, nobody listens
    CFMessagePortRef again = Local("qm.stale");
    EXPECT_NE(again, nullptr);
    if (again != nullptr)
        End(again);
}

TEST_F(MessagePorts, NamesAreBounded)
{
    std::string longest(255, 'n');
    CFMessagePortRef port = Local(longest.c_str());
    ASSERT_NE(port, nullptr);
    End(port);
    EXPECT_EQ(Local((longest + "n").c_str()), nullptr);
    EXPECT_EQ(Local(""), nullptr);
}

TEST_F(MessagePorts, AFolderTooDeepForASocketAddressStillWorks)
{
    std::string deep = mFolder.Path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    qm_test::MakeFolders(deep);
    qm_test::ScopedEnv temp("QM_TEMP_DIR", deep.c_str());
    CFMessagePortRef port = Local("qm.deep");
    ASSERT_NE(port, nullptr);
    CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, port, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    CFRelease(source);
    CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, CFSTR("qm.deep"));
    ASSERT_NE(remote, nullptr);
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("echo"), 4);
    CFDataRef answer = nullptr;
    EXPECT_EQ(CFMessagePortSendRequest(remote, 1, data, 5, 5, kCFRunLoopDefaultMode, &answer), kCFMessagePortSuccess);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(answer)), 4), "echo");
    CFRelease(answer);
    CFRelease(data);
    CFRelease(remote);
    End(port);
}
