// UPrefSettings.cpp — CPrefSettings: the option table, selecting, saving, adding and deleting
// settings sets, the folder list and the debug listing.
#include "tracker/UPrefSettings.h"

#include <cstring>
#include <iterator>
#include <string>

#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "Quillmoor/UPrefSettings";

// One option of the record: its stored keys, its default (also for a new set) and the value
// a manual set without the key reads as; a user set without the key reads 0. The wildcard
// text is the one option kept as wide text and has no numeric member.
struct Option {
    const char* name;  // the key name of the listing
    long manualKey;
    long userKey;
    short CPrefSettings::*small;
    long CPrefSettings::*large;
    long deflt;
    long missingManual;
};

constexpr long kWildcardManualKey = 25;
constexpr long kWildcardUserKey = 34;

// In stored key order: the user keys are the manual keys 1-7, 9, 10, 14-29 renumbered 14-38.
constexpr Option kOptions[] = {
    {"_kUseLastModified", 1, 14, &CPrefSettings::mUseLastModified, nullptr, 1, 1},
    {"_kIgnoreSuffix", 2, 15, &CPrefSettings::mIgnoreSuffix, nullptr, 1, 1},
    {"_kCaseSensitive", 3, 16, &CPrefSettings::mCaseSensitive, nullptr, 1, 1},
    {"_kSearchAll", 4, 17, &CPrefSettings::mSearchAll, nullptr, 1, 1},
    {"_kAllOpenDocu", 5, 18, &CPrefSettings::mAllOpenDocu, nullptr, 0, 0},
    {"_kUseEmbeddedPicts", 6, 19, &CPrefSettings::mUseEmbeddedPicts, nullptr, 0, 0},
    {"_kUseMasterPages", 7, 20, &CPrefSettings::mUseMasterPages, nullptr, 0, 0},
    {"_kOnlyVisibleLayer", 9, 21, &CPrefSettings::mOnlyVisibleLayer, nullptr, 1, 1},
    {"_kUseProtectedLayer", 10, 22, &CPrefSettings::mUseProtectedLayer, nullptr, 0, 0},
    {"_kShowPicturePreview", 14, 23, &CPrefSettings::mShowPicturePreview, nullptr, 1, 1},
    {"_kAutoAssign", 15, 24, &CPrefSettings::mAutoAssign, nullptr, 0, 0},
    {"_kAutoAssignRow", 16, 25, nullptr, &CPrefSettings::mAutoAssignRowData, 0, 0},
    {"_kDPICompareOperatorRow", 17, 26, nullptr, &CPrefSettings::mDPICompareOperatorRowData, 0, 0},
    {"_kDPI", 18, 27, nullptr, &CPrefSettings::mDPI, 0, 0},
    {"_kModelRow", 19, 28, nullptr, &CPrefSettings::mModelRowData, 0, 0},
    {"_kAskAssign", 20, 29, &CPrefSettings::mAskAssign, nullptr, 0, 0},
    {"_kAutoSearchAndAssign", 21, 30, &CPrefSettings::mAutoSearchAndAssign, nullptr, 0, 0},
    {"_kAutoClose", 22, 31, &CPrefSettings::mAutoClose, nullptr, 0, 0},
    {"_kIDEmbeddedRow", 23, 32, nullptr, &CPrefSettings::mIDEmbeddedRow, 0, 0},
    {"_kFirstDotIsSuffixBegin", 24, 33, nullptr, &CPrefSettings::mFirstDotIsSuffixBegin, 0, 0},
    {"_kWildcardEdit", kWildcardManualKey, kWildcardUserKey, nullptr, nullptr, 0, 0},
    {"_kWildcardMatchCnt", 26, 35, nullptr, &CPrefSettings::mWildcardMatchCnt, 0, 0},
    {"_kWildcardCheck", 27, 36, nullptr, &CPrefSettings::mWildcardSearchChk, 0, 0},
    {"_kShowPictureInformation", 28, 37, &CPrefSettings::mShowPictureInformation, nullptr, 1, 1},
    {"_kIgnoreLinkedPictures", 29, 38, &CPrefSettings::mIgnoreLinkedPictures, nullptr, 0, 0},
};

