// AEDataModel.cpp — descriptors and descriptor lists: each list item keeps its type and a
// copy of its bytes.
#include "AE/AEDataModel.h"
#include "AE/AppleEvents.h"

#include <cstring>
#include <string>
#include <vector>

#include "AE/testing_ae.h"

// The storage behind a descriptor's dataHandle. AECreateDesc stores a single item holding the
// value; lists and records hold any number, and the descriptorType beside the handle tells which
// reading applies. The functions here that fill a descriptor allocate a QMAEData of its own for
// it, and AEDisposeDesc frees it.
struct QMAEData {
    struct Item {
        DescType type;
        std::string bytes;
        AEKeyword key = 0;  // records only
    };
    std::vector<Item> items;
};

namespace {

// Raised wherever a descriptor receives a new QMAEData and lowered where one is deleted. A new
// path that does either has to keep this in step.
long gLiveDescs = 0;

// Accepts records as well as lists, so counting items and reading them by index work on both. Null
// for any other type, which the callers turn into errAEWrongDataType.
QMAEData* ListOf(const AEDescList* list)
{
    return list != nullptr && (list->descriptorType == typeAEList || list->descriptorType == typeAERecord)
               ? list->dataHandle
               : nullptr;
}

// Stricter than ListOf: a plain list is no record. The Apple event functions come through here
// too, so an event has to carry typeAERecord.
QMAEData* RecordOf(const AEDescList* record)
{
    return record != nullptr && record->descriptorType == typeAERecord ? record->dataHandle : nullptr;
}

// Copies an item's bytes out as the list and record readers do.
OSErr CopyItem(const QMAEData::Item& item, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
               Size* actualSize)
{
    // No conversion between types is tried: the caller names the stored type exactly or passes the
    // wild card.
    if (desiredType != typeWildCard && desiredType != item.type)
        return errAECoercionFail;
    // A null buffer with a maximum of 0 is allowed, which lets a caller ask for the type and size
    // alone.
    if (maximumSize < 0 || (dataPtr == nullptr && maximumSize > 0))
        return paramErr;
    if (typeCode != nullptr)
        *typeCode = item.type;
    // Reports the full length, not the number of bytes copied: for a 10-byte item and a maximum of
    // 4, four bytes are copied, 10 is reported and the result is still noErr. Callers detect a cut
    // value by comparing the two.
    if (actualSize != nullptr)
        *actualSize = static_cast<Size>(item.bytes.size());
    size_t n = item.bytes.size() < static_cast<size_t>(maximumSize) ? item.bytes.size() : static_cast<size_t>(maximumSize);
    if (n > 0)
        memcpy(dataPtr, item.bytes.data(), n);
    return noErr;
}

// Needs non-null data. The pointer refers into the items vector, so it must not be kept across a
// change to that list.
const QMAEData::Item* KeyedItem(const QMAEData* data, AEKeyword key)
{
    for (const QMAEData::Item& item : data->items)
        if (item.key == key)
            return &item;
    return nullptr;
}

}  // namespace

void AEInitializeDesc(AEDesc* desc)
{
    if (desc != nullptr) {
        desc->descriptorType = typeNull;
        desc->dataHandle = nullptr;
    }
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result)
{
    if (result == nullptr)
        return paramErr;
    // Resetting before the other checks means a refused call leaves an empty descriptor, which can
    // be passed to AEDisposeDesc. Whatever result held before is overwritten, not freed.
    AEInitializeDesc(result);
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0) || typeCode == typeAEList)
        return paramErr;
    auto* data = new QMAEData;
    // The bytes are copied with an explicit length, so zero bytes within the value survive and the
    // caller's buffer may go away afterwards.
    data->items.push_back(QMAEData::Item{typeCode, std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))});
    result->descriptorType = typeCode;
    result->dataHandle = data;
    ++gLiveDescs;
    return noErr;
}

