// Settings sets: the option keys and defaults of the manual and the user sets, the folder
// list, adding, deleting with renumbering, selecting and copying sets, the current-set key,
// the preferences file round trip and the question before a changed set is dropped.
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker_test_support.h"
#include "window_sim.h"

using namespace tracker_test;

namespace {

// One option as the stored sets hold it: how to set it in the record and read it back, its
// keys in the manual set and in a user set, and its default.
struct OptionCase {
    const char* name;
    // The same option has a different number in each kind of set, so a manual key used on a user
    // set would read another option or none: key 18 is mDPI in the manual set but mAllOpenDocu in
    // a user set.
    long manualKey;
    long userKey;
    long deflt;
    // Plain function pointers suffice because the lambdas in the table capture nothing. Reading
    // and writing as long lets one loop handle members of different widths.
    void (*set)(CPrefSettings&, long);
    long (*get)(CPrefSettings&);
};

// Expands to one braced initializer for the struct above, with the member's name as text for
// failure messages. The order of the values must follow the order of the struct's fields.
#define OPTION(member, manual, user, deflt)                                                   \
    {                                                                                         \
        #member, manual, user, deflt, [](CPrefSettings& p, long v) { p.member = v; },         \
            [](CPrefSettings& p) { return static_cast<long>(p.member); }                      \
    }

// The stored keys, written out from the format's table (not from the code's).
const OptionCase kOptions[] = {
    OPTION(mUseLastModified, 1, 14, 1),          OPTION(mIgnoreSuffix, 2, 15, 1),
    OPTION(mCaseSensitive, 3, 16, 1),            OPTION(mSearchAll, 4, 17, 1),
    OPTION(mAllOpenDocu, 5, 18, 0),              OPTION(mUseEmbeddedPicts, 6, 19, 0),
    OPTION(mUseMasterPages, 7, 20, 0),           OPTION(mOnlyVisibleLayer, 9, 21, 1),
    OPTION(mUseProtectedLayer, 10, 22, 0),       OPTION(mShowPicturePreview, 14, 23, 1),
    OPTION(mAutoAssign, 15, 24, 0),              OPTION(mAutoAssignRowData, 16, 25, 0),
    OPTION(mDPICompareOperatorRowData, 17, 26, 0), OPTION(mDPI, 18, 27, 0),
    OPTION(mModelRowData, 19, 28, 0),            OPTION(mAskAssign, 20, 29, 0),
    OPTION(mAutoSearchAndAssign, 21, 30, 0),     OPTION(mAutoClose, 22, 31, 0),
    OPTION(mIDEmbeddedRow, 23, 32, 0),           OPTION(mFirstDotIsSuffixBegin, 24, 33, 0),
    OPTION(mWildcardMatchCnt, 26, 35, 0),        OPTION(mWildcardSearchChk, 27, 36, 0),
    OPTION(mShowPictureInformation, 28, 37, 1),  OPTION(mIgnoreLinkedPictures, 29, 38, 0),
};
#undef OPTION

// A text without a buffer may give a null pointer, from which a std::string must not be built, so
// it becomes an empty string here.
std::string Narrow(CWString& text)
{
    char* utf8 = text.GetUTF8();
    return utf8 != nullptr ? utf8 : "";
}

// A distinct value per option, so a key mix-up shows.
long Marker(size_t index)
{
    // The 24 options get 100 to 123. None of these equals a default of 0 or 1, nor the -1 the
    // tests pass as the value for a missing key, so a lost value shows as well as a swapped one.
    return 100 + static_cast<long>(index);
}

// The folders of the record, "path=valid".
std::vector<std::string> Folders(CPrefSettings& settings)
{
    std::vector<std::string> out;
    CWString path;
    long valid = 0;
    // The walk keeps its position inside the record, so it is set back to the start before the
    // first call. It lists the folders being edited, which can differ from those stored in the
    // set.
    settings.SetupNextPath();
    while (settings.NextPath(path, valid))
        out.push_back(Narrow(path) + "=" + std::to_string(valid));
    return out;
}

std::vector<std::string> Names(CPrefSettings& settings)
{
    std::vector<std::string> out;
    // The variable starts with a text of its own so that a set without a name has to clear it. If
    // the walk left it alone, this text or the previous set's name would appear in the list.
    CString name(T("caller's text"));
    settings.SetupNextSetName();
    while (settings.NextSetName(name))
        out.push_back(name.Get() != nullptr ? name.Get() : "");
    return out;
}

// path is UTF-8.
void AddFolder(CPrefSettings& settings, const char* path, long valid)
{
    CWString wide;
    wide.SetUTF8(T(path));
    // A failed ASSERT leaves only this helper, and the calling test goes on; its later checks of
    // the folder list then fail as well.
    ASSERT_EQ(settings.AddPathName(wide, valid), 0);
}

// Adds a user set named text, lets edit change the record, saves the record into the new set
// and selects it, as the main window does for a new set: the set's number.
template <class Edit>
long AddSavedSet(CPrefSettings& settings, const char* text, Edit edit)
{
    CString name(T(text));
    long number = settings.AddSet(name);
    // Saving writes the record's own name into the set, so the name has to be in the record first.
    // Otherwise the new set would be stored under the name of the set selected before.
    settings.mSetName.Set(name);
    edit(settings);
    settings.SaveToSet(number);
    // Selecting comes last because it loads the record from the stored set. Done before the save,
    // it would replace the edits just made.
    settings.SelectCurrentSet(number);
    return number;
}

// Settings over a container of the test's own, without an application object.
class SettingsSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Binding to the container comes before any set is used: a record without one cannot add
        // or select sets, as the unbound record in a later test shows.
        mSettings.SetPreferences(&mPrefs);
        mSettings.mManualSetName.Set(T("Manual"));
    }
    CB_LLArray* Stored() { return mPrefs.GetAsArray(kPrefSettingsArray); }

    // Declared before the record so that it is destroyed after it, since the record works on
    // arrays inside this container.
    CB_LLArray mPrefs;
    CPrefSettings mSettings;
};

}  // namespace