constexpr long kOptionCount = static_cast<long>(std::size(kOptions));

// The options' keys of the manual and of the user sets, in option order, which is ascending
// in both: the i-th key of a set is the i-th option's.
struct OptionKeyTable {
    long manual[kOptionCount];
    long user[kOptionCount];
};

constexpr OptionKeyTable MakeOptionKeys()
{
    OptionKeyTable t{};
    for (long i = 0; i < kOptionCount; ++i) {
        t.manual[i] = kOptions[i].manualKey;
        t.user[i] = kOptions[i].userKey;
    }
    return t;
}

constexpr OptionKeyTable kOptionKeys = MakeOptionKeys();

constexpr bool Ascending(const long (&keys)[kOptionCount])
{
    for (long i = 1; i < kOptionCount; ++i) {
        if (keys[i - 1] >= keys[i])
            return false;
    }
    return true;
}
static_assert(Ascending(kOptionKeys.manual) && Ascending(kOptionKeys.user),
              "the options stand in the order of their keys");

const long (&OptionKeys(bool manual))[kOptionCount]
{
    return manual ? kOptionKeys.manual : kOptionKeys.user;
}

const Option* FindOption(const char* name)
{
    for (const Option& o : kOptions) {
        if (strcmp(o.name, name) == 0)
            return &o;
    }
    return nullptr;
}

// The listing's groups: the four tabs of the settings window.
const char* const kListing[] = {
    "#Search Cfg",
    "_kIgnoreSuffix", "_kFirstDotIsSuffixBegin", "_kCaseSensitive", "_kWildcardCheck", "_kWildcardMatchCnt",
    "_kWildcardEdit",
    "#Doc Cfg",
    "_kUseMasterPages", "_kAllOpenDocu", "_kOnlyVisibleLayer", "_kUseProtectedLayer", "_kUseEmbeddedPicts",
    "_kIgnoreLinkedPictures",
    "#Automatisation Cfg",
    "_kUseLastModified", "_kSearchAll", "_kAutoAssign", "_kAutoAssignRow", "_kDPICompareOperatorRow",
    "_kModelRow", "_kDPI", "_kAutoSearchAndAssign", "_kAutoClose",
    "#Misc Cfg",
    "_kShowPicturePreview", "_kShowPictureInformation", "_kAskAssign", "_kIDEmbeddedRow",
};

// The listing's lines with their options looked up once per process: a heading (option null)
// or an option with its key name.
struct ListingLine {
    const char* text;
    const Option* option;
};

const ListingLine (&Listing())[std::size(kListing)]
{
    static const auto lines = [] {
        struct Lines {
            ListingLine line[std::size(kListing)];
        } out{};
        for (size_t i = 0; i < std::size(kListing); ++i) {
            const char* name = kListing[i];
            out.line[i] = name[0] == '#' ? ListingLine{name + 1, nullptr} : ListingLine{name, FindOption(name)};
        }
        return out;
    }();
    return lines.line;
}

void LogLine(const char* text)
{
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", text);
}

void LogNumber(const char* name, long value)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name, value);
}

// A path entry with the wide path, its Mac Roman form when asked for, and the valid flag.
short AppendPathEntry(CB_LLArray& list, CWString& path, long valid, bool withMacRoman)
{
    CB_LLArray* entry = list.InsArray(kPrefPathEntry, 0);
    if (entry == nullptr)
        return 1;
    if (withMacRoman) {
        char* roman = path.GetASCII();
        entry->InsCString(kPrefPathMacRoman, roman != nullptr ? roman : const_cast<char*>(""));
    }
    entry->InsCWString(_kPathWString, path.Get());
    entry->AddInt32(_kPathValid, valid);
    return 0;
}

}  // namespace

CPrefSettings::CPrefSettings()
{
    SetDefaultValue();
}

CPrefSettings::~CPrefSettings() = default;

