// Tests of the user-interface helpers: clipboard flavours, modifier keys, code modules, menu
// items with literal texts, the chooser filter and chooser, the application finders and the
// opened URLs.
#include <gtest/gtest.h>

#include <CoreServices/testing_launch.h>
#include <HIToolbox/testing_navigation.h>
#include <HIToolbox/testing_scrap.h>

#include <string>

#include "file_services_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "platform/OS_ChooserFilter.h"
#include "platform/OS_Choosers.h"
#include "platform/OS_FindApplication.h"
#include "platform/OS_Shell.h"
#include "platform/OS_UserInterface.h"
#include "toolkit_test_support.h"

namespace {

// Each code packs four characters with the first in the top byte: 'T' 0x54, 'E' 0x45, 'X' 0x58,
// 'T' 0x54 give 0x54455854.
const OSType kText = 0x54455854;     // 'TEXT'
const OSType kUnicode = 0x75747874;  // 'utxt'
const OSType kOther = 0x58595A31;    // 'XYZ1'

// The clipboard, the chooser queue and the list of opened URLs are state outside the test object.
// Clearing them before each test keeps one test's leftovers from answering the next test's calls.
class OSUserInterface : public qm_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qm_testing::ResetScrap();
        qm_testing::ResetChoosers();
        qm_testing::ResetOpenedURLs();
    }
};

// Copies the whole handle by its size, so zero bytes inside it and a terminator at its end both
// take part in the comparison.
std::string HandleBytes(COS_Handle& h)
{
    std::string bytes(static_cast<size_t>(h.GetSize()), '\0');
    h.GetBytes(bytes.data(), h.GetSize(), 0);
    return bytes;
}

}  // namespace

TEST_F(OSUserInterface, ClipboardFlavours)
{
    // The zero in the middle would end a C string, so this flavour has to be carried by its
    // length.
    char bytes[] = {'a', 0, 'b'};
    EXPECT_EQ(OS_SetClipboardPtr(kOther, bytes, 3), 1);
    COS_Handle got(0L);
    EXPECT_EQ(OS_GetClipboard(kOther, got), 1);
    // Three bytes went in and four come back, because reading adds a terminator. The explicit
    // length is needed, as a std::string built from the bare literal would stop after "a".
    EXPECT_EQ(HandleBytes(got), std::string("a\0b\0", 4));
    // Setting clears every other flavour; an absent one reads as just the terminator.
    EXPECT_EQ(OS_GetClipboard(kText, got), 1);
    EXPECT_EQ(HandleBytes(got), std::string("\0", 1));

    // 'TEXT' from a handle carries the C string and its terminator only.
    COS_Handle text(0L);
    char source[] = "hello\0junk";
    // The ten bytes are "hello", a zero and "junk". Only the first six may reach the clipboard as
    // 'TEXT'.
    text.SetBytes(source, 10, 0);
    // Unlocked beforehand, so the check after the call shows that OS_SetClipboard leaves no lock
    // behind.
    text.Unlock();
    EXPECT_EQ(OS_SetClipboard(kText, text), 1);
    EXPECT_EQ(text.IsLocked(), 0);
    std::string held;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kText, held));
    EXPECT_EQ(held, std::string("hello\0", 6));
    got.Free();
    text.Free();

    // Wide text: Unicode first, then 'TEXT'.
    CWString wide;
    // The clipboard still holds only the 'TEXT' from above, so the five letters come from the
    // fallback, and the terminator is not counted.
    EXPECT_EQ(OS_GetClipboardAsCWString(&wide), 1);
    EXPECT_EQ(wide.Len(), 5);
    // 0x2603 does not fit in one byte, so finding it unchanged at index 2 shows that the units
    // were not narrowed on the way.
    const unsigned short units[] = {0x48, 0xE9, 0x2603};
    qm_testing::PresetScrapFlavor(kUnicode, units, sizeof units);
    EXPECT_EQ(OS_GetClipboardAsCWString(&wide), 1);
    ASSERT_EQ(wide.Len(), 3);
    EXPECT_EQ(wide.Get()[2], 0x2603);
    qm_testing::ResetScrap();
    // With neither flavour present the call answers 0 and also empties the string, which still
    // held three units.
    EXPECT_EQ(OS_GetClipboardAsCWString(&wide), 0);
    EXPECT_EQ(wide.Len(), 0);
}

