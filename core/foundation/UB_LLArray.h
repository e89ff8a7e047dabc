// UB_LLArray.h — CB_LLArray, the typed, keyed container of the framework: an ordered list of
// items, each with an identifier (not unique: lookups take the first), a type tag and a value;
// nested arrays make it a tree, built with flat calls through the stack of current targets.
// Model and access in UB_LLArray.cpp, wide text in UB_LLArrayWide.cpp, GetValue and the text
// conversions in UB_LLArrayConvert.cpp, the stream form in UB_LLArrayStream.cpp, files in
// UB_LLArrayFile.cpp; iteration and search in UB_LLArrayIterate.cpp, comparison in
// UB_LLArrayCompare.cpp, deep copies in UB_LLArrayCopy.cpp, the text dump in
// UB_LLArrayDump.cpp, the XML form in UB_LLArrayXml.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/UB_LLMgr.h"
#include "foundation/UString.h"
#include "foundation/UStreamHandle.h"
#include "foundation/UWString.h"
#include "foundation/UX_LLType.h"
#include "foundation/UX_Rect.h"
#include "foundation/UX_Type.h"
#include "foundation/UX_Value.h"

class CB_LLArray;
class CB_LLResArray;
class CFile;
class CStack;

// Type tags of the item kinds.
enum : long {
    kZIMTag_Int16 = 1,
    kZIMTag_Uint16 = 2,
    kZIMTag_Int32 = 3,
    kZIMTag_Uint32 = 4,
    kZIMTag_CString = 5,
    kZIMTag_CWString = 7,
    kZIMTag_ResArray = 500,
    kZIMTag_Array = 1000,
    kZIMTag_Blob = 1500,
    kZIMTag_XRect32 = 1501,
    kZIMTag_XRectFix = 1502,
};

// Payloads (tag and value) of the eleven item kinds.
typedef CX_Type<CX_Value<short>, 1l> CX_SInt16;
typedef CX_Type<CX_Value<unsigned short>, 2l> CX_SUint16;
typedef CX_Type<CX_Value<long>, 3l> CX_SInt32;
typedef CX_Type<CX_Value<unsigned long>, 4l> CX_SUint32;
typedef CX_Type<CString, 5l> CX_SCString;
typedef CX_Type<CWString, 7l> CX_SCWString;
typedef CX_Type<CB_LLResArray, 500l> CX_SResArray;
typedef CX_Type<CB_LLArray, 1000l> CX_SArray;
typedef CX_Type<CStreamHandle, 1500l> CX_SStreamHandle;
typedef CX_Type<CX_Rect<long>, 1501l> CX_SXRect32;
typedef CX_Type<CX_Rect<long>, 1502l> CX_SXRectFix;

// The items themselves.
typedef CX_LLType<CX_SInt16> CX_LLInt16;
typedef CX_LLType<CX_SUint16> CX_LLUint16;
typedef CX_LLType<CX_SInt32> CX_LLInt32;
typedef CX_LLType<CX_SUint32> CX_LLUint32;
typedef CX_LLType<CX_SCString> CX_LLCString;
typedef CX_LLType<CX_SCWString> CX_LLCWString;
typedef CX_LLType<CX_SResArray> CX_LLResArray;
typedef CX_LLType<CX_SArray> CX_LLArray;
typedef CX_LLType<CX_SStreamHandle> CX_LLStreamHandle;
typedef CX_LLType<CX_SXRect32> CX_LLXRect32;
typedef CX_LLType<CX_SXRectFix> CX_LLXRectFix;

class CB_LLArray : public CB_LLMgr {
public:
    CB_LLArray();
    explicit CB_LLArray(long unused);
    // An empty container, filled from the container file at path when one exists there. A
    // file that cannot be read sets the construct-failed flag; a missing file does not.
    explicit CB_LLArray(char* path);
    explicit CB_LLArray(CString& path);
    // Filled by ReadStream from a stream already opened for reading; failures are not reported.
    explicit CB_LLArray(CB_Stream& stream);
    // A deep copy of src's items, made through the stream form in memory. When the copy
    // cannot be made completely the container stays empty, the construct-failed flag is set
    // and the trace "File: %s Line: %ld%s" is written.
    CB_LLArray(CB_LLArray& src);
    // Deletes the target stack, then every item (nested containers with them).
    ~CB_LLArray() override;