TEST_F(SettingsSets, ANewRecordAndAnEmptyManualSetHoldTheDefaults)
{
    // Every option is moved away from its default first, so the select below has to write each one
    // and cannot pass by leaving the record as it was.
    for (size_t i = 0; i < std::size(kOptions); ++i)
        kOptions[i].set(mSettings, Marker(i));
    EXPECT_EQ(mSettings.SelectCurrentSet(0), 0);
    for (const OptionCase& o : kOptions)
        EXPECT_EQ(o.get(mSettings), o.deflt) << o.name;
    EXPECT_EQ(Narrow(mSettings.mWildcardEdit), "");
    EXPECT_EQ(mSettings.mCurSet, 0);
    EXPECT_EQ(Stored()->GetValue<long>(kPrefCurrentSet, -1), 0) << "selecting writes key 8";

    // This record has no container at all, so its values come from construction alone.
    CPrefSettings fresh;
    for (const OptionCase& o : kOptions)
        EXPECT_EQ(o.get(fresh), o.deflt) << o.name;
    EXPECT_EQ(fresh.mCurSet, 0);
    EXPECT_EQ(fresh.mSetDirty, 0);
}

TEST_F(SettingsSets, EachOptionIsStoredUnderItsKeyInBothKindsOfSet)
{
    CString name(T("Set A"));
    ASSERT_EQ(mSettings.AddSet(name), 1);
    for (size_t i = 0; i < std::size(kOptions); ++i)
        kOptions[i].set(mSettings, Marker(i));
    mSettings.mWildcardEdit.Set(T("IMG_*"));
    mSettings.mSetName.Set(name);
    // One record is saved into both kinds of set, so each marker must turn up twice, under the
    // manual key and under the user key. For mDPI, the fourteenth entry, that is 113 under 18 and
    // under 27.
    mSettings.SaveToSet(0);
    mSettings.SaveToSet(1);

    CB_LLArray* manual = Stored();
    CB_LLArray* user = mSettings.GetUserSet(1);
    ASSERT_NE(user, nullptr);
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        // The type is checked apart from the value, because the option must be stored as a 32-bit
        // number and not merely be readable as one.
        ASSERT_NE(manual->GetAsInt32(kOptions[i].manualKey), nullptr) << kOptions[i].name << " as int32";
        EXPECT_EQ(manual->GetValue<long>(kOptions[i].manualKey, -1), Marker(i)) << kOptions[i].name;
        EXPECT_EQ(user->GetValue<long>(kOptions[i].userKey, -1), Marker(i)) << kOptions[i].name;
    }
    CWString text;
    // The wildcard text is no number and so is missing from the option table. Its keys are 25 in
    // the manual set and 34 in a user set.
    ASSERT_TRUE(manual->GetAsCWString(25, text));
    EXPECT_EQ(Narrow(text), "IMG_*");
    ASSERT_TRUE(user->GetAsCWString(34, text));
    EXPECT_EQ(Narrow(text), "IMG_*");
    EXPECT_STREQ(user->GetAsChar(kPrefSetName), "Set A");

    // And back: each set reads its own keys.
    mSettings.SetDefaultValue();
    // The record was put back to its defaults just before, so the markers found now can only have
    // come from the stored set.
    mSettings.SelectCurrentSet(1);
    for (size_t i = 0; i < std::size(kOptions); ++i)
        EXPECT_EQ(kOptions[i].get(mSettings), Marker(i)) << kOptions[i].name;
}