void CPrefSettings::SetDefaultValue()
{
    for (const Option& o : kOptions) {
        if (o.small != nullptr)
            this->*o.small = static_cast<short>(o.deflt);
        else if (o.large != nullptr)
            this->*o.large = o.deflt;
    }
    mWildcardEdit.SetNil();
}

void CPrefSettings::SetDefaultValueToSet()
{
    SetDefaultValue();
    RemoveAllPathNames();
}

short CPrefSettings::Initialize()
{
    GetXSTRItem(mManualSetName, kPrefTextsList, kPrefManualSetNameItem);
    SetPreferences(gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetPreferences() : nullptr);
    long stored = mPrefArray != nullptr ? mPrefArray->GetValue<long>(kPrefCurrentSet, 0) : 0;
    mCurSet = stored;
    // A stored number whose user set is gone would leave the record at its defaults while
    // every later save into that number wrote nothing, losing the user's edits without a
    // word; the manual set is selected instead, and key 8 follows.
    if (SelectCurrentSet(stored) != 0 && stored != 0)
        SelectCurrentSet(0);
    LogNumber("mCurSet", mCurSet);
    return 0;
}

void CPrefSettings::SetPreferences(CB_LLArray* container)
{
    mPrefArray = container != nullptr ? container->GetArray(kPrefSettingsArray) : nullptr;
    mSetCursor = 0;
}

void CPrefSettings::ReadOptions(CB_LLArray* set, bool manual)
{
    // The first item of every option's key, found in one walk over the set.
    CX_LLTypeBase* items[kOptionCount];
    set->FindFirstItemsOf(OptionKeys(manual), kOptionCount, items);
    for (long i = 0; i < kOptionCount; ++i) {
        const Option& o = kOptions[i];
        long missing = manual ? o.missingManual : 0;
        CX_LLTypeBase* item = items[i];
        if (o.small != nullptr)
            this->*o.small = static_cast<short>(CB_LLArray::ValueOf<long>(item, missing));
        else if (o.large != nullptr)
            this->*o.large = CB_LLArray::ValueOf<long>(item, missing);
    }
    // A set stored before the wildcard option existed has no text: it reads as the default
    // (empty) rather than keeping the text of the set selected before.
    mWildcardEdit.SetNil();
    set->GetAsCWString(manual ? kWildcardManualKey : kWildcardUserKey, mWildcardEdit);
}

void CPrefSettings::WriteOptions(CB_LLArray* set, bool manual)
{
    // A damaged set can hold an option's key twice, say once with another type: setting
    // replaces only the first, and reading would then find the stale one instead of the value
    // just saved. Every item of the key goes, so the set holds the option once.
    // The first item of a numeric option's key, when it is a 32-bit number, takes the new
    // value and moves to the end instead of being deleted and made again: the set ends the
    // same, with one allocation fewer per option on every save.
    const long (&keys)[kOptionCount] = OptionKeys(manual);
    CX_LLTypeBase* old[kOptionCount];
    set->TakeAllItemsOf(keys, kOptionCount, old);
    for (long i = 0; i < kOptionCount; ++i) {
        const Option& o = kOptions[i];
        long key = keys[i];
        CX_LLTypeBase*& item = old[i];
        bool numeric = o.small != nullptr || o.large != nullptr;
        long value = o.small != nullptr ? this->*o.small : (o.large != nullptr ? this->*o.large : 0);
        if (numeric && item != nullptr && item->GetType() == kZIMTag_Int32) {
            static_cast<CX_LLInt32*>(item)->GetPayload()->Get()->Set(value);
            set->AddToTarget(item);
            item = nullptr;
        } else if (numeric) {
            set->AddInt32(key, value);
        } else {
            set->InsCWString(key, mWildcardEdit.Get());
        }
        delete item;  // taken out of the set and not needed again
        item = nullptr;
    }
}

short CPrefSettings::ReadManualSet()
{
    if (mPrefArray == nullptr) {
        ZIM_TraceInfo("mPrefArray == NULL", kSourceFile, __LINE__);
        return 1;
    }
    ReadOptions(mPrefArray, true);
    return ReadPathNames(mPrefArray);
}

