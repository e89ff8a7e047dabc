// UPicScannersSearch.cpp — CPicScanners, disk side: the search of the settings set's folders
// for files named like the records (by match key, or by the wildcard rule), one file per
// call; the walk over the candidates found; the automatic choice one record per call.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <typeinfo>
#include <vector>

#include "QMExtensions.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/ULogging.h"
#include "tracker/QMFoldedNameHash.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UPicScannersSearch";

// Walk mode of a search folder: into every subfolder, each folder before its contents.
constexpr long kSearchWalkMode = 5;

void LogError(const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, what, code);
}

void LogTag(const char* text)
{
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", text);
}

bool OnlyStars(const unsigned short* p)
{
    while (*p == '*')
        ++p;
    return *p == 0;
}

// Does text begin with a match of the pattern? The match starts at the first character and
// need not reach the end. An empty text is matched only by stars.
bool BeginsWithWild(IUNI_WString& text, unsigned short* pattern)
{
    static unsigned short empty[1] = {0};
    if (pattern == nullptr)
        pattern = empty;  // an empty pattern matches at once
    if (text.Len() == 0)
        return OnlyStars(pattern);
    long pos = 0;
    return text.FindWild(pos, pattern) >= 0 && pos == 0;
}

}  // namespace

void QMVLogFileName(CWString& name)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, "UFileLog", __LINE__, "fFileName.Get()", name.Get());
}

short FE_DeleteDirectory(CString& path)
{
    return FE_EmptyDirectoryW(path.Get());
}

namespace {
// The record an item of the record array is: the scan makes only records, so the exact type
// is checked first, which costs far less than a cast through the class tree.
CPictureArray* AsRecord(CZIMUniNamedArrayItem* item)
{
    if (item == nullptr)
        return nullptr;
    if (typeid(*item) == typeid(CPictureArray))
        return static_cast<CPictureArray*>(item);
    return dynamic_cast<CPictureArray*>(item);
}
}  // namespace

CPictureArray* CPicScanners::RecordAt(long n)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mAllBoxes != nullptr ? mAllBoxes->GetData(n) : nullptr;
    if (rec == nullptr || rec->type != kZIMNamedData_Item)
        return nullptr;
    return AsRecord(static_cast<CZIMUniNamedArrayItem*>(rec->data));
}

void CPicScanners::SetOutputs(CPictureArray** record, CPictureArray* r, CB_LLArray** candidate, CB_LLArray* c)
{
    if (record != nullptr)
        *record = r;
    if (candidate != nullptr)
        *candidate = c;
}

// ---------------------------------------------------------------------------------------
// The search

namespace {
// Calls visit(entry, record) for each entry of the array in order, with the entry's record
// (null when it is none). Entries and records lie anywhere in memory, and each record is
// reached only through its entry: an entry is asked of the processor some entries ahead, its
// record a few entries later, and with parts the parts of the record that a search changes,
// so that they arrive while the entries before them are visited. The entries are gathered
// into room for about `expected` of them.
template <class Visit>
void VisitRecords(CZIMUniNamedArray* array, bool parts, size_t expected, Visit visit)
{
    std::vector<ZIM_UNIVERSAL_NAMED_DATA_REC*> entries;
    entries.reserve(expected);
    for (long i = 0;; ++i) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = array->GetData(i);
        if (rec == nullptr)
            break;
        entries.push_back(rec);
    }
    constexpr size_t kAhead = 8;
    const size_t count = entries.size();
    auto recordOf = [](ZIM_UNIVERSAL_NAMED_DATA_REC* rec) {
        return rec->type == kZIMNamedData_Item ? AsRecord(static_cast<CZIMUniNamedArrayItem*>(rec->data)) : nullptr;
    };
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count)
            __builtin_prefetch(entries[i + 2 * kAhead]);
        if (i + kAhead < count && entries[i + kAhead]->type == kZIMNamedData_Item)
            __builtin_prefetch(entries[i + kAhead]->data);
        if (parts && i + kAhead / 2 < count)
            if (CPictureArray* ahead = recordOf(entries[i + kAhead / 2]))
                ahead->PrefetchCandidateParts();
        visit(entries[i], recordOf(entries[i]));
    }
}
}  // namespace