// Gives 0 for a null, empty or list descriptor, so 0 does not tell an empty value from a
// descriptor that has none.
Size AEGetDescDataSize(const AEDesc* theAEDesc)
{
    if (theAEDesc == nullptr || theAEDesc->dataHandle == nullptr || theAEDesc->descriptorType == typeAEList ||
        theAEDesc->dataHandle->items.empty())
        return 0;
    return static_cast<Size>(theAEDesc->dataHandle->items.front().bytes.size());
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize)
{
    if (theAEDesc == nullptr || maximumSize < 0 || (dataPtr == nullptr && maximumSize > 0))
        return paramErr;
    if (theAEDesc->descriptorType == typeAEList)
        return errAEWrongDataType;
    // A descriptor without data is not an error: the call succeeds and leaves the buffer as it
    // was.
    if (theAEDesc->dataHandle == nullptr || theAEDesc->dataHandle->items.empty())
        return noErr;
    const std::string& bytes = theAEDesc->dataHandle->items.front().bytes;
    // Copies what fits and says nothing of a cut; AEGetDescDataSize gives the full length.
    size_t n = bytes.size() < static_cast<size_t>(maximumSize) ? bytes.size() : static_cast<size_t>(maximumSize);
    if (n > 0)
        memcpy(dataPtr, bytes.data(), n);
    return noErr;
}

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList)
{
    if (resultList == nullptr)
        return paramErr;
    AEInitializeDesc(resultList);
    // Factoring, a common prefix shared by the items, is not supported, so a request for it is
    // refused.
    if (factoredSize != 0 || factoringPtr != nullptr)
        return paramErr;
    resultList->descriptorType = isRecord ? typeAERecord : typeAEList;
    resultList->dataHandle = new QMAEData;
    ++gLiveDescs;
    return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize)
{
    QMAEData* data = ListOf(theAEDescList);
    if (data == nullptr)
        return errAEWrongDataType;
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0))
        return paramErr;
    long count = static_cast<long>(data->items.size());
    // Indexes count from 1, and 0 means append. With three items, 0 and 4 append, 1 to 3 replace
    // that item, and 5 is refused because it would leave a gap.
    if (index < 0 || index > count + 1)
        return errAEIllegalIndex;
    QMAEData::Item item{typeCode, std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))};
    if (index == 0 || index == count + 1)
        data->items.push_back(std::move(item));
    else
        data->items[static_cast<size_t>(index - 1)] = std::move(item);
    return noErr;
}

// On a wrong type the count is already set to 0, so a caller that ignores the error loops over
// nothing.
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount)
{
    if (theCount == nullptr)
        return paramErr;
    *theCount = 0;
    const QMAEData* data = ListOf(theAEDescList);
    if (data == nullptr)
        return errAEWrongDataType;
    *theCount = static_cast<long>(data->items.size());
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    const QMAEData* data = ListOf(theAEDescList);
    if (data == nullptr)
        return errAEWrongDataType;
    if (index < 1 || index > static_cast<long>(data->items.size()))
        return errAEIllegalIndex;
    const QMAEData::Item& item = data->items[static_cast<size_t>(index - 1)];
    OSErr err = CopyItem(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    // Written only after a successful copy. Items put in by AEPutPtr have the keyword 0.
    if (err == noErr && theAEKeyword != nullptr)
        *theAEKeyword = item.key;
    return err;
}

OSErr AEPutKeyPtr(AEDescList* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize)
{
    QMAEData* data = RecordOf(theAERecord);
    if (data == nullptr)
        return errAEWrongDataType;
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0))
        return paramErr;
    QMAEData::Item item{typeCode, std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize)),
                        theAEKeyword};
    // Replacing in place keeps a key from occurring twice, on which KeyedItem's first match
    // relies, and leaves the item's index unchanged.
    for (QMAEData::Item& old : data->items)
        if (old.key == theAEKeyword) {
            old = std::move(item);
            return noErr;
        }
    data->items.push_back(std::move(item));
    return noErr;
}