TEST_F(OSUserInterface, ModifierKeys)
{
    EXPECT_EQ(OS_GetModifiers(), 0);
    qm_testing::HoldModifierKeys(shiftKey | optionKey);
    // The answer uses its own small bits, not the toolkit's key masks: shift and option together
    // give 3, while control with command gives just 4.
    EXPECT_EQ(OS_GetModifiers(), 3);
    EXPECT_EQ(OS_ShiftKeyPressed(), 1);
    EXPECT_EQ(OS_AltKeyPressed(), 1);
    EXPECT_EQ(OS_CtrlKeyPressed(), 0);
    qm_testing::HoldModifierKeys(controlKey | cmdKey);
    EXPECT_EQ(OS_GetModifiers(), 4);
}

TEST_F(OSUserInterface, MenuItemsShowTheirTextLiterally)
{
    // The leading \x04 is the length byte of the Pascal string "Test".
    MenuRef menu = NewMenu(300, reinterpret_cast<ConstStr255Param>("\x04" "Test"));
    ASSERT_NE(menu, nullptr);
    // The Menu Manager's AppendMenu reads characters such as ( ; / ! < ^ as instructions: ';'
    // starts a new item and '(' disables one. The helper has to keep them all as plain text.
    long first = OS_AppendMenuItemTxt(menu, const_cast<char*>("Open (x;y)/K!a<B^1"));
    // The result holds the item number in the upper 16 bits and the menu's ID in the lower: item 1
    // of menu 300 is 65536 + 300 = 65836.
    EXPECT_EQ(first, (1L << 16) | 300);
    long separator = OS_AppendMenuItemTxt(menu, const_cast<char*>("-"));
    EXPECT_EQ(separator, (2L << 16) | 300);
    EXPECT_EQ(OS_CountMenuItems(menu), 2);  // no ';' split the first text into two items
    // The lone "-" became a separator line, which cannot be chosen.
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));

    CString text;
    EXPECT_EQ(OS_GetMenuItemText(menu, 1, &text), 1);
    EXPECT_STREQ(text.Get(), "Open (x;y)/K!a<B^1");
    // Read as an instruction, the leading '(' would disable the item; it must stay enabled and
    // show the bracket.
    EXPECT_EQ(OS_SetMenuItemText(menu, 1, const_cast<char*>("(disabled?")), 1);
    EXPECT_EQ(OS_GetMenuItemText(menu, 1, &text), 1);
    EXPECT_STREQ(text.Get(), "(disabled?");
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));

    OS_EnableMenuItem(menu, 1, 0);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
    OS_EnableMenuItem(menu, 1, 1);
    OS_CheckMenuItem(menu, 1, 1);
    CharParameterMark mark = 0;
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, checkMark);

    // Item 65535 is no item: nothing changes.
    const short none = static_cast<short>(65535);
    EXPECT_EQ(OS_GetMenuItemText(menu, none, &text), 0);
    EXPECT_EQ(OS_SetMenuItemText(menu, none, const_cast<char*>("x")), 0);
    OS_EnableMenuItem(menu, none, 0);
    OS_CheckMenuItem(menu, none, 0);
    // Deleting answers 1 even when there is no such item, so only the count shows whether
    // something was removed.
    EXPECT_EQ(OS_DeleteMenuItem(menu, none), 1);
    EXPECT_EQ(OS_CountMenuItems(menu), 2);
    EXPECT_EQ(OS_DeleteMenuItem(menu, 1), 1);
    EXPECT_EQ(OS_CountMenuItems(menu), 1);
    // As a signed short, 65535 is -1, so the identifier is negative: -65536 + 300 = -65236.
    // Subtracting 2^32 turns the unsigned constant 0xFFFF012C into that value in a 64-bit long.
    EXPECT_EQ(OS_MenuItemIdentifier(menu, none), static_cast<long>(0xFFFF012C) - (1L << 32));
    DisposeMenu(menu);
}