ZIMErr CPicScanners::CleanupHDSearch()
{
    if (mAllBoxes == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    const long count = mAllBoxes->SetupNextName();
    // The candidates go back to the pool in bulk: they were cut together as they were found.
    const QMSmallReleaseSpan release;
    VisitRecords(mAllBoxes.get(), true, static_cast<size_t>(std::max(count, 0L)), [](ZIM_UNIVERSAL_NAMED_DATA_REC*, CPictureArray* record) {
        if (record == nullptr)
            return;
        record->mFiles.DeleteAllItems(kCandidateArray);
        record->mCurUsedPic = nullptr;
        record->ForgetUnread();
    });
    return 0;
}

ZIMErr CPicScanners::SetupNextHDFile()
{
    mSearchStep = kSearchIdle;
    mSearchError = 0;
    DropSwapStops();  // another pass: the relink walks the document again
    SetFolderScan(nullptr);
    if (mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // The last search's candidates and choices go first, whatever follows: a search that
    // ends at once (wildcard matching that shares no characters ends at its first file) must
    // leave none for a relink to use.
    ZIMErr err = CleanupHDSearch();
    if (err != 0)
        LogError("CleanupHDSearch", err);
    mSearchStep = kSearchNextFolder;
    mPrefSet->SetupNextPath();
    mFoundCount = 0;
    mUnusable = 0;
    mRecordCount = mAllBoxes != nullptr ? mAllBoxes->SetupNextName() : 0;
    mWildRecords.clear();
    mWildKeys.clear();
    CQuillmoorMain* product = QM_Product();
    mSearchProduct = product;
    mProbe.reset(new (std::nothrow) CPlaceableFileProbe());
    // A search that may end once every record has a candidate needs to know at once that a
    // candidate is a picture; any other lists it first.
    mDeferReads = mPrefSet->mSearchAll != 0 || mPrefSet->mUseLastModified != 0;
    if (mPrefSet->mWildcardSearchChk == 1 && product != nullptr) {
        mWildRecords.reserve(static_cast<size_t>(mRecordCount));
        mWildKeys.reserve(static_cast<size_t>(mRecordCount));
        for (long i = 0; i < mRecordCount; ++i) {
            CPictureArray* record = RecordAt(i);
            CWString key;
            if (record != nullptr)
                product->MakeValidFileKeyFromPathW(record->mPicPath, key);
            const unsigned short* units = key.Get();
            mWildRecords.push_back(record);
            mWildKeys.emplace_back(units != nullptr ? reinterpret_cast<const char16_t*>(units) : u"",
                                   static_cast<size_t>(key.Len()));
        }
    }
    BuildNameFilter();
    mPrefSet->LogSet(-1);
    LogTag("HD Search Start");
    return err;
}

namespace {
// The name set holds at least this many bits, and 16 a record beyond: with two bits a name,
// a name no record has then passes the set for about one entry in 200, however many records
// there are, so that few entries search the array for nothing.
constexpr size_t kMinNameBits = size_t{1} << 16;
constexpr size_t kNameBitsPerRecord = 16;

// Whether the bytes are the record name they would become as they are: ASCII without ':'
// (which a record name shows as '/') and no longer than a record name is kept whole.
bool IsPlainRecordName(const char* name, size_t length)
{
    if (length == 0 || length > static_cast<size_t>(kZIMNamedArrayMaxName))
        return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80 || c == ':')
            return false;
    }
    return true;
}

// IsPlainRecordName and the name's hash in one pass over the bytes, as the listings ask of
// every name: false when the name is no plain record name (*hash is then not set).
bool PlainNameHash(const char* name, size_t length, const QMNameFold& fold, uint64_t* hash)
{
    if (length == 0 || length > static_cast<size_t>(kZIMNamedArrayMaxName))
        return false;
    return QMPlainNameHash(name, length, fold, hash);
}

// Whether the key is a plain record name as IsPlainRecordName tells, eight bytes at a time:
// the test the listings ask of a key whose length no record name has.
bool IsPlainKey(const char* name, size_t length)
{
    using namespace qm_name_hash;
    if (length == 0 || length > static_cast<size_t>(kZIMNamedArrayMaxName))
        return false;
    constexpr uint64_t kColons = ':' * kOnes;
    for (size_t i = 0; i < length; i += 8) {
        // The zeros after a short word's end are no ':' (w ^ kColons leaves them 0x3A).
        const uint64_t w = LoadWord(name + i, length - i < 8 ? length - i : 8);
        if ((w & kHighs) != 0 || HasZeroByte(w ^ kColons))
            return false;
    }
    return true;
}

// Whether the first length bytes of a record name are those of a key, byte for byte when
// exact, else through the fold; eight bytes are compared at a time, and a word of bytes all
// below 0x80 is folded at once when the fold is plain ASCII.
bool SameName(const char* held, const char* name, size_t length, const QMNameFold& fold, bool exact)
{
    using namespace qm_name_hash;
    for (size_t i = 0; i < length; i += 8) {
        const size_t count = length - i < 8 ? length - i : 8;
        const uint64_t a = LoadWord(held + i, count);
        const uint64_t b = LoadWord(name + i, count);
        if (a == b)
            continue;
        if (exact)
            return false;
        if (fold.plainAscii && ((a | b) & kHighs) == 0) {
            if (LowerAsciiWord(a) != LowerAsciiWord(b))
                return false;
            continue;
        }
        for (size_t j = i; j < i + count; ++j)
            if (fold.byte[static_cast<unsigned char>(held[j])] != fold.byte[static_cast<unsigned char>(name[j])])
                return false;
    }
    return true;
}

bool IsAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0)
            return false;
    return true;
}
}  // namespace

void CPicScanners::BuildNameFilter()
{
    mNameFold.Load();
    // Room for the records the search counted, or the last set held.
    const size_t expected = static_cast<size_t>(std::max({mRecordCount, mNameBitsCount, 0L}));
    std::vector<uint64_t> hashes;
    std::vector<CPictureArray*> records;
    std::vector<size_t> offsets;
    hashes.reserve(expected);
    records.reserve(expected);
    offsets.reserve(expected);
    mNamePool.clear();
    mNamePool.reserve(expected * 16);
    std::fill(std::begin(mNameLengths), std::end(mNameLengths), 0);
    if (mAllBoxes != nullptr) {
        VisitRecords(mAllBoxes.get(), false, expected, [&](ZIM_UNIVERSAL_NAMED_DATA_REC* rec, CPictureArray* record) {
            const size_t length = strlen(rec->name);
            hashes.push_back(QMFoldedNameHash(rec->name, length, mNameFold));
            records.push_back(record);
            offsets.push_back(mNamePool.size());
            mNamePool.append(rec->name, length + 1);
            if (length < 64 * std::size(mNameLengths))
                mNameLengths[length / 64] |= uint64_t{1} << (length % 64);
        });
    }
    size_t bits = kMinNameBits;
    while (bits < hashes.size() * kNameBitsPerRecord)
        bits *= 2;
    mNameBits.assign(bits / 64, 0);
    mNameBitsMask = bits - 1;
    for (uint64_t hash : hashes)
        for (uint64_t bit : {hash & mNameBitsMask, (hash >> 32) & mNameBitsMask})
            mNameBits[bit / 64] |= uint64_t{1} << (bit % 64);
    mNameBitsCount = static_cast<long>(hashes.size());
    mNameTableArray = mAllBoxes.get();
    // At most half the slots taken, so that a probe for an absent name ends soon.
    size_t slots = 16;
    while (slots < hashes.size() * 2)
        slots *= 2;
    mNameSlots.assign(slots, NameSlot{});
    mNameSlotsMask = slots - 1;
    for (size_t i = 0; i < hashes.size(); ++i) {
        size_t at = hashes[i] & mNameSlotsMask;
        while (mNameSlots[at].key != 0)
            at = (at + 1) & mNameSlotsMask;
        mNameSlots[at] = NameSlot{(hashes[i] & ~uint64_t{0xFFFFFFFF}) | static_cast<uint64_t>(offsets[i] + 1), records[i]};
    }
}