TEST_F(SettingsSets, MissingKeysReadAsDefaultsInTheManualSetAndAsZeroInAUserSet)
{
    CB_LLArray* sets = Stored()->GetArray(kPrefUserSets);
    // The set holds nothing but a name, so every option key is missing from it.
    sets->InsArray(kPrefUserSet, 0)->InsCString(kPrefSetName, T("bare"));
    for (size_t i = 0; i < std::size(kOptions); ++i)
        kOptions[i].set(mSettings, Marker(i));
    // The two kinds of set differ here: a missing key gives 0 in a user set, even for an option
    // such as mSearchAll whose default is 1, while the manual set falls back to the default.
    ASSERT_EQ(mSettings.SelectCurrentSet(1), 0);
    for (const OptionCase& o : kOptions)
        EXPECT_EQ(o.get(mSettings), 0) << o.name;
    ASSERT_EQ(mSettings.SelectCurrentSet(0), 0);
    for (const OptionCase& o : kOptions)
        EXPECT_EQ(o.get(mSettings), o.deflt) << o.name;
}

TEST_F(SettingsSets, ASetWithoutNameOrWildcardDoesNotInheritThePreviousSets)
{
    CString a(T("A"));
    CString b(T("B"));
    mSettings.AddSet(a);
    mSettings.AddSet(b);
    mSettings.SelectCurrentSet(1);
    mSettings.mWildcardEdit.Set(T("x*"));
    mSettings.SaveToSet(1);
    CB_LLArray* second = mSettings.GetUserSet(2);
    // The second set loses its name and its wildcard, key 34, straight in storage, as the record
    // offers no way to save a set without these keys.
    second->DeleteItem(kPrefSetName);
    second->DeleteItem(34);

    // The complete set is selected first so that its name and wildcard are in the record.
    // Selecting the second must then clear both and not carry them over.
    mSettings.SelectCurrentSet(1);
    EXPECT_STREQ(mSettings.mSetName.Get(), "A");
    EXPECT_EQ(Narrow(mSettings.mWildcardEdit), "x*");
    mSettings.SelectCurrentSet(2);
    EXPECT_EQ(mSettings.mSetName.Len(), 0);
    EXPECT_EQ(Narrow(mSettings.mWildcardEdit), "");
    EXPECT_EQ(Names(mSettings), (std::vector<std::string>{"Manual", "A", ""}));
}