    // --- Adding: one new item at the end of the current target. A failed allocation gives
    // 0 or null.
    short AddInt16(long id, short value);
    short AddUint16(long id, unsigned short value);
    short AddInt32(long id, long value);
    short AddUint32(long id, unsigned long value);
    CString* InsCString(long id, char* text);
    CWString* InsCWString(long id, unsigned short* text);
    CStreamHandle* InsCStreamHandle(long id, COS_Handle& bytes);  // a copy of the bytes
    COS_Handle* AddCOS_Handle(long id, COS_Handle& bytes);       // the same; the blob's handle
    CX_Rect<long>* InsXRect32(long id, long top, long left, long bottom, long right);
    CX_Rect<long>* InsXRectFix(long id, long top, long left, long bottom, long right);
    // With push non-zero the new array becomes the current target.
    CB_LLArray* InsArray(long id, short push);
    // Always becomes the current target; close it with AddEndArray.
    CB_LLResArray* InsResArray(long id, long type, char* name);
    // The first nested array with the ID (items of other kinds with the ID are passed over);
    // without one, a new nested array at the end of the current target (not pushed).
    CB_LLArray* InsArrayOnlyIfNotExist(long id);
    CB_LLArray* GetArray(long id);
    // A new unlinked array item; the caller links (AddToArray, ReplaceItem) or deletes it.
    CX_LLArray* NewArrayItem(long id);
    // Links an item at the end of the container's own list (the second form sets its ID
    // first). 1, or 0 for a null item.
    short AddToArray(CX_LLTypeBase* item);
    short AddToArray(CX_LLTypeBase* item, long id);

    // --- Replacing: the first item with the ID in the own list (any kind) goes and the new
    // value stands at the end of the current target, as an add would put it. An item of the
    // same kind (a number, a narrow or a wide text) takes the new value in place and moves
    // there. 1, or 0 when the new item could not be made or a text could not grow (the old
    // text stays).
    short SetWithInt32(long id, long value);
    short SetWithCString(long id, CString& text);
    short SetWithCString(long id, char* text);
    short SetWithCWString(long id, CWString& text);
    short SetWithCWString(long id, unsigned short* text);
    short SetCOS_Handle(long id, COS_Handle& bytes);
    short SetXRect32(long id, long top, long left, long bottom, long right);
    // When an item with the ID exists, item takes its place and the old item leaves the list:
    // deleted (result null) when deleteOld is non-zero, else returned to the caller. Without
    // such an item, item is appended to the own list and the result is null.
    CX_LLTypeBase* ReplaceItem(long id, CX_LLTypeBase* item, short deleteOld);

