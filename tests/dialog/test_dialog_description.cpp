// Dialog descriptions: scale factors and conversions, texts by language with the
// application's rewriting, the item accessors that create on read, numbering and type names,
// the builders, files (appending) and the resource map, and hostile trees.
#include <sys/stat.h>

#include <Carbon/Carbon.h>
#include "dialog_test_support.h"
#include "framework_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "testing.h"

using namespace dlg_test;

namespace {

// Adds nothing of its own: the tests rely on the inherited mApp for the current language and for
// the rewriting of texts.
class DescriptionTest : public DialogTest {};

// A description whose DLOG_INFO carries a factor.
void SetFactor(COS_DlogResource& d, long on, const char* factor)
{
    // The switch and the factor text are stored separately, and both are needed. With the switch
    // at 0 a factor of "2" has no effect and the conversion works with 1.0.
    d.SetDLOG_INFO(kDlogInfo_FactorOn, on);
    CString text;
    text.Set(T(factor));
    d.Set_DLOG_Factor(static_cast<short>(on), text);
}

TEST_F(DescriptionTest, ScaleFactorsConvertUnitsAndPixels)
{
    struct Case {
        long on;
        const char* factor;
        double expected;
    } cases[] = {
        {1, "1.5", 1.5}, {1, "2", 2.0}, {1, "", 1.0}, {1, "0", 1.0}, {0, "2", 1.0},
        // A negative or meaningless factor would give negative or absurd sizes.
        {1, "-2", 1.0}, {1, "nan", 1.0}, {1, "inf", 1.0},
    };
    // Every row gets a new description, so a factor from the row before cannot hide a missing
    // fallback. One stored factor serves both axes.
    for (const Case& c : cases) {
        COS_DlogResource d;
        SetFactor(d, c.on, c.factor);
        EXPECT_DOUBLE_EQ(d.GetFactorX(), c.expected) << c.factor;
        EXPECT_DOUBLE_EQ(d.GetFactorY(), c.expected) << c.factor;
    }

    COS_DlogResource d;
    SetFactor(d, 1, "1.5");
    // The last argument chooses the unit. With 0 the 10 is stored as described units, and reading
    // with 1 converts it to pixels: 10 * 1.5 + 0.5 = 15.5, cut to 15.
    d.Set_Item_Left(3, 10, 0);
    long left = 0;
    d.Get_Item_Left(3, left, 1);
    EXPECT_EQ(left, 15);
    d.SetDLOG_INFO(kDlogInfo_Width, 7);
    long width = 0;
    d.Get_DLOG_Width(width);
    EXPECT_EQ(width, 11);  // 7 * 1.5 + 0.5 = 11.0
    // The way back gives the stored unit again: 11 / 1.5 is 7.33, which becomes 7.
    EXPECT_EQ(COS_DlogResource::MapPixelToResPos(11, 1.5), 7);
    // This setter takes pixels and stores units, so the raw value read below is 7 and not 11.
    d.Set_DLOG_Width(11);
    long units = 0;
    d.GetDLOG_INFO(kDlogInfo_Width, units);
    EXPECT_EQ(units, 7);

    COS_DlogResource doubled;
    SetFactor(doubled, 1, "2.0");
    doubled.SetDLOG_INFO(kDlogInfo_MaxWidth, 300);
    doubled.SetDLOG_INFO(kDlogInfo_MaxHeight, 40);
    long maxW = 0, maxH = 0;
    doubled.Get_DLOG_Max_Width(maxW);
    doubled.Get_DLOG_Max_Heigth(maxH);
    EXPECT_EQ(maxW, 600);
    EXPECT_EQ(maxH, 80);

    // Conversions stay inside 32 bits and truncate toward zero.
    EXPECT_EQ(COS_DlogResource::MapResPosToPixel(2000000000, 4.0), INT32_MAX);
    // The half is added before the cut for negative input too, so -3 comes out as -2. Rounding
    // down instead would give -3.
    EXPECT_EQ(COS_DlogResource::MapResPosToPixel(-3, 1.0), -2);  // trunc(-2.5)
}

TEST_F(DescriptionTest, TextsFallBackThroughTheCurrentLanguageAndAreRewritten)
{
    COS_DlogResource d;
    CB_LLArray* titles = d.Get_DLOG_Titel_Array();
    ASSERT_NE(titles, nullptr);
    // Titles are kept by language number, and entry 1 is the one used when a language has no title
    // of its own.
    titles->InsCString(1, T("Only fallback"));

    CString text;
    for (long language : {0L, 2L, 3L}) {
        mApp->AppSetlanguage(language, nullptr);
        ASSERT_EQ(d.Get_DLOG_Title(text, 1), 0);
        EXPECT_STREQ(text.Get(), "Only fallback") << language;
    }
    titles->InsCString(2, T("English %NAME"));
    mApp->AppSetlanguage(2, nullptr);
    d.Get_DLOG_Title(text, 1);
    // Asking for language 1 means the current language, here 2. With no replacement set, the
    // placeholder comes back as stored.
    EXPECT_STREQ(text.Get(), "English %NAME");
    // The rewriting happens on each read and not on storing: the title is not stored again, yet
    // the next read returns the new wording.
    mApp->mReplaceFrom = "%NAME";
    mApp->mReplaceTo = "Quillmoor";
    d.Get_DLOG_Title(text, 1);
    EXPECT_STREQ(text.Get(), "English Quillmoor");
    // An explicit language without its own title goes straight to entry 1. The current language 2
    // does have a title here, but it is not used for language 3.
    d.Get_DLOG_Title(text, 3);
    EXPECT_STREQ(text.Get(), "Only fallback");

    // Storing under language 1 stores under the current language.
    d.Set_Item_Title(4, T("Knopf"), 1);
    CB_LLArray* itemTitles = d.Get_Item_Options(4)->GetAsArray(kItemOpt_Title);
    ASSERT_NE(itemTitles, nullptr);
    EXPECT_STREQ(itemTitles->GetAsChar(2), "Knopf");

    // A missing text array is an error and leaves the text empty.
    EXPECT_EQ(d.Get_Item_ToolTip(4, text, 1), kZIMErr_Missing);
    EXPECT_TRUE(text.IsNil());
}

TEST_F(DescriptionTest, ItemAccessorsCreateOnReadAndNumbering)
{
    COS_DlogResource d;
    EXPECT_EQ(d.GetDlogItemArray(77), nullptr);
    EXPECT_EQ(d.GetNextItemNo(), 1);
    EXPECT_EQ(d.SetCurDlogItemNo(77, 0), nullptr);
    EXPECT_EQ(d.GetNextItemNo(), 1) << "a lookup without create adds nothing";

    long value = -1;
    // Reading an unknown item succeeds and writes 0 over the -1. A caller therefore cannot tell a
    // missing item from an empty one by the result, and the description has grown by a record.
    ASSERT_EQ(d.GetITEM_INFO(77, kItemKey_Type, value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_NE(d.GetDlogItemArray(77), nullptr) << "reading an item adds its record";

    COS_DlogResource numbered;
    for (long n : {3L, 10L, 4L})
        numbered.SetITEM_INFO(n, kItemKey_Type, 2);
    // The next number is the highest one in use plus one, whatever the order of adding: 3, 10 and
    // 4 give 11. Once 10 is deleted the highest is 4, so the answer drops to 5.
    EXPECT_EQ(numbered.GetNextItemNo(), 11);
    numbered.DeleteItemNo(10);
    EXPECT_EQ(numbered.GetNextItemNo(), 5);

    // The cache follows deletions: item 4 is found again after item 3 went.
    numbered.SetITEM_INFO(4, kItemKey_Anchoring, 8);
    EXPECT_EQ(numbered.DeleteItemNo(4), 0);
    // This read also puts item 4 back as an empty record behind item 3, which the walk at the end
    // of the test counts on.
    numbered.GetITEM_INFO(4, kItemKey_Anchoring, value);
    EXPECT_EQ(value, 0) << "a deleted item comes back empty, not from a stale cache";

    // Options under the item's own number, popup entries, the selection marker.
    numbered.Set_Item_OptionValue(3, 42);
    // The last argument is the answer for an item without a stored value, so item 3 gives its 42
    // and item 4 gives -1.
    numbered.Get_Item_OptionValue(3, value, -1);
    EXPECT_EQ(value, 42);
    numbered.Get_Item_OptionValue(4, value, -1);
    EXPECT_EQ(value, -1);
    // AddPopupItemEntry takes no item number and works on the current item, so item 3 has to be
    // made current first. The entry's number 7 is stored as the text "7".
    numbered.SetCurDlogItemNo(3, 1);
    CString entry;
    entry.Set(T("First"));
    ASSERT_EQ(numbered.AddPopupItemEntry(entry, 7), 0);
    CB_LLArray* popup = numbered.Get_Item_Options(3)->GetAsArray(kItemOpt_PopupEntry);
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetAsChar(kItemOpt_PopupValue), "7");
    EXPECT_EQ(numbered.Get_Item_SelectedInfo(3, value), kZIMErr_Missing);
    numbered.SetITEM_INFO(3, kItemKey_Selected, 1);
    EXPECT_EQ(numbered.Get_Item_SelectedInfo(3, value), 0);
    // The marker counts as present or absent. Removing it deletes the entry rather than setting it
    // to 0, so the query reports it missing again.
    numbered.Remove_Items_SelectedInfo();
    EXPECT_EQ(numbered.Get_Item_SelectedInfo(3, value), kZIMErr_Missing);

    // Walking the records makes each the current item.
    long seen = 0;
    // Starts the walk from the beginning. The item numbers are then gathered as decimal digits, 3
    // and then 3 * 10 + 4 = 34, which checks order and count in one value.
    numbered.SetupNextDlogItem();
    while (CB_LLArray* record = numbered.NextDlogItem())
        seen = seen * 10 + record->GetValue<long>(kItemKey_No, 0);
    EXPECT_EQ(seen, 34);
}

TEST_F(DescriptionTest, TypeNamesAndBuilders)
{
    // The index is the type code, and codes 15 to 18 answer "Invalid" just as 0 does. The table
    // has 19 names for the codes 0 to 18, so the loop bound must change together with it.
    const char* names[] = {"Invalid", "Unknown", "Btn", "Check", "Edit", "Text", "List", "Picture",
                           "Popup", "ProgressBar", "Tab", "Tree", "Group", "SelControl", "Browser",
                           "Invalid", "Invalid", "Invalid", "Invalid"};
    CString name;
    for (long type = 0; type <= 18; ++type) {
        COS_DlogResource::GetItemTypeAsString(name, type);
        EXPECT_STREQ(name.Get(), names[type]) << type;
    }

    mApp->AppSetlanguage(2, nullptr);
    COS_DlogResource d;
    long id = 812;
    ASSERT_EQ(d.NewDialog(id), 0);
    long value = 0;
    d.GetXRes_DLOG_ResID(value);
    EXPECT_EQ(value, 812);
    // A new dialog starts with a width of 200, type 1 and the title "Unknown", without further
    // calls.
    d.Get_DLOG_Width(value);
    EXPECT_EQ(value, 200);
    d.GetDLOG_INFO(kDlogInfo_Type, value);
    EXPECT_EQ(value, 1);
    d.Get_DLOG_Title(name, 2);
    EXPECT_STREQ(name.Get(), "Unknown");

    // No numbers are passed: the controls are numbered 1, 2 and 3 in the order they are added, and
    // the reads below depend on that.
    ASSERT_EQ(d.AddControl(kDlogItem_Btn), 0);
    ASSERT_EQ(d.AddControl(kDlogItem_Wait), 0);
    ASSERT_EQ(d.AddControl(kDlogItem_Edit, 30, 5, 100, 22, T("Name"), T("kName"), 8), 0);
    long bottom = 0, right = 0;
    d.Get_Item_Bottom(1, bottom, 1);
    d.Get_Item_Right(1, right, 1);
    // Both edges are packed into one number, so 24060 means bottom 24 and right 60. For the edit
    // field, top 30 plus height 22 and left 5 plus width 100 give 52105.
    EXPECT_EQ(bottom * 1000 + right, 24060);
    d.Get_Item_Bottom(2, bottom, 1);
    d.Get_Item_Right(2, right, 1);
    EXPECT_EQ(bottom * 1000 + right, 20020);
    d.Get_Item_Bottom(3, bottom, 1);
    d.Get_Item_Right(3, right, 1);
    EXPECT_EQ(bottom * 1000 + right, 52105);
    d.Get_Item_Title(3, name, 1);
    EXPECT_STREQ(name.Get(), "Name");
    d.Get_Item_Enum(3, name);
    EXPECT_STREQ(name.Get(), "kName");
    d.GetITEM_INFO(3, kItemKey_Style, value);
    EXPECT_EQ(value, 8);
}

TEST_F(DescriptionTest, BorrowedTreesStayWithTheirOwnerAndCopiesAreDeep)
{
    auto* tree = new CB_LLArray();
    FillDescription(*tree, 9, 100, 50, {{1, 2, 0, 0, 10, 10, "A"}});
    {
        // Built from a pointer, the description works on the caller's tree: the style is written
        // through to it, and the end of this scope must not delete it.
        COS_DlogResource borrowed(tree);
        borrowed.SetITEM_INFO(1, kItemKey_Style, 5);
    }
    EXPECT_EQ(tree->GetAsArray(kDlogKey_Item)->GetValue<long>(kItemKey_Style, 0), 5) << "the tree is still there";
    // Built from a reference, the description gets a deep copy, so style 6 stays in the copy and
    // the tree keeps 5.
    COS_DlogResource copy(*tree);
    copy.SetITEM_INFO(1, kItemKey_Style, 6);
    EXPECT_EQ(tree->GetAsArray(kDlogKey_Item)->GetValue<long>(kItemKey_Style, 0), 5);
    COS_DlogResource loaded;
    ASSERT_EQ(loaded.LoadFromArray(tree), 0);
    // The tree is deleted before the style is read, so LoadFromArray must have copied it. A kept
    // pointer would now dangle.
    delete tree;
    long style = 0;
    loaded.GetITEM_INFO(1, kItemKey_Style, style);
    EXPECT_EQ(style, 5);
}

TEST_F(DescriptionTest, SavedReloadedAppendingAndLoadedFromTheResourceMap)
{
    qm_test::TempFolder folder("qmdlgdesc-");
    // Files are looked for in DlogResources below the application folder, so that folder is moved
    // to the temporary one for the length of the test.
    qm_test::ApplicationFolderScope appFolder(folder.Path());
    ASSERT_EQ(mkdir((folder.Path() + "/DlogResources").c_str(), 0755), 0);

    COS_DlogResource built;
    long id = 640;
    built.NewDialog(id);
    built.AddControl(kDlogItem_Btn);
    built.AddControl(kDlogItem_Text);
    ASSERT_EQ(built.WriteToFile(640), 0);
    EXPECT_TRUE(qm_test::Exists(folder.Path() + "/DlogResources/640.xdlg"));

    COS_DlogResource reloaded;
    reloaded.CreateDefaultResourceData();
    ASSERT_EQ(reloaded.LoadFromFile(640), 0);
    EXPECT_EQ(reloaded.GetNextItemNo(), 3);
    long count = 0;
    reloaded.SetupNextDlogItem();
    while (reloaded.NextDlogItem() != nullptr)
        ++count;
    EXPECT_EQ(count, 2);
    // The object is used again on purpose. The two items come in a second time under the same
    // numbers 1 and 2, so the walk sees four records for two numbers.
    ASSERT_EQ(reloaded.LoadFromFile(640), 0);
    count = 0;
    reloaded.SetupNextDlogItem();
    while (reloaded.NextDlogItem() != nullptr)
        ++count;
    EXPECT_EQ(count, 4) << "a second load appends the file's items again";
    EXPECT_NE(reloaded.LoadFromFile(641), 0) << "no such file";

    // The resource map: 'XDLG' 640 holds the built tree; a missing id keeps the old tree.
    CTmpHandle bytes;
    ASSERT_TRUE(bytes.SetBytesFrom_CB_LLArray(built.GetResource()));
    // The stream is binary and may contain zero bytes, so the string is built with an explicit
    // length.
    std::string stream(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
    qm_test::FrameworkResourceScope resources(folder.Path() + "/framework.rsrc",
                                              {{0x58444C47, 640, stream}, {0x58444C47, 641, "junk!"}});

    COS_DlogResource fromMap;
    ASSERT_EQ(fromMap.LoadFromResource(640), 0);
    long value = 0;
    fromMap.GetXRes_DLOG_ResID(value);
    EXPECT_EQ(value, 640);
    EXPECT_EQ(fromMap.GetNextItemNo(), 3);
    EXPECT_EQ(fromMap.LoadFromResource(642), kZIMErr_NotFound);
    EXPECT_EQ(fromMap.LoadFromResource(641), kZIMErr_BadStream);
    // Cut to 16 bits, 70000 would turn into 4464 and could hit an unrelated resource, so it has to
    // be turned down as a whole.
    EXPECT_EQ(fromMap.LoadFromResource(70000), kZIMErr_NotFound) << "resource ids are 16 bits";
    EXPECT_EQ(fromMap.GetNextItemNo(), 3) << "a failed load keeps the tree";
}

}  // namespace