// A damaged file can hold a key twice, here an option's key once as a text before its number
// and the set name twice: what is saved must be what is read back, and saving again must
// leave the set as it is.
TEST_F(SettingsSets, AKeyHeldTwiceIsSavedOnceAndReadBackAsSaved)
{
    CB_LLArray* sets = Stored()->GetArray(kPrefUserSets);
    CB_LLArray* set = sets->InsArray(kPrefUserSet, 0);
    // The name goes in twice under one key. Saving must leave a single name, and it must be the
    // one read back.
    set->InsCString(kPrefSetName, T("old"));
    set->InsCString(kPrefSetName, T("older"));
    set->AddInt32(30, 0);
    // Turns the number just added into a text, and the next line adds a second entry under the
    // same key. Key 30 is mAutoSearchAndAssign in a user set, so a lookup meets the text before
    // the number.
    set->SetWithCString(30, T("stray text"));
    set->AddInt32(30, 0);
    ASSERT_EQ(mSettings.SelectCurrentSet(1), 0);

    mSettings.mAutoSearchAndAssign = 1;
    mSettings.mSetName.Set(T("new"));
    mSettings.SaveToSet(1);
    mSettings.SetDefaultValue();
    ASSERT_EQ(mSettings.SelectCurrentSet(1), 0);
    EXPECT_EQ(mSettings.mAutoSearchAndAssign, 1);
    EXPECT_STREQ(mSettings.mSetName.Get(), "new");

    // A deep copy of the set after the first save is the yardstick: a second save of the same
    // record must compare equal to it, in content and order.
    CB_LLArray once(*mSettings.GetUserSet(1));
    mSettings.SaveToSet(1);
    EXPECT_EQ(mSettings.GetUserSet(1)->Compare(&once), 0);
    long keys30 = 0;
    // A lookup by key would stop at the first match and miss a duplicate, so the items are walked
    // one by one.
    for (CB_LLItem* item = mSettings.GetUserSet(1)->GetFirst(); item != nullptr; item = item->GetNext())
        keys30 += static_cast<CX_LLTypeBase*>(item)->GetID() == 30 ? 1 : 0;
    EXPECT_EQ(keys30, 1);
}

// A damaged file holds a number under the key of the user sets, before the sets themselves:
// the sets are still found, a new one is added among them, and nothing else grows.
TEST_F(SettingsSets, ANumberUnderTheSetsKeyHidesNoSets)
{
    // The number is added before the list of sets under the same key, so a search that takes the
    // first item of that key finds something that is no array.
    Stored()->AddInt32(kPrefUserSets, 0);
    CB_LLArray* sets = Stored()->InsArray(kPrefUserSets, 0);
    sets->InsArray(kPrefUserSet, 0)->InsCString(kPrefSetName, T("Press"));
    EXPECT_EQ(mSettings.Count(), 2);
    CString name(T("Web"));
    // The answer 2 shows that the new set joined the list holding "Press". In a freshly made list
    // it would have been number 1.
    EXPECT_EQ(mSettings.AddSet(name), 2);
    EXPECT_EQ(Names(mSettings), (std::vector<std::string>{"Manual", "Press", "Web"}));
    long items = 0;
    for (CB_LLItem* item = Stored()->GetFirst(); item != nullptr; item = item->GetNext())
        items += static_cast<CX_LLTypeBase*>(item)->GetID() == kPrefUserSets ? 1 : 0;
    EXPECT_EQ(items, 2) << "the number and the one list of sets";
}

TEST_F(SettingsSets, SetsAreAddedCountedNamedAndRenumberedWhenOneIsDeleted)
{
    EXPECT_EQ(mSettings.Count(), 1);
    EXPECT_EQ(Names(mSettings), std::vector<std::string>{"Manual"});
    // Number 0 is the manual set, which is not kept in the list of user sets, so it is as absent
    // here as number 1.
    EXPECT_EQ(mSettings.GetUserSet(0), nullptr);
    EXPECT_EQ(mSettings.GetUserSet(1), nullptr);
    for (const char* n : {"One", "Two", "Three"}) {
        CString name(T(n));
        // The length of the name marks each set: 3, 3 and 5. A new set takes the record's present
        // options, so the 5 later identifies the set that was added as "Three".
        mSettings.mDPI = static_cast<long>(strlen(n));
        long number = mSettings.AddSet(name);
        // The count includes the manual set as number 0, so the newest user set is always one
        // less: after "One" the count is 2 and the number 1.
        EXPECT_EQ(number, mSettings.Count() - 1) << n;
    }
    EXPECT_EQ(mSettings.Count(), 4);
    EXPECT_EQ(Names(mSettings), (std::vector<std::string>{"Manual", "One", "Two", "Three"}));
    EXPECT_EQ(mSettings.GetUserSet(4), nullptr);

    // Removing "Two" moves "Three" from number 3 to 2. A set number kept from before a deletion
    // can therefore point to another set.
    EXPECT_EQ(mSettings.DeleteSet(2), 0);
    EXPECT_EQ(mSettings.Count(), 3);
    EXPECT_EQ(Names(mSettings), (std::vector<std::string>{"Manual", "One", "Three"}));
    ASSERT_EQ(mSettings.SelectCurrentSet(2), 0);
    EXPECT_STREQ(mSettings.mSetName.Get(), "Three");
    EXPECT_EQ(mSettings.mDPI, 5);
    EXPECT_EQ(mSettings.DeleteSet(0), 0) << "the manual set stays";
    // A missing number is reported as not found, whereas deleting the manual set above is answered
    // with 0 and simply has no effect.
    EXPECT_EQ(mSettings.DeleteSet(7), kZIMErr_NotFound);
    EXPECT_EQ(mSettings.Count(), 3);
}

