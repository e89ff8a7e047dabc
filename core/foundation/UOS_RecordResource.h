// UOS_RecordResource.h — COS_RecordResource, what the framework's container records (binary,
// version, icon and picture records) share: the owned container, its keyed items, the record
// resource and the container file ":<folder>:<id>.xdlg" next to the application.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;
class CString;

// The keys every record kind uses alike.
enum : long {
    kRecordKey_ResID = 1,  // int32 resource id
    kRecordKey_Enum = 2,   // text enum name
};

// What sets one kind of record apart.
struct ZIM_RecordKind {
    const char* sourceFile;    // the source its traces name
    const char* folder;        // of its container files, ":<folder>:<id>.xdlg"
    bool markConstructFailed;  // a failed construction is also traced as such (kZIMErr_ConstructFailed
                               // to the register); otherwise only the flag is set
    short newFailedCode;       // the answer of NewResource when no new container can be made
};

class COS_RecordResource : public virtual CZIM_Debug {
public:
    ~COS_RecordResource() override;  // deletes the container

    // Two owners of one container would delete it twice.
    COS_RecordResource(const COS_RecordResource&) = delete;
    COS_RecordResource& operator=(const COS_RecordResource&) = delete;

    // Each accessor answers 0, or kZIMErr_Missing (logged) without a container or when the
    // container operation failed; a getter whose key is absent answers kZIMErr_Missing and
    // leaves its out-parameter as it was.
    short GetResID(long& id);
    short SetResID(long id);
    short SetResEnum(char* name);
    // The enum name; "Unnamed (<id>)" with the resource id when the record has none.
    short GetResEnum(CString& name);
    // A new empty container with key 1 = id; the kind's code (logged) when memory runs out,
    // and the previous container stays.
    short NewResource(long id);

    // Appends the items of the container file ":<folder>:<id>.xdlg" to the container: the
    // reader's code, logged when not 0 (kZIMErr_Missing without a container).
    short LoadFromFile(long id);
    // Writes the container to that file, not scrambled: the writer's code, logged when not 0.
    short WriteToFile(long id);

protected:
    // An empty container, or a deep copy of record; the construct-failed flag when memory runs out.
    explicit COS_RecordResource(const ZIM_RecordKind& kind);
    COS_RecordResource(const ZIM_RecordKind& kind, CB_LLArray& record);

    // The record resource (type, id) of the framework's resource file replaces the container:
    // 0; kZIMErr_NotFound or kZIMErr_BadStream (logged), and the previous container stays.
    short LoadResource(unsigned long type, long id);
    // A new empty container replaces the one held: 0, or the kind's code (logged).
    short ReplaceContainer();

    // The keyed items; 0 or kZIMErr_Missing (logged) as the accessors above.
    short GetInt(long key, long& value);
    short SetInt(long key, long value);
    short SetText(long key, char* text);
    short SetText(long key, CString& text);
    short GetText(long key, CString& text);
    short SetData(long key, COS_Handle& data);      // a copy of the bytes
    short GetData(long key, COS_Handle& data);      // data becomes a copy of the bytes

    // kZIMErr_Missing traced under the kind's source.
    short TraceMissing(long line);
    // 0 when the container operation was done, else TraceMissing(line).
    short MissingUnless(bool done, long line);

    ZIM_RecordKind mKind;
    CB_LLArray* mRecord = nullptr;  // owned

private:
    // Marks the construction failed as the kind says when no container could be made.
    void FlagWithoutContainer(long line);
};