TEST(OSChooserFilter, EverySuffixAndTypeCounts)
{
    OS_ChooserFilter filter;
    // Suffixes stand before the '$', separated by '|', with or without "*." and in either case.
    // After it the four-character types follow without separators, so PICT is at position 0 and
    // TIFF at 4.
    filter.Parse("*.jpg|*.Tif|.eps$PICTTIFF");
    struct Case {
        const char* name;
        const char* type;
        bool folder;
        bool shown;
    } cases[] = {
        {"a.JPG", "????", false, true},   // first suffix
        {"b.tif", "xxxx", false, true},   // second suffix
        {"c.eps", "xxxx", false, true},   // third suffix
        {"d.png", "TIFF", false, true},   // type at position 4
        {"e.png", "CTTI", false, false},  // "CTTI" occurs in the row, but not at a multiple of 4
        {"f.png", "xxxx", true, true},    // folders always
        {"g.png", "xxxx", false, false},
    };
    for (const Case& c : cases) {
        // Each character goes through unsigned char first, since a negative char would spread its
        // sign bits over the other bytes. "TIFF" becomes 0x54494646.
        unsigned int type = static_cast<unsigned char>(c.type[0]) << 24 | static_cast<unsigned char>(c.type[1]) << 16 |
                            static_cast<unsigned char>(c.type[2]) << 8 | static_cast<unsigned char>(c.type[3]);
        EXPECT_EQ(filter.Shows(c.name, type, c.folder), c.shown) << c.name;
    }
    filter.Parse("$????");
    EXPECT_TRUE(filter.Shows("anything", 0, false));
    // Parsing null replaces the earlier rule, so the wildcard no longer applies and the file is
    // hidden.
    filter.Parse(nullptr);
    EXPECT_FALSE(filter.Shows("anything", 0, false));
}

TEST_F(OSUserInterface, FileChooserPassesTheFilterAndWritesColonPaths)
{
    qm_test::TempFolder folder("chooser");
    std::string a = folder.Path() + "/one.jpg", b = folder.Path() + "/two.TIF", c = folder.Path() + "/three.txt";
    for (const std::string& p : {a, b, c})
        qm_test::WriteFileBytes(p, "x");
    CString out;
    qm_testing::QueueChooserChoice({a, b});
    // Bare suffixes work too, and "tif" matches two.TIF. Each chosen path ends with a carriage
    // return, the last one included.
    EXPECT_EQ(OS_SelectFile(&out, const_cast<char*>("Pick"), const_cast<char*>("jpg|tif$"), 1), 1);
    EXPECT_STREQ(out.Get(), (fs_test::ColonOf(a) + "\r" + fs_test::ColonOf(b) + "\r").c_str());
    ASSERT_NE(qm_testing::ChooserAt(0), nullptr);
    EXPECT_EQ(qm_testing::ChooserAt(0)->title, "Pick");

    // A file the filter hides cannot be chosen: the user is left with nothing and cancels.
    qm_testing::QueueChooserChoice({c});
    EXPECT_EQ(OS_SelectFile(&out, const_cast<char*>("Pick"), const_cast<char*>("jpg|tif$"), 0), 0);
    // The two paths from the first call must be gone, so a caller never takes an old choice for a
    // new one.
    EXPECT_STREQ(out.Get(), "");

    qm_testing::QueueChooserSave(folder.Path(), "new.txt");
    EXPECT_EQ(OS_AskForFile(&out, const_cast<char*>("Save"), const_cast<char*>("x.txt"), nullptr), 1);
    // The name given in the chooser replaces the suggested x.txt. A single saved path has no
    // carriage return after it.
    EXPECT_STREQ(out.Get(), (fs_test::ColonOf(folder.Path()) + ":new.txt").c_str());
    qm_testing::QueueChooserCancel();
    EXPECT_EQ(OS_SelectFolder(&out, const_cast<char*>("Folder")), 0);
    // Confirmed, filtered, saved and cancelled runs must all have disposed of their chooser.
    EXPECT_EQ(qm_testing::LiveChooserCount(), 0);
}

