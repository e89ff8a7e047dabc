// test_cfurl.cpp — URL objects: file URLs made from POSIX paths and the way back.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <string>

namespace {

std::string Text(CFStringRef s)
{
    char buffer[1024];
    return s != nullptr && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<null>";
}

CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
}

}  // namespace

struct FileURLCase {
    const char* path;
    bool folder;
    const char* url;
};

const FileURLCase kFileURLs[] = {
    {"/tmp/a.xml", false, "file:///tmp/a.xml"},
    {"/tmp/a b#1?%.xml", false, "file:///tmp/a%20b%231%3F%25.xml"},
    {"/Caf\xC3\xA9", true, "file:///Caf%C3%A9/"},
    {"/\xE2\x82\xAC\xE2\x82\xAC", false, "file:///%E2%82%AC%E2%82%AC"},      // three bytes a unit
    {"/a\xF0\x9F\x98\x80", false, "file:///a%F0%9F%98%80"},                  // a surrogate pair
    {"/", true, "file:///"},
    {"/-._~!*'();:@&=+$,", false, "file:///-._~!*'();:@&=+$,"},  // legal characters stay
    {"/a[1]", false, "file:///a%5B1%5D"},                          // legal, but not in a path
    {"/tmp/x/", true, "file:///tmp/x/"},
};

TEST(CFURLObject, FileURLsEscapeThePathAndGiveItBack)
{
    for (const FileURLCase& c : kFileURLs) {
        CFStringRef path = Str(c.path);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, c.folder);
        ASSERT_NE(url, nullptr) << c.path;
        EXPECT_EQ(Text(CFURLGetString(url)), c.url);
        CFURLRef made = QMCreateFileURL(c.path, c.folder);  // the same URL from the C text
        EXPECT_EQ(Text(CFURLGetString(made)), c.url);
        CFRelease(made);
        UInt8 back[256];
        ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, back, sizeof back)) << c.path;
        std::string want = c.path;
        if (c.folder && want.back() != '/')
            want += "/";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), want);
        UInt8 tiny[4];
        EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, tiny, sizeof tiny) && want.size() >= 4);
        CFRelease(url);
        CFRelease(path);
    }
}

TEST(CFURLObject, OnlyAbsolutePosixPathsAndFileURLsHaveAPath)
{
    CFStringRef relative = Str("tmp/a.xml");
    CFStringRef colon = Str("Root:tmp:a.xml");
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, relative, kCFURLPOSIXPathStyle, false), nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, colon, kCFURLHFSPathStyle, false), nullptr);
    EXPECT_EQ(QMCreateFileURL("tmp/a.xml", false), nullptr);
    EXPECT_EQ(QMCreateFileURL("", true), nullptr);

    struct {
        const char* text;
        bool hasPath;
    } urls[] = {{"http://example.com/a.xml", false}, {"file://host/a.xml", false},
                {"file://localhost/a%20b", true},    {"file:///a%00b", false}, {"file:///a%zz", false}};
    for (const auto& c : urls) {
        CFStringRef text = Str(c.text);
        CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr);
        ASSERT_NE(url, nullptr);
        UInt8 path[64];
        EXPECT_EQ(CFURLGetFileSystemRepresentation(url, true, path, sizeof path), c.hasPath) << c.text;
        CFRelease(url);
        CFRelease(text);
    }
    CFRelease(relative);
    CFRelease(colon);
}

// The folder of an item and an item inside a folder, as a plug-in finds a bundle beside its own.
TEST(CFURLObject, PathComponentsAreDroppedAndAppended)
{
    struct {
        const char* path;
        bool folder;
        const char* parent;  // "<null>" when there is none
    } parents[] = {{"/a/b/Plug.bundle", true, "file:///a/b/"}, {"/a/b c/x.txt", false, "file:///a/b%20c/"},
                   {"/a", false, "file:///"}, {"/", true, "<null>"}};
    for (const auto& c : parents) {
        CFURLRef url = QMCreateFileURL(c.path, c.folder);
        CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
        EXPECT_EQ(parent == nullptr ? "<null>" : Text(CFURLGetString(parent)), c.parent) << c.path;
        if (parent != nullptr)
            CFRelease(parent);
        CFRelease(url);
    }

    CFURLRef folder = QMCreateFileURL("/a/b", true);
    struct {
        const char* component;
        bool folder;
        const char* url;
    } children[] = {{"Core.xdll", false, "file:///a/b/Core.xdll"}, {"Sub", true, "file:///a/b/Sub/"},
                    {"", false, "<null>"}, {"x/../../etc", false, "<null>"}};
    for (const auto& c : children) {
        CFStringRef component = Str(c.component);
        CFURLRef child = CFURLCreateCopyAppendingPathComponent(nullptr, folder, component, c.folder);
        EXPECT_EQ(child == nullptr ? "<null>" : Text(CFURLGetString(child)), c.url) << c.component;
        if (child != nullptr)
            CFRelease(child);
        CFRelease(component);
    }
    CFRelease(folder);
    CFStringRef web = Str("http://example.com/a");
    CFURLRef notFile = CFURLCreateWithString(nullptr, web, nullptr);
    EXPECT_EQ(CFURLCreateCopyDeletingLastPathComponent(nullptr, notFile), nullptr);
    CFRelease(notFile);
    CFRelease(web);
}