short CPrefSettings::SelectCurrentSet(long n)
{
    if (mPrefArray == nullptr) {
        ZIM_TraceInfo("mPrefArray == NULL", kSourceFile, __LINE__);
        return 1;
    }
    if (n == 0) {
        ReadManualSet();
    } else {
        CB_LLArray* set = GetUserSet(n);
        if (set == nullptr) {
            ZIM_TraceInfo("user set == NULL", kSourceFile, __LINE__);
            return 1;
        }
        // A set stored without a name shows as unnamed, never under the previous set's name.
        mSetName.SetNil();
        set->GetAsCString(kPrefSetName, mSetName);
        ReadOptions(set, false);
        ReadPathNames(set);
    }
    mSetDirty = 0;
    mCurSet = n;
    return mPrefArray->SetWithInt32(kPrefCurrentSet, n) ? 0 : 1;
}

short CPrefSettings::SaveManualSet()
{
    if (mPrefArray == nullptr)
        return 0;
    WriteOptions(mPrefArray, true);
    mPrefArray->SetWithInt32(kPrefCurrentSet, mCurSet);
    WritePathNames(mPrefArray);
    mSetDirty = 0;
    return 0;
}

short CPrefSettings::SaveToSet(long n)
{
    if (n == 0)
        return SaveManualSet();
    CB_LLArray* set = GetUserSet(n);
    if (set == nullptr)
        return 0;
    set->DeleteAllItems(kPrefSetName);
    set->SetWithCString(kPrefSetName, mSetName);
    WriteOptions(set, false);
    WritePathNames(set);
    mSetDirty = 0;
    return 0;
}

CB_LLArray* CPrefSettings::GetUserSets()
{
    if (mPrefArray == nullptr)
        return nullptr;
    return mPrefArray->GetArray(kPrefUserSets);
}

long CPrefSettings::Count()
{
    CB_LLArray* sets = GetUserSets();
    if (sets == nullptr)
        return 1;
    long count = 1;
    sets->SetupNextItem();
    while (sets->NextCB_LLArray(kPrefUserSet, nullptr) != nullptr)
        ++count;
    return count;
}

CB_LLArray* CPrefSettings::GetUserSet(long n)
{
    if (n < 1)
        return nullptr;
    CB_LLArray* sets = GetUserSets();
    if (sets == nullptr)
        return nullptr;
    sets->SetupNextItem();
    CB_LLArray* set = nullptr;
    for (long k = 1; k <= n; ++k) {
        set = sets->NextCB_LLArray(kPrefUserSet, nullptr);
        if (set == nullptr)
            return nullptr;
    }
    return set;
}

long CPrefSettings::AddSet(CString& name)
{
    CB_LLArray* sets = GetUserSets();
    if (sets == nullptr)
        return -1;
    CB_LLArray* set = sets->InsArray(kPrefUserSet, 0);
    if (set == nullptr)
        return -1;
    set->SetWithCString(kPrefSetName, name);
    WriteOptions(set, false);
    return Count() - 1;
}

short CPrefSettings::DeleteSet(long n)
{
    if (n == 0)
        return 0;
    CB_LLArray* set = GetUserSet(n);
    if (set == nullptr)
        return kZIMErr_NotFound;
    GetUserSets()->DeleteCB_LLArray(set);
    return 0;
}

void CPrefSettings::SetupNextSetName()
{
    mSetCursor = 0;
}

short CPrefSettings::NextSetName(CString& name)
{
    long index = mSetCursor;
    if (index == 0) {
        name.Set(mManualSetName);
        ++mSetCursor;
        return 1;
    }
    CB_LLArray* set = GetUserSet(index);
    if (set == nullptr)
        return 0;
    ++mSetCursor;
    // A set stored without a name yields an empty name, not the caller's previous text.
    name.SetNil();
    set->GetAsCString(kPrefSetName, name);
    return 1;
}

void CPrefSettings::SetupNextPath()
{
    mPathArray.SetupNextItem();
}

short CPrefSettings::NextPath(CWString& path, long& valid)
{
    CB_LLArray* entry = mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr);
    if (entry == nullptr)
        return 0;
    path.SetNil();
    entry->GetAsCWString(_kPathWString, path);
    valid = entry->GetValue<long>(_kPathValid, 0);
    return 1;
}