    // --- Reading: the first item with the ID in the own list; a typed getter gives nothing
    // when that item has another tag, even if a later item with the ID has the wanted one.
    CX_LLTypeBase* GetItem(long id);
    CX_LLTypeBase* GetItem(long id, long tag);  // first item with both
    CX_SInt16* GetAsSInt16(long id);
    CX_SUint16* GetAsUint16(long id);
    CX_SInt32* GetAsInt32(long id);
    CX_SUint32* GetAsUint32(long id);
    // 1 and the value into out when there is an int16 item; 0 and out untouched when not.
    short GetAsInt16(long id, short& out);
    CX_SCString* GetAsSCString(long id);
    CString* GetAsCString(long id);
    short GetAsCString(long id, CString& out);  // 1, or 0 with out untouched
    char* GetAsChar(long id);                   // never null: an empty text when absent
    CX_SCWString* GetAsSCWString(long id);
    CWString* GetAsCWString(long id);
    short GetAsCWString(long id, CWString& out);  // 1, or 0 with out untouched
    unsigned short* GetAsWChar(long id);          // never null: an empty text when absent
    CX_SStreamHandle* GetAsCStreamHandle(long id);
    // out becomes a copy of the blob's bytes: the copy's result; 0 (out untouched) when absent.
    short GetAsCOS_Handle(long id, COS_Handle& out);
    CX_SXRect32* GetAsXRect32(long id);
    CX_SXRectFix* GetAsXRectFix(long id);
    short GetXRect32(long id, long& top, long& left, long& bottom, long& right);  // 1 or 0
    CX_SArray* GetSAsArray(long id);
    CB_LLArray* GetAsArray(long id);
    CX_SResArray* GetAsResArray(long id);
    // Pushes the nested array of that item as the current target; 1, or 0 (nothing pushed).
    short GetAndPushArray(long id);
    // The value of a numeric item, or of a text item that holds decimal digits only (no sign;
    // the empty text is 0), converted to T (instances for long and short); the default
    // otherwise, with the INFO traces "wrong datatype!" (another kind) and "fName does not
    // exist!".
    template <class T>
    T GetValue(long id, T deflt);
    // The same for an item of the list (null: the default, as for a missing ID).
    template <class T>
    static T ValueOf(CX_LLTypeBase* item, T deflt);
    // The first item of the own list for each of the count IDs, which are sorted ascending,
    // into found[i] (null where none): one walk over the list, however many IDs.
    void FindFirstItemsOf(const long* ids, long count, CX_LLTypeBase** found);
    // A numeric item as decimal text or a text item's text; 1. 0 when there is no item (out
    // untouched) or when it is of another kind (out emptied).
    short Convert2Str(long id, CString& out);
    short Convert2WStr(long id, CWString& out);

    // --- Deleting, from the own list.
    short DeleteItem(long id);             // the first with the ID; 1, or 0 when none
    short DeleteItem(long id, long tag);   // the first with the ID and the tag
    short DeleteAllItems(long id);         // every item with the ID; 1
    // Every item whose ID is one of the count IDs, which are sorted ascending; 1. One walk
    // over the list, however many IDs.
    short DeleteAllItemsOf(const long* ids, long count);
    // The same, except that the first item of each ID is not deleted but taken out of the
    // list and handed over in firsts[i] (null where there is none), for the caller to link
    // again (AddToTarget) or delete: one walk over the list, however many IDs.
    void TakeAllItemsOf(const long* ids, long count, CX_LLTypeBase** firsts);
    // Links an item at the end of the current target, where the adding operations put new
    // items, taking it out of the list it stands in first: 1, or 0 for a null item.
    short AddToTarget(CX_LLTypeBase* item);

    // --- Current target.
    // a becomes the current target; the old one is kept on the stack. 1, or 0 (nothing
    // changed) when the stack cannot grow.
    short PushSubList(CB_LLArray* a);
    // The previous target comes back: 1; with nothing pushed the container itself is the
    // target and the result is 0.
    short PopSubList();
    short AddEndArray();

    // --- Stream form (UB_LLArrayStream.cpp).
    // Every item in order, then the end marker. 1, or 0 at the first item that fails.
    short WriteStream(CB_Stream& stream);
    // Items appended to the own list until the end marker or the end of the medium: 1.
    // 0 (kZIMErr_BadStream or kZIMErr_ReadBeyondEnd in the error register) for a tag that is no item kind, nesting
    // beyond kZIMStream_MaxNesting, a count beyond the bytes left, or any failed read; the
    // items read before the failing one stay, and the failing one is not kept.
    short ReadStream(CB_Stream& stream);
    // The container file at path (type 'XRES', creator 'ZIM2'); scramble sets flag 4. The
    // file is replaced whole or not at all: a failed write leaves an old file as it was.
    // 0, kZIMErr_OutOfMemory (stream not made), fBsyErr (not created, opened or put in
    // place), kZIMErr_EndOfFile (a write or the flush failed).
    short WriteToFile(char* path, short scramble);
    // Appends the file's items to those held: 0; kZIMErr_OutOfMemory when the stream cannot be made (kZIMErr_ConstructFailed
    // in the error register); kZIMErr_BadStream when the file cannot be opened or its header is refused;
    // kZIMErr_EndOfFile when reading the items fails (the items read before the failure stay).
    short ReadFromFile(char* path);