CPicScanners::NameLookup CPicScanners::LookUpPlainName(const char* name, size_t length, CPictureArray** record)
{
    *record = nullptr;
    if (mAllBoxes == nullptr)
        return kNameAbsent;
    const uint64_t hash = QMFoldedNameHash(name, length, mNameFold);
    if (!mNameSlots.empty() && mNameTableArray == mAllBoxes.get() && NameBitsHave(hash)) {
        const uint64_t upper = hash & ~uint64_t{0xFFFFFFFF};
        const bool exact = mAllBoxes->IsCaseSensitive() != 0;
        for (size_t at = hash & mNameSlotsMask; mNameSlots[at].key != 0; at = (at + 1) & mNameSlotsMask) {
            const NameSlot& slot = mNameSlots[at];
            if ((slot.key & ~uint64_t{0xFFFFFFFF}) != upper)
                continue;
            // The record's parts are asked for while its name is compared; the candidate's
            // path is made next.
            if (slot.record != nullptr)
                slot.record->PrefetchCandidateParts();
            const char* held = mNamePool.data() + (slot.key & 0xFFFFFFFF) - 1;
            if (held[length] == 0 && SameName(held, name, length, mNameFold, exact)) {
                *record = slot.record;
                return kNameFound;
            }
            // Another name under the same hash (with case counting, the same name spelt
            // otherwise): the probe goes on.
        }
    }
    // Not in the table as it stands; a table made before the last records came is made anew.
    if (NameSetStale()) {
        BuildNameFilter();
        return LookUpPlainName(name, length, record);
    }
    return kNameAbsent;
}

bool CPicScanners::NameSetStale()
{
    // Records leave the array only all at once, with the array (a new scan makes a new one);
    // records added since the set was made show in the count.
    return mNameBits.empty() || mNameTableArray != mAllBoxes.get() || mAllBoxes->GetData(mNameBitsCount) != nullptr ||
           (mNameBitsCount > 0 && mAllBoxes->GetData(mNameBitsCount - 1) == nullptr);
}

bool CPicScanners::MayBeRecordName(const char* name, size_t length)
{
    if (mAllBoxes == nullptr)
        return false;
    if (NameSetStale())
        BuildNameFilter();
    return NameSetHas(name, length);
}

bool CPicScanners::NameSetHas(const char* name, size_t length) const
{
    return mNameBits.empty() || NameBitsHave(QMFoldedNameHash(name, length, mNameFold));
}

bool CPicScanners::NameBitsHave(uint64_t hash) const
{
    for (uint64_t bit : {hash & mNameBitsMask, (hash >> 32) & mNameBitsMask})
        if ((mNameBits[bit / 64] & (uint64_t{1} << (bit % 64))) == 0)
            return false;
    return true;
}

bool CPicScanners::ListingMayWant(void* context, const char* name, size_t length)
{
    auto* scanner = static_cast<CPicScanners*>(context);
    // The set was brought up to date with the records when the folder's walk began.
    if (scanner->mSearchProduct == nullptr || scanner->mNameBits.empty())
        return true;
    const size_t key = scanner->mSearchProduct->FileKeyLengthOfNameUTF8(name, length);
    // A plain key is its record name byte for byte: of a length that no record name has, it
    // is no record's, and only its bytes are looked at to tell that it is plain.
    if (!scanner->NameLengthHas(key))
        return !IsPlainKey(name, key);
    return scanner->ListingMayWantByHash(name, key);
}

// Kept out of ListingMayWant, which most names leave at their length.
__attribute__((noinline)) bool CPicScanners::ListingMayWantByHash(const char* name, size_t key) const
{
    uint64_t hash = 0;
    if (!PlainNameHash(name, key, mNameFold, &hash))
        return true;
    if (!NameBitsHave(hash))
        return false;
    // The file is looked up when the walk hands it out, a few files later: the table's slot
    // for it is asked for now.
    if (!mNameSlots.empty())
        __builtin_prefetch(&mNameSlots[hash & mNameSlotsMask]);
    return true;
}

ZIMBool CPicScanners::EndSearch(ZIMErr err)
{
    mSearchError = ZIM_Fail(err);
    mSearchStep = kSearchIdle;
    SetFolderScan(nullptr);
    mProbe.reset();
    return 0;
}

void CPicScanners::SetFolderScan(IOS_FileSystem* scan)
{
    GetEntryPath();   // made while the walk that knows the entry is there
    mEntryCandidate = nullptr;
    mFolderScan.reset(scan);
    mWalker = dynamic_cast<IMAC_FileSystem*>(scan);
    mListingFiltered = false;
    mEntryNameSet = false;
    mEntryIsFile = false;
    mEntryPathUTF8 = false;
    mEntryNameAt = std::string::npos;
    mEntryNameAscii = -1;
}