short CPrefSettings::AddPathName(CWString& path, long valid)
{
    return AppendPathEntry(mPathArray, path, valid, true);
}

void CPrefSettings::RemoveAllPathNames()
{
    mPathArray.DeleteAllItems(kPrefPathEntry);
}

short CPrefSettings::ExistPathInPathArray(CWString& path)
{
    mPathArray.SetupNextItem();
    while (CB_LLArray* entry = mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr)) {
        CWString listed;
        if (entry->GetAsCWString(_kPathWString, listed) && listed.StrCmp(path) == 0)
            return 1;
    }
    return 0;
}

short CPrefSettings::ReadPathNames(CB_LLArray* set)
{
    RemoveAllPathNames();
    if (set == nullptr)
        return 1;
    set->SetupNextItem();
    while (CB_LLArray* entry = set->NextCB_LLArray(kPrefPathEntry, nullptr)) {
        // Each entry is read into fresh texts: an entry without a path is left out instead of
        // repeating the folder of the entry before it.
        CString roman;
        CWString wide;
        short hasRoman = entry->GetAsCString(kPrefPathMacRoman, roman);
        if (!entry->GetAsCWString(_kPathWString, wide)) {
            if (!hasRoman)
                continue;
            wide.Set(roman);  // a set stored before wide paths: Mac Roman only
        }
        AppendPathEntry(mPathArray, wide, entry->GetValue<long>(_kPathValid, 0), false);
    }
    return 0;
}

short CPrefSettings::WritePathNames(CB_LLArray* set)
{
    if (set == nullptr)
        return 1;
    set->DeleteAllItems(kPrefPathEntry);
    mPathArray.SetupNextItem();
    while (CB_LLArray* entry = mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr)) {
        CWString wide;
        entry->GetAsCWString(_kPathWString, wide);
        AppendPathEntry(*set, wide, entry->GetValue<long>(_kPathValid, 0), true);
    }
    return 0;
}

short CPrefSettings::LogSet(long n)
{
    if (n == -1)
        n = mCurSet;
    CB_LLArray* set = n == 0 ? mPrefArray : GetUserSet(n);
    return LogSet(set);
}

short CPrefSettings::LogSet(CB_LLArray* set)
{
    if (set == nullptr) {
        ZIM_TraceInfo("set == NULL", kSourceFile, __LINE__);
        return 1;
    }
    bool manual = set == mPrefArray;
    CString line;
    line.Set(const_cast<char*>("Set: "));
    line.Add(mSetName.Get() != nullptr ? mSetName.Get() : const_cast<char*>(""));
    LogLine(line.Get());
    LogNumber("mCurSet", mCurSet);
    for (const ListingLine& line : Listing()) {
        const char* name = line.text;
        const Option* o = line.option;
        if (o == nullptr) {
            LogLine(name);
            if (strcmp(name, "Search Cfg") == 0)
                LogPathNames(set);
            continue;
        }
        long key = manual ? o->manualKey : o->userKey;
        if (o->small == nullptr && o->large == nullptr) {
            CWString text;
            set->GetAsCWString(key, text);
            CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name, &text);
        } else {
            LogNumber(name, set->GetValue<long>(key, manual ? o->missingManual : 0));
        }
    }
    LogLine(std::string(79, '-').c_str());
    return 0;
}

short CPrefSettings::LogPathNames(CB_LLArray* set)
{
    if (set == nullptr)
        return 1;
    set->SetupNextItem();
    while (CB_LLArray* entry = set->NextCB_LLArray(kPrefPathEntry, nullptr)) {
        CWString path;
        entry->GetAsCWString(_kPathWString, path);
        CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "_kPathWString", &path);
        LogNumber("_kPathValid", entry->GetValue<long>(_kPathValid, 0));
        LogLine(std::string(30, '-').c_str());
    }
    return 0;
}

void CPrefSettings::DumpToFile()
{
    if (mPrefArray != nullptr)
        mPrefArray->SetupNextItem();
}