    // --- Iteration (UB_LLArrayIterate.cpp). Each call advances the list cursor from where
    // it stands: start with SetupNextItem(), then call until the end is signalled.
    // The next item's ID (and its tag when tag is given): 1, or 0 at the end.
    short NextName(long& id, long* tag);
    // The next nested-array item whose ID is id (any ID for 0); its ID into found when
    // given. Null at the end.
    CX_LLArray* NextArray(long id, long* found);
    CB_LLArray* NextCB_LLArray(long id, long* found);  // the same, its nested array
    CX_LLResArray* NextResArray();                    // the next named sub-array item

    // --- Search and count: the caller's cursor stays where it was.
    // Items of this container plus, recursively, those of its nested arrays; a named
    // sub-array counts as one item.
    long CountItems();
    // The nested-array item of the own list that holds a, or null.
    CX_LLArray* FindCX_LLTypeToArray(CB_LLArray* a);
    // Deletes every nested-array item of the own list that holds a (a ends with it); 0.
    short DeleteCB_LLArray(CB_LLArray* a);

    // --- Comparison (UB_LLArrayCompare.cpp).
    // Order of two items: -100 both null, -1 / 1 for a null side or the lower tag, then by
    // value; 0 equal; -300 for kinds that cannot be compared (named sub-arrays, rectangles).
    short CompareItem(CX_LLTypeBase* a, CX_LLTypeBase* b);
    // 0 when other holds the same items (same tags, IDs and values, in any order), each
    // item of this container matched by its own item of other.
    short Compare(CB_LLArray* other);
    // 0 when both hold the same multiset of (tag, ID) pairs.
    short CompareNameType(CB_LLArray* other);

    // --- Deep copies (UB_LLArrayCopy.cpp), always through the stream form in memory. A copy
    // is made whole or not at all; the process-wide stream flags are left as they were.
    // Replaces the own items by a copy of src's (another container); on failure the
    // container keeps its items.
    void Set(CB_LLArray* src);
    CB_LLArray& operator=(CB_LLArray& src);
    CB_LLArray& operator=(CB_LLArray* src);
    // A new unlinked array item (ID -1) holding a copy of src, of this container when src
    // is null; null when the copy cannot be made.
    CX_LLArray* GetCopyFromThis(CB_LLArray* src);
    CX_LLArray* GetCopyFromThis(std::nullptr_t) { return GetCopyFromThis(static_cast<CB_LLArray*>(nullptr)); }
    // A new unlinked array item with item's ID holding a copy of its nested array.
    CX_LLArray* GetCopyFromThis(CX_LLArray* item);
    // For the first item with the ID: a copy as a new unlinked array item (array items
    // only, null for other kinds); without such an item a new empty one when create is
    // non-zero, else null.
    CX_LLArray* GetCopyFromArray(long id, short create);
    // Appends a new nested array with the ID to the current target (not pushed) and copies
    // src's items into it: 1, or 0 when the copy fails (the new array stays, empty).
    short AddThisArray(long id, CB_LLArray* src);
    // Deletes the first item with the ID, appends a new nested array with the ID to the
    // current target, pushes it as the target, then copies src's items into it: 1 or 0.
    short SetAsArray(long id, CB_LLArray* src);

    // --- Text dump (UB_LLArrayDump.cpp): one line per item into an open file, nested lists
    // indented by gDumpTabSize. Each answers 1.
    short Dump(CFile& file);
    short DumpItem(CB_LLItem* item, CFile& file);
    // gDumpTabSize spaces, the line with CR, LF and TAB shown as \r, \n and \t, then CR.
    short DumpWrite(CString& line, CFile& file);
    short DumpToFile(char* path);  // writes nothing