ZIMBool CPicScanners::NextHDFile(CPictureArray** record, CB_LLArray** candidate)
{
    if (mFolderTemplate == nullptr)
        mFolderTemplate = InXP_Make<IOS_FileSystem>(kZIMObjFileSystem);
    if (mFolderTemplate == nullptr || mPrefSet == nullptr)
        return 0;
    SetOutputs(record, nullptr, candidate, nullptr);
    for (;;) {
        switch (mSearchStep) {
        case kSearchReadEntry: {
            ZIMErr err = GetNextFileInFolder(record, candidate);
            if (err == kZIMErr_NoMoreItems) {
                mSearchStep = kSearchNextFolder;
                continue;
            }
            if (err != 0)
                return EndSearch(err);
            return 1;
        }
        case kSearchNextFolder: {
            CWString folder;
            long valid = 0;
            if (mPrefSet->NextPath(folder, valid) == 0) {
                LogTag("HD Search End");
                mSearchStep = kSearchIdle;
                SetFolderScan(nullptr);
                mProbe.reset();
                return 0;
            }
            CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "Folder.Get()",
                                 folder.Get());
            CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "IsPathValid", valid);
            if (valid == 0)
                continue;
            SetFolderScan(mFolderTemplate->Clone());
            if (mFolderScan == nullptr)
                return EndSearch(kZIMErr_NewFailed);
            short err = mFolderScan->Initialize(folder.GetIOS_WString(), nullptr, nullptr);
            // The search asks of an entry only its name, path and kind: no status per entry.
            if (mWalker != nullptr) {
                mWalker->SetWalkKindsOnly(true);
                // A file is tested by its name alone unless the wildcard rule tests it or the
                // log lists every name the search visits.
                const bool byKey = mPrefSet->mWildcardSearchChk != 1 && CLogging::LogActive() == 0;
                mWalker->SetWalkNameFilter(byKey ? &mListingFilter : nullptr);
                mListingFiltered = byKey;
                MayBeRecordName("", 0);  // the name set as the records stand
            }
            if (err == 0)
                err = mFolderScan->SetupIterator(kSearchWalkMode);
            if (err != 0) {
                // A search folder that cannot be walked is a failure the user must see, not
                // an empty folder.
                LogError("SetupIterator", err);
                return EndSearch(err);
            }
            mSearchStep = kSearchReadEntry;
            continue;
        }
        case kSearchWildRecords: {
            ZIMErr err = CheckNextFileWild(record, candidate);
            if (err == kZIMErr_NoMoreItems) {
                mSearchStep = kSearchReadEntry;
                continue;
            }
            if (err != 0)
                return EndSearch(err);
            return 1;
        }
        case kSearchAllFound:
            LogTag("HD Search End");
            mSearchStep = kSearchIdle;
            SetFolderScan(nullptr);
            mProbe.reset();
            return 0;
        default:
            // No search was started (or the last one is over): nothing to do, and a caller
            // that steps until 0 must not spin here.
            return 0;
        }
    }
}

ZIMErr CPicScanners::GetNextFileInFolder(CPictureArray** record, CB_LLArray** candidate)
{
    if (mFolderScan == nullptr || mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // The names go to the log only while it is open: no entry converts its name for nothing.
    // The step asks once, and what it adds to the log for the file it finds asks no more.
    const bool logging = CLogging::LogActive() != 0;
    struct StepLog {
        short& flag;
        ~StepLog() { flag = -1; }
    } stepLog{mStepLogging};
    mStepLogging = logging ? 1 : 0;
    // Files the listings' name filter dropped were looked at by name all the same: a step
    // that passed a folder whose listing dropped some ends there, so that a step still does
    // the work of at most one folder's listing and one file.
    const long filteredAtStart = mWalker != nullptr ? mWalker->WalkFilteredOut() : 0;
    for (;;) {
        long info = 0;
        if (mFolderScan->NextIterator(info) != 1) {
            if (mWalker != nullptr)
                mUnusable += mWalker->WalkPassedOver();
            return kZIMErr_NoMoreItems;
        }
        TakeEntry();
        // A file whose path is not valid UTF-8 (a folder's name on the way, or its own) is
        // listed as the user sees its name, but no path names it for a relink: it is counted
        // so that the user learns of it. What the path is is told once for the entry.
        mEntryIsFile = (info & kOSInfoFolder) == 0;
        mEntryPathUTF8 = mEntryIsFile && mWalker != nullptr && mWalker->WalkEntryPathIsUTF8();
        if (mEntryIsFile && mWalker != nullptr && !mEntryPathUTF8)
            ++mUnusable;
        if (mEntryIsFile)
            break;
        // The walk itself descends into it.
        if (logging) {
            NeedEntryName();
            CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                                    "Subfolder:", mEntryName.GetUTF8());
        }
        if (mWalker != nullptr && mWalker->WalkFilteredOut() != filteredAtStart)
            return 0;
    }
    if (logging) {
        NeedEntryName();
        QMVLogFileName(mEntryName);
    }
    if (mPrefSet->mWildcardSearchChk == 1) {
        if (mPrefSet->mWildcardMatchCnt <= 0)
            return ZIM_Fail(kZIMErr_NotSupported);
        NeedEntryName();
        mCursor = -1;
        ZIMErr err = CheckNextFileWild(record, candidate);
        if (err == kZIMErr_NoMoreItems)
            return 0;
        // The other records follow one per call, unless the search just ended.
        if (err == 0 && mSearchStep != kSearchAllFound)
            mSearchStep = kSearchWildRecords;
        return err;
    }
    return CheckNextFile(record, candidate);
}