TEST_F(SettingsSets, SelectingAMissingSetChangesNothing)
{
    mSettings.mDPI = 300;
    mSettings.mSetDirty = 1;
    // The result 1 means that no set was selected. The record keeps its values, its dirty mark and
    // its current number, so edits in progress are not lost.
    EXPECT_EQ(mSettings.SelectCurrentSet(3), 1);
    EXPECT_EQ(mSettings.mDPI, 300);
    EXPECT_EQ(mSettings.mSetDirty, 1);
    EXPECT_EQ(mSettings.mCurSet, 0);
    // The result is 0 although set 3 does not exist; the dirty mark that stays set is what tells
    // that nothing was stored.
    EXPECT_EQ(mSettings.SaveToSet(3), 0);
    EXPECT_EQ(mSettings.mSetDirty, 1) << "nothing was saved";

    CPrefSettings unbound;
    // Without a container the manual set still counts as one set, but it cannot be selected, and
    // adding a set gives -1 in place of a number.
    EXPECT_EQ(unbound.SelectCurrentSet(0), 1);
    EXPECT_EQ(unbound.Count(), 1);
    CString name(T("x"));
    EXPECT_EQ(unbound.AddSet(name), -1);
    EXPECT_EQ(unbound.LogSet(-1), 1);
}

TEST_F(SettingsSets, FoldersAreStoredWithTheirMacRomanFormAndValidFlag)
{
    AddFolder(mSettings, "Root:Bilder:Sommer", 1);
    AddFolder(mSettings, "Root:Bilder:Gr\xC3\xBC" "n", 0);  // UTF-8 "Grün"
    CWString probe(T("Root:Bilder:Sommer"));
    EXPECT_EQ(mSettings.ExistPathInPathArray(probe), 1);
    CWString other(T("Root:Bilder"));
    // A parent folder of a listed path does not count as listed: the whole path has to match.
    EXPECT_EQ(mSettings.ExistPathInPathArray(other), 0);
    mSettings.SaveToSet(0);

    std::vector<std::string> entries;
    CB_LLArray* stored = Stored();
    stored->SetupNextItem();
    while (CB_LLArray* entry = stored->NextCB_LLArray(kPrefPathEntry, nullptr)) {
        CWString wide;
        entry->GetAsCWString(_kPathWString, wide);
        // The same letter is stored in two encodings: u with umlaut is the single byte 0x9F in the
        // Mac Roman form and the two bytes C3 BC when the wide form is read as UTF-8.
        std::string roman = entry->GetAsChar(kPrefPathMacRoman);
        entries.push_back(roman + "|" + Narrow(wide) + "|" + std::to_string(entry->GetValue<long>(_kPathValid, -1)));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"Root:Bilder:Sommer|Root:Bilder:Sommer|1",
                                                 "Root:Bilder:Gr\x9F" "n|Root:Bilder:Gr\xC3\xBC" "n|0"}));

    // This empties only the record's list. The stored entries stay, which is why selecting the set
    // again brings both folders back.
    mSettings.RemoveAllPathNames();
    EXPECT_TRUE(Folders(mSettings).empty());
    mSettings.SelectCurrentSet(0);
    EXPECT_EQ(Folders(mSettings),
              (std::vector<std::string>{"Root:Bilder:Sommer=1", "Root:Bilder:Gr\xC3\xBC" "n=0"}));
}