OSErr AEGetKeyPtr(const AEDescList* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize)
{
    const QMAEData* data = RecordOf(theAERecord);
    if (data == nullptr)
        return errAEWrongDataType;
    const QMAEData::Item* item = KeyedItem(data, theAEKeyword);
    // An absent key and a wrong type are told apart: errAEDescNotFound here, errAECoercionFail
    // from CopyItem.
    if (item == nullptr)
        return errAEDescNotFound;
    return CopyItem(*item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// Handles two cases: the same type, which is a plain copy, and a record of text and styles turned
// into styled text. The result must be a different descriptor from the source, since it is reset
// before the source is read.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result)
{
    if (theAEDesc == nullptr || result == nullptr)
        return paramErr;
    AEInitializeDesc(result);
    if (theAEDesc->descriptorType == toType) {
        if (theAEDesc->dataHandle == nullptr)
            return noErr;
        result->descriptorType = toType;
        // Copies all items, so source and result are disposed of separately.
        result->dataHandle = new QMAEData(*theAEDesc->dataHandle);
        ++gLiveDescs;
        return noErr;
    }
    const QMAEData* record = RecordOf(theAEDesc);
    if (toType != typeStyledText || record == nullptr)
        return errAECoercionFail;
    const QMAEData::Item* text = KeyedItem(record, keyAEText);
    const QMAEData::Item* styles = KeyedItem(record, keyAEStyles);
    // Both parts must be present with the expected types, but only the text's bytes go into the
    // result.
    if (text == nullptr || text->type != typeChar || styles == nullptr || styles->type != typeScrapStyles)
        return errAECoercionFail;
    return AECreateDesc(typeStyledText, text->bytes.data(), static_cast<Size>(text->bytes.size()), result);
}

OSErr AEDisposeDesc(AEDesc* theAEDesc)
{
    if (theAEDesc == nullptr)
        return paramErr;
    // Counts down only when there was data, and the reset below clears the handle, so disposing of
    // the same descriptor again frees nothing twice.
    if (theAEDesc->dataHandle != nullptr) {
        delete theAEDesc->dataHandle;
        --gLiveDescs;
    }
    AEInitializeDesc(theAEDesc);
    return noErr;
}

long qm_testing::LiveAEDescCount()
{
    return gLiveDescs;
}

// --- Apple events: records whose parameters may be whole descriptors ---------------------
// A descriptor kept as a parameter is its type and its items packed one after another (type,
// keyword, length, bytes); reading the parameter unpacks a new descriptor of that type.

namespace {

// Uses the machine's own byte order, which UnpackUInt32 reads back the same way; the packed form
// is meant for memory only.
void PackUInt32(std::string& out, uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Needs at to be no greater than in.size(), or the unsigned subtraction would wrap round. On false
// at has not moved.
bool UnpackUInt32(const std::string& in, size_t& at, uint32_t& v)
{
    if (in.size() - at < sizeof v)
        return false;
    memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

// Each item costs a 12-byte header of three 32-bit values plus its bytes, so a descriptor with one
// 5-byte item packs to 17. One without data packs to nothing and is stored as an empty parameter.
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    if (theAEDesc == nullptr)
        return paramErr;
    std::string packed;
    if (theAEDesc->dataHandle != nullptr)
        for (const QMAEData::Item& item : theAEDesc->dataHandle->items) {
            PackUInt32(packed, item.type);
            PackUInt32(packed, item.key);
            PackUInt32(packed, static_cast<uint32_t>(item.bytes.size()));
            packed += item.bytes;
        }
    // The parameter carries the descriptor's own type, from which AEGetParamDesc restores it. An
    // event that is no record is refused in this call.
    return AEPutKeyPtr(theAppleEvent, theAEKeyword, theAEDesc->descriptorType, packed.data(),
                       static_cast<Size>(packed.size()));
}

// Reads what AEPutParamDesc stored. A parameter put in by AEPutParamPtr holds bare bytes without
// headers: four such bytes would be taken as a type, and the missing keyword then gives
// errAECoercionFail.
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    if (result == nullptr)
        return paramErr;
    AEInitializeDesc(result);
    const QMAEData* data = RecordOf(theAppleEvent);
    if (data == nullptr)
        return errAEWrongDataType;
    const QMAEData::Item* item = KeyedItem(data, theAEKeyword);
    if (item == nullptr)
        return errAEDescNotFound;
    if (desiredType != typeWildCard && desiredType != item->type)
        return errAECoercionFail;
    // Belongs to no descriptor until the end, so the failure path must delete it itself; the live
    // count is raised only after success.
    auto* unpacked = new QMAEData;
    size_t at = 0;
    while (at < item->bytes.size()) {
        uint32_t type = 0, key = 0, length = 0;
        // The order follows the packed layout. Testing length against the bytes left before using
        // it keeps at within the string, which the loop and UnpackUInt32 depend on.
        if (!UnpackUInt32(item->bytes, at, type) || !UnpackUInt32(item->bytes, at, key) ||
            !UnpackUInt32(item->bytes, at, length) || item->bytes.size() - at < length) {
            delete unpacked;
            return errAECoercionFail;
        }
        unpacked->items.push_back(QMAEData::Item{type, item->bytes.substr(at, length), key});
        at += length;
    }
    result->descriptorType = item->type;
    result->dataHandle = unpacked;
    ++gLiveDescs;
    return noErr;
}

// Stores the bytes as given, without item headers, so AEGetParamPtr is the matching reader.
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize)
{
    return AEPutKeyPtr(theAppleEvent, theAEKeyword, typeCode, dataPtr, dataSize);
}

// For a parameter stored by AEPutParamDesc this returns the packed form, headers included, not the
// value alone.
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                    void* dataPtr, Size maximumSize, Size* actualSize)
{
    return AEGetKeyPtr(theAppleEvent, theAEKeyword, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}
