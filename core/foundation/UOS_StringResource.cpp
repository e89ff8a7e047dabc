// UOS_StringResource.cpp — COS_StringResource: loading a string list from the framework's
// resources, finding its entries and reading and writing their texts per language.
#include "foundation/UOS_StringResource.h"

#include <new>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/XDialog/UOS_StringResource";
char gUnnamed[] = "Unnamed";
char gEmptyText[] = "";

// Keys 1 to 3 sit in the list itself, 4 to 6 inside an entry. Key 3 occurs once per entry, so
// entries are told apart by their key 5 and not by position. Key 6 is an array of texts keyed by
// language: text 7 in language 2 is the key 3 entry whose key 5 holds 7, then its key 6 array,
// then key 2.
enum : long {
    kKeyListID = 1,
    kKeyEnum = 2,
    kKeyEntry = 3,
    kKeyEntryEnum = 4,
    kKeyEntryID = 5,
    kKeyEntryTexts = 6,
};

// While this is null the current language counts as 0.
ZIM_CurrentLanguageHook gCurrentLanguage = nullptr;

// A new container named "Unnamed"; null when memory runs out.
CB_LLArray* NewUnnamedList()
{
    CB_LLArray* list = new (std::nothrow) CB_LLArray();
    if (list == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    // Until the return, this function is the list's sole owner, so a failed naming must delete it
    // here. The caller sees the same null as for a failed allocation.
    if (!list->SetWithCString(kKeyEnum, gUnnamed)) {
        delete list;
        return nullptr;
    }
    return list;
}
}  // namespace

void ZIM_SetCurrentLanguageHook(ZIM_CurrentLanguageHook hook)
{
    gCurrentLanguage = hook;
}

short ZIM_GetCurrentLanguage()
{
    return gCurrentLanguage != nullptr ? gCurrentLanguage() : 0;
}