void CPicScanners::TakeEntry()
{
    mEntryNameSet = false;
    mEntryCandidate = nullptr;
    mEntryIsFile = false;
    mEntryPathUTF8 = false;
    mEntryNameAt = std::string::npos;
    mEntryNameAscii = -1;
    if (mWalker != nullptr) {
        mEntryPathDue = true;
        return;
    }
    mFolderScan->GetPath(mEntryPath.GetIOS_WString(), kOSPathStyleColon);
    ++mEntryPathMade;
    mEntryFolder.clear();
    NeedEntryName();
}

CWString& CPicScanners::GetEntryPath()
{
    if (mEntryPathDue && mWalker != nullptr) {
        // The folder GetPath answers for the entry, converted as GetPath converts it; the
        // entries of one folder share it, so it is converted again only when it changes.
        const std::string& posix = mWalker->WalkEntryPath();
        // A file's folder ends at the '/' before its name (the root's files: at the root).
        const size_t folder = mEntryIsFile ? std::max<size_t>(EntryNameStart(), 2) - 1 : mWalker->WalkEntryFolderLength();
        if (mEntryFolder.size() != folder || memcmp(posix.data(), mEntryFolder.data(), folder) != 0) {
            mEntryFolder.assign(posix, 0, folder);
            IMAC_SetPathInStyle(mEntryPath.GetIOS_WString(), mEntryFolder, kOSPathStyleColon);
            ++mEntryPathMade;
        }
    }
    mEntryPathDue = false;
    return mEntryPath;
}

const std::u16string& CPicScanners::EntryPathPrefix()
{
    CWString& folder = GetEntryPath();
    if (mEntryPrefixMade != mEntryPathMade) {
        const unsigned short* text = folder.Get();
        mEntryPrefix.assign(text != nullptr ? reinterpret_cast<const char16_t*>(text) : u"",
                            static_cast<size_t>(folder.Len()));
        if (mEntryPrefix.empty() || mEntryPrefix.back() != u':')
            mEntryPrefix.push_back(u':');
        mEntryPrefixMade = mEntryPathMade;
    }
    return mEntryPrefix;
}

size_t CPicScanners::EntryNameStart()
{
    if (mEntryNameAt == std::string::npos) {
        // The name follows the path's last '/', looked for from the end.
        const std::string& posix = mWalker->WalkEntryPath();
        const void* slash = memrchr(posix.data(), '/', posix.size());
        mEntryNameAt = slash != nullptr ? static_cast<size_t>(static_cast<const char*>(slash) - posix.data()) + 1 : 0;
    }
    return mEntryNameAt;
}

void CPicScanners::AppendEntryName(std::u16string& units)
{
    if (!mEntryNameSet && mWalker != nullptr) {
        // The name as the user sees it is the listed one with its ':' shown as '/': for a
        // name all in ASCII, its bytes as they are.
        const std::string& posix = mWalker->WalkEntryPath();
        const size_t start = EntryNameStart();
        const size_t length = posix.size() - start;
        const char* name = posix.data() + start;
        if (length > 0 && (mEntryNameAscii >= 0 ? mEntryNameAscii != 0 : IsAscii(name, length))) {
            const size_t at = units.size();
            units.resize(at + length);
            char16_t* out = units.data() + at;
            for (size_t i = 0; i < length; ++i)
                out[i] = name[i] == ':' ? u'/' : static_cast<char16_t>(name[i]);
            return;
        }
    }
    NeedEntryName();
    const unsigned short* name = mEntryName.Get();
    if (name != nullptr)
        units.append(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(mEntryName.Len()));
}

void CPicScanners::NeedEntryName()
{
    if (mEntryNameSet || mFolderScan == nullptr)
        return;
    mFolderScan->GetFileName(mEntryName.GetIOS_WString());
    mEntryNameSet = true;
}