    // --- XML form (UB_LLArrayXml.cpp): int32, 8-bit text and nested-array items only.
    // out = the declaration and the saved tree: 0, or -1 (out unchanged), also for a text
    // holding a control character other than tab, line feed and carriage return.
    short ExportXml(CString& out);
    // Replaces the items by those of the document: 0 (an empty text leaves the container
    // empty); -1, with the items left as they were, for text that does not parse, holds no
    // "ZMRoot" element, or passes the reader's limits (kZIMXml_..., below).
    short ImportXml(CString& text);
    // Container file at source to an XML text file at target (creator 'CWIE'): the read's
    // code, -1 when the export fails (the target is not touched), else the write's code.
    short ConvertCB_LLArraytoXml(char* source, char* target);
    // XML text file at source to a container file at target: the first failing step's
    // code, else 0.
    short ConvertXmlToCB_LLArray(char* source, char* target);

protected:
    // The target stack follows the container when a pushed array is deleted through it.
    void ForgetTargetsIn(CX_LLTypeBase* item);
    // Makes a new item of kind Item at the end of the current target.
    template <class Item>
    Item* NewTargetItem(long id);
    // The first item of the own list with the ID.
    CX_LLTypeBase* FindItem(long id);
    // The first nested array of the own list with the ID, or null.
    CB_LLArray* FindArray(long id);
    // The payload of the first item with the ID when it has the payload's tag.
    template <class Payload>
    Payload* FindPayload(long id);
    // Deletes one item of the own list, keeping the target stack valid.
    void DeleteOwnItem(CX_LLTypeBase* item);

    CStack* mSubLists = nullptr;  // earlier targets; made on the first push
    CB_LLArray* mTarget = this;   // where the adding operations put new items
};

template <class Payload>
Payload* CB_LLArray::FindPayload(long id)
{
    CX_LLTypeBase* item = FindItem(id);
    if (item == nullptr || item->GetType() != Payload::kTag)
        return nullptr;
    return static_cast<CX_LLType<Payload>*>(item)->GetPayload();
}

// Instances of GetValue.
extern template long CB_LLArray::GetValue<long>(long, long);
extern template short CB_LLArray::GetValue<short>(long, short);
extern template long CB_LLArray::ValueOf<long>(CX_LLTypeBase*, long);
extern template short CB_LLArray::ValueOf<short>(CX_LLTypeBase*, short);

// Resets list's cursor and walks its nested arrays with ID id (all for 0): the first whose
// text item key equals text byte for byte, or null. list's cursor stays behind it.
CB_LLArray* FindArrayWithString(long key, char* text, CB_LLArray* list, long id);
// Null for a null item or one that holds no nested array; else a copy as GetCopyFromThis.
CX_LLArray* Clone(CX_LLTypeBase* item);
// A new unlinked item of the same tag and ID with a copy of the value, for tags 3, 4, 5,
// 7, 1000 and 1500; null for every other item and for a null one.
CX_LLTypeBase* CloneLinkedElement(CX_LLTypeBase* item);

// Indentation of the text dump in spaces: +4 for each nested level being dumped, never
// below 0. Process-wide: one dump runs at a time.
extern int32_t gDumpTabSize;

// Limits of the XML reader. A document from outside is refused beyond them, before any
// item changes: its size in bytes; the nodes the parser would make of it (elements, comments
// and words of text: each costs far more memory than its bytes); and the attributes of one
// element (the parser checks each new attribute against all earlier ones, so their number
// costs quadratic time). Nested arrays are followed to kZIMStream_MaxNesting levels, as the
// stream reader does, so an imported tree can always be copied and stored.
enum : long {
    kZIMXml_MaxTextBytes = 8L * 1024 * 1024,
    kZIMXml_MaxNodes = 500000,
    kZIMXml_MaxAttributes = 256,
};