TEST_F(SettingsSets, OldFolderEntriesAreReadAndEntriesWithoutAPathLeftOut)
{
    CB_LLArray* stored = Stored();
    // An old entry has just the Mac Roman path. It is converted when read, and its missing valid
    // flag counts as 0.
    stored->InsArray(kPrefPathEntry, 0)->InsCString(kPrefPathMacRoman, T("Root:Alt:Gr\x9F" "n"));
    // This entry has a flag but no path in either form. It stands between two good ones, so a path
    // variable left over from the first would show up as a repeated folder.
    CB_LLArray* noPath = stored->InsArray(kPrefPathEntry, 0);
    noPath->AddInt32(_kPathValid, 1);
    CB_LLArray* wideOnly = stored->InsArray(kPrefPathEntry, 0);
    CWString wide(T("Root:Neu"));
    wideOnly->InsCWString(_kPathWString, wide.Get());
    wideOnly->AddInt32(_kPathValid, 1);

    mSettings.SelectCurrentSet(0);
    EXPECT_EQ(Folders(mSettings), (std::vector<std::string>{"Root:Alt:Gr\xC3\xBC" "n=0", "Root:Neu=1"}))
        << "the entry without a path does not repeat the folder before it";

    // Saving writes the folders anew from the record, so the old entry is stored with both path
    // forms and a flag.
    mSettings.SaveToSet(0);
    stored->SetupNextItem();
    CB_LLArray* first = stored->NextCB_LLArray(kPrefPathEntry, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetAsCWString(_kPathWString), nullptr) << "a saved old entry gains its wide path";
    EXPECT_NE(first->GetAsInt32(_kPathValid), nullptr);
}

TEST_F(SettingsSets, ACopyTakesTheUnsavedChangesAndTheOriginalKeepsItsValues)
{
    CString original(T("Original"));
    mSettings.AddSet(original);
    mSettings.SelectCurrentSet(1);
    mSettings.mDPI = 150;
    AddFolder(mSettings, "Root:A", 1);
    mSettings.SaveToSet(1);

    mSettings.mDPI = 600;  // edited, not saved
    AddFolder(mSettings, "Root:B", 1);
    mSettings.mSetDirty = 1;
    mSettings.DumpToFile();
    CString copy(T("Original Copy"));
    // Adding the set takes the record's options but not its folders. The folders reach the copy
    // only with the save below, which is why copying needs both steps.
    long number = mSettings.AddSet(copy);
    ASSERT_EQ(number, 2);
    EXPECT_EQ(mSettings.GetUserSet(2)->GetAsArray(kPrefPathEntry), nullptr) << "a new set starts without folders";
    mSettings.mSetName.Set(copy);
    mSettings.SaveToSet(number);
    mSettings.SelectCurrentSet(number);
    EXPECT_EQ(mSettings.mDPI, 600);
    // Both folders are there, including the one added after the original was last saved.
    EXPECT_EQ(Folders(mSettings), (std::vector<std::string>{"Root:A=1", "Root:B=1"}));
    EXPECT_EQ(mSettings.mSetDirty, 0);

    // The original still has 150 and one folder: the edits were never saved into it and went to
    // the copy alone.
    mSettings.SelectCurrentSet(1);
    EXPECT_EQ(mSettings.mDPI, 150);
    EXPECT_EQ(Folders(mSettings), std::vector<std::string>{"Root:A=1"});
    EXPECT_STREQ(mSettings.mSetName.Get(), "Original");
}