COS_StringResource::COS_StringResource()
{
    mRecord = NewUnnamedList();
    if (mRecord == nullptr)
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

// Works on a copy, so edits made here do not reach the caller's container.
COS_StringResource::COS_StringResource(CB_LLArray& record)
{
    mRecord = ZIM_CopyRecordContainer(record);
    if (mRecord == nullptr)
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

COS_StringResource::~COS_StringResource()
{
    delete mRecord;
}

short COS_StringResource::GetResID(long& id)
{
    CX_SInt32* value = mRecord != nullptr ? mRecord->GetAsInt32(kKeyListID) : nullptr;
    if (value == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    id = value->Get()->Get();
    return 0;
}

short COS_StringResource::SetResID(long id)
{
    if (mRecord == nullptr || !mRecord->SetWithInt32(kKeyListID, id))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_StringResource::SetResEnum(char* name)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(kKeyEnum, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_StringResource::GetResEnum(CString& name)
{
    name.SetNil();
    if (mRecord == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // The result is not tested: a list without a name still answers 0, and the name cleared above
    // keeps old text from passing as the list's.
    mRecord->GetAsCString(kKeyEnum, name);
    return 0;
}

// The fresh list is in place before the id is stored, so a failure in the second step does not
// bring the old list back.
short COS_StringResource::NewStringResource(long id)
{
    short err = CreateDefaultResourceData();
    if (err != 0)
        return err;
    return SetResID(id);
}

short COS_StringResource::CreateDefaultResourceData()
{
    CB_LLArray* list = NewUnnamedList();
    if (list == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // The old list goes only when the new one is complete, so a failure above leaves the object
    // unchanged.
    delete mRecord;
    mRecord = list;
    return 0;
}

void COS_StringResource::Init()
{
    // Nothing else can reach the container, so letting go of it means deleting it.
    delete mRecord;
    // Null again, or the destructor would delete the same list twice. Until a new list is made,
    // the getters and setters answer kZIMErr_Missing.
    mRecord = nullptr;
}

short COS_StringResource::LoadFromResource(short id)
{
    short err = ZIM_LoadRecordResource(kZIM_ResType_XSTR, id, mRecord);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

// The first entry with the id wins, and entries without an id are passed over. The result points
// into the list and must not be kept across a call that replaces or deletes it.
CB_LLArray* COS_StringResource::FindItemByID(long id)
{
    if (mRecord == nullptr)
        return nullptr;
    // Walked through the links, so a caller's iteration over the list keeps its cursor.
    for (CB_LLItem* p = mRecord->GetFirst(); p != nullptr; p = p->GetNext()) {
        CX_LLTypeBase* item = static_cast<CX_LLTypeBase*>(p);
        // The type test is what makes the cast to CX_LLArray below valid; a key 3 item of another
        // type is skipped.
        if (item->GetID() != kKeyEntry || item->GetType() != kZIMTag_Array)
            continue;
        CB_LLArray* entry = static_cast<CX_LLArray*>(item)->GetValue<CB_LLArray*>();
        CX_SInt32* entryID = entry->GetAsInt32(kKeyEntryID);
        if (entryID != nullptr && entryID->Get()->Get() == id)
            return entry;
    }
    return nullptr;
}

// An unknown id reaches ItemGetText as null, which clears the text and reports the failure.
short COS_StringResource::GetText(long id, CString& text, long language)
{
    return ItemGetText(FindItemByID(id), text, language);
}

short COS_StringResource::ItemGetText(CB_LLArray* entry, CString& text, long language)
{
    text.SetNil();
    if (entry == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // A requested 1 means the current language. With the hook answering 3, key 3 is tried first
    // and key 1 only when 3 is absent; other numbers are used as given.
    if (language == 1)
        language = ZIM_GetCurrentLanguage();
    CB_LLArray* texts = entry->GetAsArray(kKeyEntryTexts);
    if (texts == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // The stored 1 is the fallback; without one the text stays empty.
    if (!texts->GetAsCString(language, text))
        texts->GetAsCString(1, text);
    return 0;
}

short COS_StringResource::SetText(long id, char* text, long language)
{
    if (mRecord == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // The entry is created on demand and stays in the list even if storing its text then fails.
    return ItemSetText(FindOrAppendItem(id), text, language);
}

short COS_StringResource::ItemSetText(CB_LLArray* entry, char* text, long language)
{
    if (entry == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    CB_LLArray* texts = entry->InsArrayOnlyIfNotExist(kKeyEntryTexts);
    if (texts == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    // Mapped as in ItemGetText, so with a current language of 3 a text set for 1 lands under key 3
    // and does not become the fallback. Key 1 is written only while the current language is itself
    // 1.
    if (language == 1)
        language = ZIM_GetCurrentLanguage();
    if (!texts->SetWithCString(language, text != nullptr ? text : gEmptyText))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_StringResource::GetTextEnum(long id, CString& name)
{
    name.SetNil();
    CB_LLArray* entry = FindItemByID(id);
    // Unlike GetResEnum, an entry without a name is a failure here.
    if (entry == nullptr || !entry->GetAsCString(kKeyEntryEnum, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_StringResource::SetTextEnum(long id, char* name)
{
    CB_LLArray* entry = mRecord != nullptr ? FindOrAppendItem(id) : nullptr;
    // The chain stops at the first failure, so the name is written only after the id is stored.
    if (entry == nullptr || !entry->SetWithInt32(kKeyEntryID, id) ||
        !entry->SetWithCString(kKeyEntryEnum, name != nullptr ? name : gEmptyText))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

// Asking again for the same id returns the existing entry, so no duplicates are added. Null means
// there is no container or the new entry could not be made.
CB_LLArray* COS_StringResource::FindOrAppendItem(long id)
{
    CB_LLArray* entry = FindItemByID(id);
    if (entry != nullptr || mRecord == nullptr)
        return entry;
    CX_LLArray* item = mRecord->NewArrayItem(kKeyEntry);
    if (item == nullptr)
        return nullptr;
    entry = item->GetValue<CB_LLArray*>();
    // The id is stored before the item is linked: the list never receives an entry that
    // FindItemByID cannot match, and on failure the item can be deleted without unlinking it.
    if (!entry->AddInt32(kKeyEntryID, id)) {
        delete item;
        return nullptr;
    }
    // Linked to the list itself, whatever target a caller has pushed.
    mRecord->AddToArray(item);
    return entry;
}