ZIMErr CPicScanners::AddCandidate(CPictureArray* record, CPictureArray** recordOut, CB_LLArray** candidateOut)
{
    // Made in storage kept from candidate to candidate: the folder's part once per folder.
    std::u16string& units = mCandidateUnits;
    units.assign(EntryPathPrefix());
    AppendEntryName(units);
    // The record takes the units as they are made (zero-ended); the path becomes a string
    // object only where one is asked for: the host's read, the log, a date read by path.
    unsigned short* pathUnits = reinterpret_cast<unsigned short*>(units.data());
    CWString& path = mCandidatePath;
    bool pathSet = false;
    auto pathText = [&]() -> CWString& {
        if (!pathSet)
            path.Set(pathUnits, static_cast<long>(units.size()));
        pathSet = true;
        return path;
    };
    // Most records meet their first candidate here: an empty list holds no path.
    const bool first = record->GetFile(0) == nullptr;
    if (!first && record->ExistPathInArray(pathUnits))
        return 0;
    // A file that only bears a wanted picture's name is no candidate: newer than the real
    // picture it would win the choice by date, and it must not end the search either. The
    // host's read of the file gives its date as well. When the read may wait, the file's
    // status (one call relative to its folder, as a plain listing would make) gives the date
    // and tells a regular file, and the read comes when the candidate is shown or chosen.
    CWString& modified = mCandidateDate;
    modified.SetNil();
    bool unread = false;
    bool bySeconds = false;  // the date is kept as its seconds, its text made when shown
    unsigned long seconds = 0;
    ZIMBool placeable = 0;
    // The walk's path of the entry, when it names the file (told when the entry was taken).
    const bool walkPath = mWalker != nullptr && mEntryIsFile && mEntryPathUTF8;
    if (mDeferReads && mProbe != nullptr && walkPath) {
        UTCDateTime date;
        placeable = mWalker->WalkEntryFileDate(date) == 0 ? 1 : 0;
        // The text shows whole seconds only, so they alone are kept; but a date object set
        // to the very start of 2001 holds no date at all, which its fraction would avoid.
        constexpr UInt32 kSecondsTo2001 = 3061152000U;
        if (placeable && date.highSeconds == 0 && (date.lowSeconds != kSecondsTo2001 || date.fraction == 0)) {
            seconds = date.lowSeconds;
            bySeconds = true;
        } else if (placeable) {
            mProbe->DateText(date, modified);
        }
        unread = placeable != 0;
    } else if (mProbe != nullptr) {
        // The walk stands at the file: the host opens it relative to its folder.
        const int folder = walkPath ? mWalker->WalkEntryFolderDescriptor() : -1;
        placeable = mProbe->Test(pathText().Get(), &modified, folder);
    } else {
        placeable = record->PicIsPlaceableFile(pathText().Get());
    }
    if (!placeable) {
        if (LogOpen())
            CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                                    "Not a picture: ", pathText().GetUTF8());
        return 0;
    }
    if (LogOpen()) {
        CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                                "Found HD Pic: ", pathText().GetUTF8());
        CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                                "For: ", record->mPicPath.GetUTF8());
    }
    // Without the date from the host's read, it is read here. The walk designates the file
    // itself: its date is read there rather than through a new object on the colon path,
    // which would resolve every folder of the path again. The two name the same item
    // whenever the path's text converts without loss.
    if (!bySeconds && modified.Len() == 0) {
        if (walkPath)
            ZIM_GetModifyDateOfW(mFolderScan.get(), modified);
        else
            ZIM_GetModifyDateW(pathText(), modified);
    }
    // The path was looked for among the record's candidates above.
    CB_LLArray* added =
        bySeconds ? record->AppendFileAt(pathUnits, seconds) : record->AppendFile(pathUnits, modified.Get());
    if (added == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (unread)
        record->MarkUnread(added);
    mEntryCandidate = added;
    SetOutputs(recordOut, record, candidateOut, added);
    if (first) {
        ++mFoundCount;
        // With "use last modified" the newest file can only be chosen once every candidate is
        // known, so only then may the search stop early.
        if (mPrefSet->mSearchAll == 0 && mPrefSet->mUseLastModified == 0 && mFoundCount >= mRecordCount)
            mSearchStep = kSearchAllFound;
    }
    return 0;
}

bool CPicScanners::LogOpen() const
{
    return mStepLogging >= 0 ? mStepLogging != 0 : CLogging::LogActive() != 0;
}

void CPicScanners::PrefetchNextFilesRecord()
{
    // Only a listing the name filter kept to wanted names hands out mostly candidates; the
    // table is the records' as they stand when it was made from this array.
    if (!mListingFiltered || mWalker == nullptr || mSearchProduct == nullptr || mNameSlots.empty() ||
        mNameTableArray != mAllBoxes.get())
        return;
    const char* name = mWalker->WalkFileNameAhead(1);
    if (name == nullptr)
        return;
    const size_t key = mSearchProduct->FileKeyLengthOfNameUTF8(name, strlen(name));
    uint64_t hash = 0;
    if (!NameLengthHas(key) || !PlainNameHash(name, key, mNameFold, &hash))
        return;
    // The first record under the hash's upper half: only a hint, which the lookup of the
    // file itself makes exact.
    const uint64_t upper = hash & ~uint64_t{0xFFFFFFFF};
    for (size_t at = hash & mNameSlotsMask; mNameSlots[at].key != 0; at = (at + 1) & mNameSlotsMask) {
        if ((mNameSlots[at].key & ~uint64_t{0xFFFFFFFF}) != upper)
            continue;
        if (mNameSlots[at].record != nullptr)
            mNameSlots[at].record->PrefetchCandidateParts();
        return;
    }
}