TEST_F(SettingsSets, SavingTheManualSetWritesItsKeysThenTheCurrentSetThenTheFolders)
{
    CString name(T("User"));
    mSettings.AddSet(name);
    AddFolder(mSettings, "Root:A", 1);
    // Options stored before, out of order and one of them as text, end in the same order
    // with the record's values.
    for (long key : {29L, 14L, 7L, 1L})
        Stored()->AddInt32(key, 99);
    // Key 5 holds mAllOpenDocu. It is stored as text here and has to end as a number, which the
    // type check below confirms.
    Stored()->InsCString(5, T("not a number"));
    mSettings.mIgnoreLinkedPictures = 1;
    mSettings.mUseLastModified = 0;
    mSettings.SaveToSet(0);
    EXPECT_EQ(Stored()->GetValue<long>(29, -1), 1);
    EXPECT_EQ(Stored()->GetValue<long>(1, -1), 0);
    EXPECT_EQ(Stored()->GetValue<long>(14, -1), mSettings.mShowPicturePreview);
    EXPECT_NE(Stored()->GetAsInt32(5), nullptr);
    std::vector<long> order;
    long id = 0;
    CB_LLArray* stored = Stored();
    stored->SetupNextItem();
    // The walk gives the ids in the order they are stored, so it shows the sequence as well as any
    // key left over or held twice.
    while (stored->NextName(id, nullptr))
        order.push_back(id);
    // The list of user sets, 200, was there before the save and keeps its place. The manual set's
    // option keys follow in rising order, 25 being the wildcard, then the current set 8 and the
    // folder entry 12. Numbers 8 and 12 would otherwise belong further forward.
    const std::vector<long> want = {200, 1,  2,  3,  4,  5,  6,  7,  9,  10, 14, 15, 16, 17,
                                    18,  19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 8,  12};
    EXPECT_EQ(order, want);
}

// --- With the application object: the current-set key, the file, the question ------------

namespace {

class SettingsInApp : public TrackerTest {
protected:
    // The start alone does not select the stored set. That happens in the language and menu calls
    // that follow it, so a test may still change the stored preferences between the two.
    CQuillmoorMain* StartProduct(host_sim::HostSim& host)
    {
        CQuillmoorMain* app = Start(&host);
        if (app != nullptr) {
            app->AppSetlanguage(2, nullptr);
            app->AppAddmenuitems(nullptr);
        }
        return app;
    }
};

}  // namespace

TEST_F(SettingsInApp, TheManualSetsNameComesFromTheStringList)
{
    host_sim::HostSim host;
    CQuillmoorMain* app = StartProduct(host);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Names(app->GetPrefSettings()), std::vector<std::string>{"Manual settings"});
    // The pointers themselves are compared: the settings must work on the array inside the
    // application's preferences and not on a copy, or their changes would never reach the file.
    EXPECT_EQ(app->GetPrefSettings().GetPreferencesArray(), app->GetPreferences()->GetAsArray(kPrefSettingsArray));
}

TEST_F(SettingsInApp, SetsSurviveThePreferencesFileAndTheCurrentSetIsSelectedAgain)
{
    {
        // The first host and application live in a block of their own, so the later part can take
        // its values only from the file.
        host_sim::HostSim host;
        CQuillmoorMain* app = StartProduct(host);
        ASSERT_NE(app, nullptr);
        AddSavedSet(app->GetPrefSettings(), "Press", [](CPrefSettings& settings) {
            settings.mDPI = 300;
            settings.mWildcardEdit.Set(T("P_*"));
            AddFolder(settings, "Root:Press", 1);
        });
        EXPECT_EQ(app->WriteXTPref(), 0);
        delete app;
    }
    ASSERT_TRUE(qm_test::Exists(PrefsFile("InDesignCS4")));
    // The file is read here without the application, which checks the stored layout itself and not
    // just that writing and reading agree with each other.
    CB_LLArray file(T(Colon(PrefsFile("InDesignCS4")).c_str()));
    ASSERT_FALSE(file.IsConstructFailed());
    CB_LLArray* stored = file.GetAsArray(kPrefSettingsArray);
    ASSERT_NE(stored, nullptr) << "the settings live in sub-array 100 of the file";
    EXPECT_EQ(stored->GetValue<long>(kPrefCurrentSet, -1), 1);
    CB_LLArray* sets = stored->GetAsArray(kPrefUserSets);
    ASSERT_NE(sets, nullptr);
    CB_LLArray* press = sets->GetAsArray(kPrefUserSet);
    ASSERT_NE(press, nullptr);
    EXPECT_STREQ(press->GetAsChar(kPrefSetName), "Press");
    EXPECT_EQ(press->GetValue<long>(27, -1), 300);

    // Makes the next start behave like a new run of the program, which reads the preferences from
    // the file.
    qm_testing::ForgetApplicationType();
    host_sim::HostSim host;
    CQuillmoorMain* app = StartProduct(host);
    ASSERT_NE(app, nullptr);
    CPrefSettings& settings = app->GetPrefSettings();
    EXPECT_EQ(settings.mCurSet, 1);
    EXPECT_STREQ(settings.mSetName.Get(), "Press");
    EXPECT_EQ(settings.mDPI, 300);
    EXPECT_EQ(Narrow(settings.mWildcardEdit), "P_*");
    EXPECT_EQ(Folders(settings), std::vector<std::string>{"Root:Press=1"});
    EXPECT_EQ(Names(settings), (std::vector<std::string>{"Manual settings", "Press"}));
}