TEST_F(OSUserInterface, ApplicationFinders)
{
    qm_test::TempFolder apps("apps");
    // The finders look in the folder named by this variable, so the results depend on the bundles
    // made below and not on what is installed.
    qm_test::ScopedEnv env("QM_APPS_DIR", apps.Path());
    // Builds the least a finder needs, a bundle folder with type, creator and version in its
    // Info.plist, and answers the colon path in which finders report it.
    auto bundle = [&](const std::string& name, const char* type, const char* creator, const char* version) {
        std::string path = apps.Path() + "/" + name;
        qm_test::MakeFolders(path + "/Contents/MacOS");
        qm_test::WriteFileBytes(path + "/Contents/Info.plist",
                                std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                            "<key>CFBundlePackageType</key><string>") +
                                    type + "</string><key>CFBundleSignature</key><string>" + creator +
                                    "</string><key>CFBundleShortVersionString</key><string>" + version +
                                    "</string></dict></plist>");
        return fs_test::ColonOf(path);
    };
    std::string older = bundle("Layout 7.app", "APPL", "LAYT", "7.0.2");
    std::string newer = bundle("Layout 8.app", "APPL", "LAYT", "8.1");
    // It has the same creator and a version inside the first range searched below, but is no
    // application, so it must not appear in the rows.
    bundle("Layout Plugin.bundle", "BNDL", "LAYT", "8.0");
    bundle("Other.app", "APPL", "OTHR", "1.0");
    const unsigned long creator = 0x4C415954;  // 'LAYT'

    CString out;
    EXPECT_EQ(OS_ShellFindApplicationByType(&out, 0, creator), 0);
    EXPECT_STREQ(out.Get(), older.c_str());
    // -43 is the system's "file not found"; the path found before is cleared as well.
    EXPECT_EQ(OS_ShellFindApplicationByType(&out, 0, 0x4E4F4E45), -43);
    EXPECT_STREQ(out.Get(), "");

    CString rows;
    EXPECT_EQ(OS_FindApplicationByVersion(nullptr, creator, &rows, const_cast<char*>("7.0.0"),
                                          const_cast<char*>("9.0.0")), 0);
    // Each row holds the version filled up to three parts, the version as written, and the path,
    // split by tabs and ended by a carriage return. So 8.1 is listed as 8.1.0 and 8.1.
    EXPECT_STREQ(rows.Get(), ("7.0.2\t7.0.2\t" + older + "\r8.1.0\t8.1\t" + newer + "\r").c_str());
    // Emptied before the next search, so that the comparison sees that search's rows alone.
    rows.Set(const_cast<char*>(""));
    EXPECT_EQ(OS_FindApplicationByVersion(nullptr, creator, &rows, const_cast<char*>("8.0"), const_cast<char*>("8.5")),
              0);
    EXPECT_STREQ(rows.Get(), ("8.1.0\t8.1\t" + newer + "\r").c_str());
    rows.Set(const_cast<char*>(""));
    EXPECT_EQ(OS_FindApplicationByVersion(nullptr, creator, &rows, const_cast<char*>("0.1"), const_cast<char*>("9")),
              -43);
    EXPECT_EQ(OS_FindApplicationByVersion(nullptr, creator, &rows, const_cast<char*>("8.2"), const_cast<char*>("8.9")),
              -43);
}

TEST_F(OSUserInterface, WebPagesDocumentsAndFoldersAreOpenedAsURLs)
{
    EXPECT_EQ(OS_ShellOpenWebpage(const_cast<char*>("https://example.invalid/a?b=c")), 0);
    qm_test::TempFolder folder("open");
    std::string colon = fs_test::ColonOf(folder.Path());
    EXPECT_EQ(OS_ShellShowFolder(colon.data()), 0);
    EXPECT_EQ(OS_ShellSearchFile(), 0);
    const auto& urls = qm_testing::OpenedURLs();
    // Two entries after three calls: the file search succeeds without opening a URL.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://example.invalid/a?b=c");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(urls[1].rfind("file://", 0), 0u);
}

TEST(OSModules, LoadFailureIsReportedAsFailure)
{
    // A made-up non-null value, never followed here, so that the null check below proves the
    // failed load cleared it.
    CFBundleRef bundle = reinterpret_cast<CFBundleRef>(1);
    qm_test::TempFolder folder("module");
    // The percent signs must count as plain text wherever the path is reported; taken as a format,
    // %s and %n would look for arguments that were not passed.
    std::string path = folder.Path() + "/Broken %s %n.bundle";
    qm_test::MakeFolders(path + "/Contents/MacOS");
    qm_test::WriteFileBytes(path + "/Contents/MacOS/Broken", "not code");
    EXPECT_EQ(OS_LoadLibrary(path.data(), &bundle), 29027);
    EXPECT_EQ(bundle, nullptr);
    EXPECT_EQ(OS_GetProcAddress(nullptr, const_cast<char*>("x")), nullptr);
    // Nothing is returned to check; the call only has to come back when given null.
    OS_FreeLibrary(nullptr);
}

TEST_F(OSUserInterface, PendingEventsRunWithoutWaiting)
{
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    // A lambda without captures converts to the plain callback the timer wants, so the counter
    // travels through the data pointer.
    auto proc = [](EventLoopTimerRef, void* data) { ++*static_cast<int*>(data); };
    // A delay of 0 makes the timer due at once, and an interval of 0 makes it fire a single time,
    // so the second dispatch finds nothing to run.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, proc, &fired, &timer), noErr);
    EXPECT_EQ(OS_DispatcheEvents(), 0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(OS_DispatcheEvents(), 0);  // nothing pending: returns at once
    EXPECT_EQ(fired, 1);
    // The timer holds a pointer to the local counter, so it is removed before that goes out of
    // scope.
    RemoveEventLoopTimer(timer);
}