ZIMErr CPicScanners::CheckNextFile(CPictureArray** record, CB_LLArray** candidate)
{
    CQuillmoorMain* product = mSearchProduct;
    if (mFolderScan == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr || product == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    PrefetchNextFilesRecord();
    // The file's key is made as a box's is from the name in its path: from the name the walk
    // listed when it hands that out (the same text, in UTF-8), else from the wide name.
    CPictureArray* found = nullptr;
    if (!mEntryNameSet && mWalker != nullptr) {
        // A key that is its record name as it stands is looked up where the walk listed it,
        // before anything is copied: nearly every entry of a search is no candidate. A name
        // all in ASCII is the name its key is made from in UTF-8 below, byte for byte.
        const std::string& posix = mWalker->WalkEntryPath();
        const size_t start = EntryNameStart();
        const char* name = posix.data() + start;
        const size_t length = posix.size() - start;
        const size_t key = product->FileKeyLengthOfNameUTF8(name, length);
        if (IsPlainRecordName(name, key)) {
            if (LookUpPlainName(name, key, &found) == kNameAbsent || found == nullptr)
                return 0;
            if (IsAscii(name + key, length - key)) {
                mEntryNameAscii = 1;  // the key is plain, the rest ASCII
                return AddCandidate(found, record, candidate);
            }
            found = nullptr;
        }
    }
    if (!mEntryNameSet && mWalker != nullptr && mWalker->WalkEntryNameUTF8(mEntryKeyUTF8)) {
        product->MakeValidFileKeyFromNameUTF8(mEntryKeyUTF8);
        QM_RecordNameOfUTF8(mEntryKeyUTF8, mAllBoxes->IsCaseSensitive());
        CZIMUniNamedArrayItem* item = MayBeRecordName(mEntryKeyUTF8.data(), mEntryKeyUTF8.size())
                                          ? mAllBoxes->GetAsZIMUniNamedArrayItem(mEntryKeyUTF8.data())
                                          : nullptr;
        found = AsRecord(item);
    } else {
        NeedEntryName();
        product->MakeValidFileKeyFromNameW(mEntryName, mEntryKey);
        found = FindRecord(mEntryKey);
    }
    if (found == nullptr)
        return 0;
    return AddCandidate(found, record, candidate);
}

ZIMErr CPicScanners::CheckNextFileWild(CPictureArray** record, CB_LLArray** candidate)
{
    if (mFolderScan == nullptr || mAllBoxes == nullptr || mPrefSet == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    const long n = mPrefSet->mWildcardMatchCnt;
    const long nameLen = mEntryName.Len();
    if (n > nameLen || mCursor + 1 >= mRecordCount)
        return kZIMErr_NoMoreItems;
    ++mCursor;
    const bool known = static_cast<size_t>(mCursor) < mWildRecords.size();
    CPictureArray* target = known ? mWildRecords[static_cast<size_t>(mCursor)] : RecordAt(mCursor);
    if (target == nullptr)
        return 0;
    std::u16string computed;
    const std::u16string* key = nullptr;
    if (known) {
        key = &mWildKeys[static_cast<size_t>(mCursor)];
    } else {
        CQuillmoorMain* product = QM_Product();
        CWString wide;
        if (product != nullptr)
            product->MakeValidFileKeyFromPathW(target->mPicPath, wide);
        if (wide.Get() != nullptr)
            computed.assign(reinterpret_cast<const char16_t*>(wide.Get()), static_cast<size_t>(wide.Len()));
        key = &computed;
    }
    if (n <= 0 || static_cast<size_t>(n) > key->size())
        return 0;
    const unsigned short* name = mEntryName.Get();
    for (long i = 0; i < n; ++i) {
        if (name[i] != static_cast<unsigned short>((*key)[static_cast<size_t>(i)]))
            return 0;
    }
    IUNI_WString rest;
    rest.Set(const_cast<unsigned short*>(name) + n, nameLen - n);
    if (!BeginsWithWild(rest, mPrefSet->mWildcardEdit.Get()))
        return 0;
    return AddCandidate(target, record, candidate);
}

ZIMBool CPicScanners::ConfirmCandidate(CPictureArray* record, CB_LLArray* candidate)
{
    if (record == nullptr || candidate == nullptr || !record->TakeUnread(candidate))
        return 1;
    // The candidate's path is read where it lies: a choice pass asks this of every box.
    CWString* path = candidate->GetAsCWString(kFilePath);
    // Outside a search a probe is made for the read; a choice pass keeps it to its end.
    std::unique_ptr<CPlaceableFileProbe> local;
    CPlaceableFileProbe* probe = mProbe.get();
    if (probe == nullptr) {
        local.reset(new (std::nothrow) CPlaceableFileProbe());
        probe = local.get();
        if (mChoosing)
            mProbe = std::move(local);
    }
    const int folder = FolderOfCandidate(candidate);
    ZIMBool placeable = 0;
    if (probe != nullptr)
        placeable = path != nullptr ? probe->Test(*path, nullptr, folder) : probe->Test(nullptr, nullptr, folder);
    else
        placeable = record->PicIsPlaceableFile(path != nullptr ? path->Get() : nullptr);
    if (placeable)
        return 1;
    CWString dropped;
    candidate->GetAsCWString(kFilePath, dropped);
    DropUnplaceable(record, candidate, dropped);
    return 0;
}

ZIMBool CPicScanners::ConfirmAndLoadCandidate(CPictureArray* record, CB_LLArray* candidate, ZIMErr* loaded)
{
    if (record == nullptr || candidate == nullptr)
        return ConfirmCandidate(record, candidate);
    QMFoundFileQuestion question;
    question.folder = FolderOfCandidate(candidate);
    // The search's probe holds the host's helpers from file to file.
    question.helpers = mProbe != nullptr ? mProbe->Helpers() : nullptr;
    question.probe = mProbe.get();
    // A candidate the host has not read yet is tested by the question that reads its
    // information.
    question.askPlaceable = record->TakeUnread(candidate);
    const ZIMErr err = record->LoadHDPictureInformation(candidate, question);
    if (question.askPlaceable && !question.placeable) {
        CWString path;
        candidate->GetAsCWString(kFilePath, path);
        DropUnplaceable(record, candidate, path);
        return 0;
    }
    if (loaded != nullptr)
        *loaded = err;
    return 1;
}

int CPicScanners::FolderOfCandidate(const CB_LLArray* candidate) const
{
    if (candidate == nullptr || candidate != mEntryCandidate || mWalker == nullptr || !mWalker->WalkEntryPathIsUTF8())
        return -1;
    return mWalker->WalkEntryFolderDescriptor();
}

void CPicScanners::DropUnplaceable(CPictureArray* record, CB_LLArray* candidate, CWString& path)
{
    if (CLogging::LogActive())
        CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                                "Not a picture: ", path.GetUTF8());
    if (record->mCurUsedPic == candidate)
        record->mCurUsedPic = nullptr;
    if (mEntryCandidate == candidate)
        mEntryCandidate = nullptr;
    record->DelFileFromArray(candidate);
    if (record->CountFiles() == 0 && mFoundCount > 0)
        --mFoundCount;
}

// ---------------------------------------------------------------------------------------
// The candidate walk

ZIMErr CPicScanners::SetupNextHDPicPreview()
{
    if (mAllBoxes == nullptr || mAllBoxes->SetupNextName() == 0)
        return ZIM_Fail(kZIMErr_Missing);
    mCursor = -1;
    mCurrentRecord = nullptr;
    mCurrentList = nullptr;
    return SetupNextHDPictureArray() != 0 ? 0 : ZIM_Fail(kZIMErr_Missing);
}

ZIMBool CPicScanners::SetupNextHDPictureArray()
{
    mCurrentRecord = nullptr;
    mCurrentList = nullptr;
    mCandidateIndex = 0;
    if (mAllBoxes == nullptr)
        return 0;
    const long count = mAllBoxes->SetupNextName();
    while (mCursor + 1 < count) {
        ++mCursor;
        CPictureArray* record = RecordAt(mCursor);
        if (record != nullptr) {
            mCurrentRecord = record;
            mCurrentList = &record->mFiles;
            return 1;
        }
    }
    return 0;
}

ZIMBool CPicScanners::NextHDPicPreview(CPictureArray** record, CB_LLArray** candidate)
{
    SetOutputs(record, nullptr, candidate, nullptr);
    while (mCurrentRecord != nullptr) {
        // By position, not by the list's own cursor, which the record's operations move.
        CB_LLArray* next = mCurrentRecord->GetFile(mCandidateIndex);
        if (next != nullptr) {
            ++mCandidateIndex;
            SetOutputs(record, mCurrentRecord, candidate, next);
            return 1;
        }
        SetupNextHDPictureArray();
    }
    return 0;
}

long CPicScanners::CntHDFoundPic()
{
    const long count = mAllBoxes != nullptr ? mAllBoxes->SetupNextName() : 0;
    long found = 0;
    for (long i = 0; i < count; ++i) {
        if (CPictureArray* record = RecordAt(i))
            found += record->CountFiles();
    }
    return found;
}

// ---------------------------------------------------------------------------------------
// The automatic choice

long CPicScanners::SetupNextPictureAssignment()
{
    mCursor = -1;
    mChoosing = true;
    return mAllBoxes != nullptr ? mAllBoxes->SetupNextName() : 0;
}

void CPicScanners::PrefetchChoiceAhead(long cursor, long count)
{
    // A choice reads a record through its entry, then its first candidate, the candidate's
    // items and its path's text: a chain of pointers into memory long gone cold, each known
    // only once the one before it has arrived. The record d places ahead has its chain
    // followed kDepth - d links, through the links asked for on the calls before (each call
    // waits for the host's read of a file, time enough for them to arrive), and the next
    // link asked for; so every part of a record is at hand by its turn.
    constexpr long kDepth = 7;
    const long last = std::min(kDepth, count - 1 - cursor);
    for (long d = 1; d <= last; ++d) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mAllBoxes->GetData(cursor + d);
        if (rec == nullptr)
            return;
        if (d == kDepth) {
            __builtin_prefetch(rec);
            break;
        }
        if (rec->type != kZIMNamedData_Item || rec->data == nullptr)
            continue;
        auto* item = static_cast<CZIMUniNamedArrayItem*>(rec->data);
        if (d == kDepth - 1) {
            __builtin_prefetch(item);
            continue;
        }
        // Only what is certainly a record and its first item when that is a candidate are
        // followed: the rest is no matter for what is only asked ahead.
        if (typeid(*item) != typeid(CPictureArray))
            continue;
        CPictureArray* record = static_cast<CPictureArray*>(item);
        if (d == kDepth - 2) {
            record->PrefetchCandidateParts();
            continue;
        }
        auto* first = static_cast<CX_LLTypeBase*>(record->GetCandidates()->GetFirst());
        if (first == nullptr)
            continue;
        if (d == kDepth - 3) {
            QMPrefetchBytes(first, sizeof(CX_LLArray));
            continue;
        }
        if (first->KeyID() != kCandidateArray || first->GetType() != CX_SArray::kTag)
            continue;
        CB_LLArray* candidate = static_cast<CX_LLArray*>(first)->GetPayload()->Get();
        if (candidate == nullptr)
            continue;
        if (d == kDepth - 4) {
            __builtin_prefetch(candidate);
            continue;
        }
        auto* path = static_cast<CX_LLTypeBase*>(candidate->GetFirst());
        if (d == kDepth - 5) {
            // The path's item and the date's, read by the choice.
            QMPrefetchBytes(path, sizeof(CX_LLCWString));
            QMPrefetchBytes(candidate->GetLast(), sizeof(CX_LLUint32));
            continue;
        }
        // The path's text, which the choice copies for the host's read, with the block's
        // head before it (a short text lies right behind it, in one allocation).
        if (path == nullptr || path->KeyID() != kFilePath || path->GetType() != CX_SCWString::kTag)
            continue;
        const unsigned short* text = static_cast<CX_LLCWString*>(path)->GetPayload()->Get()->Get();
        QMPrefetchBytes(reinterpret_cast<const char*>(text) - 32, 160);
    }
}

ZIMBool CPicScanners::NextPictureAssignment(CPictureArray** record)
{
    if (record != nullptr)
        *record = nullptr;
    const long count = mAllBoxes != nullptr ? mAllBoxes->SetupNextName() : 0;
    while (mCursor + 1 < count) {
        ++mCursor;
        PrefetchChoiceAhead(mCursor, count);
        CPictureArray* next = RecordAt(mCursor);
        if (next == nullptr)
            continue;
        next->AutoAssign(mPrefSet);
        // A choice the host has not read yet is read now; one that is no picture leaves the
        // list, and the rule chooses again among the others, so that the first candidate in
        // the rule's order that reads as a picture is the choice.
        while (next->mCurUsedPic != nullptr && ConfirmCandidate(next, next->mCurUsedPic) == 0)
            next->AutoAssign(mPrefSet);
        if (record != nullptr)
            *record = next;
        return 1;
    }
    // The pass is over: a probe made for it goes, unless a search is under way.
    mChoosing = false;
    if (mSearchStep == kSearchIdle)
        mProbe.reset();
    return 0;
}