TEST_F(SettingsInApp, AStoredCurrentSetThatIsGoneFallsBackToTheManualSet)
{
    host_sim::HostSim host;
    CQuillmoorMain* app = Start(&host);
    ASSERT_NE(app, nullptr);
    CB_LLArray* stored = app->GetPreferences()->GetArray(kPrefSettingsArray);
    // No user set exists, so number 4 points to nothing and must not become the current set.
    stored->SetWithInt32(kPrefCurrentSet, 4);
    stored->SetWithInt32(18, 240);  // the manual set's DPI
    app->AppSetlanguage(2, nullptr);
    app->AppAddmenuitems(nullptr);
    CPrefSettings& settings = app->GetPrefSettings();
    EXPECT_EQ(settings.mCurSet, 0);
    EXPECT_EQ(settings.mDPI, 240);
    // The fallback is written back to storage too, so the number that led nowhere does not return
    // at the next start.
    EXPECT_EQ(stored->GetValue<long>(kPrefCurrentSet, -1), 0);
    // An edit saved into the current set now lands in storage.
    settings.mDPI = 72;
    settings.SaveToSet(settings.mCurSet);
    EXPECT_EQ(stored->GetValue<long>(18, -1), 72);
}

// The question goes through the message box: the window double records it and answers.
class SettingsQuestion : public window_sim::WindowTest {};

TEST_F(SettingsQuestion, AskAndSaveSetAsksOnlyForAChangedSetAndKeepsOrDropsTheEdits)
{
    using window_sim::Messages;
    CPrefSettings& settings = mApp->GetPrefSettings();
    // The helper ends with a save and a select, so the set starts out unchanged with 72 both in
    // the record and in storage.
    long number = AddSavedSet(settings, "Web", [](CPrefSettings& set) { set.mDPI = 72; });

    EXPECT_EQ(mApp->AskAndSaveSet(), 0);
    EXPECT_TRUE(Messages().empty()) << "an unchanged set asks nothing";

    struct Case {
        long answer;  // 5 yes, 6 no
        short result;
        long dpiAfter;
        bool fileWritten;
    };
    // The answer no has to come first: it drops the edit and loads the stored 72. Yes stores 96,
    // and after that a dropped edit would also come back as 96 and prove nothing.
    const Case kCases[] = {{6, 0, 72, false}, {5, 1, 96, true}};
    for (const Case& c : kCases) {
        // The file is removed in each round, so finding it afterwards means that this very answer
        // wrote it.
        qm_test::RemoveTree(PrefsFile("InDesignCS4"));
        Messages().clear();
        window_sim::AnswerMessagesWith(c.answer);
        settings.mDPI = 96;
        // Assigning the member directly does not mark the set as changed, so the mark is set by
        // hand; without it no question would be asked.
        settings.mSetDirty = 1;
        EXPECT_EQ(mApp->AskAndSaveSet(), c.result) << c.answer;
        EXPECT_EQ(settings.mDPI, c.dpiAfter) << c.answer;
        EXPECT_EQ(settings.mSetDirty, 0) << c.answer;
        EXPECT_EQ(settings.mCurSet, number);
        EXPECT_EQ(qm_test::Exists(PrefsFile("InDesignCS4")), c.fileWritten) << c.answer;
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].flags, 0x110) << "yes and no";
        EXPECT_EQ(Messages()[0].text, "The settings set has changed. Save it?");
    }
}
