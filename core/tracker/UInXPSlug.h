// UInXPSlug.h — CInXPSlug: one block of bytes that the host keeps with a page item, a page or
// the document under a four-character tag, read and written as bytes, 8-bit or UTF-16 text, a
// memory handle or a container, and copied or moved to another page item.
#pragma once
#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;
class CString;
class CWString;
class IOS_Slug;

// What a slug's reference names.
enum : short {
    kInXPSlugBox = 0,
    kInXPSlugPage = 2,
    kInXPSlugDocument = 4,
};

class CInXPSlug : public virtual CZIM_Debug {
public:
    // Obtains a host slug and binds it to the reference of the kind under the tag.
    CInXPSlug(long reference, short kind, unsigned long tag, short flag);
    // A slug of its own bound to what the other is bound to.
    CInXPSlug(CInXPSlug& other);
    ~CInXPSlug() override;
    CInXPSlug& operator=(const CInXPSlug&) = delete;

    short Exist();    // non-zero when bytes are stored
    long GetSize();   // the number of stored bytes
    short SetData(void* data, long length);
    short GetData(void* buffer, long length);
    short Delete();   // removes the stored bytes

    // 8-bit text, stored with its NUL byte. Get leaves the text alone when nothing is stored.
    short Set(CString& text);
    short Get(CString& text);
    // Stores the text only when it differs from the stored one: 1 when it stored, 0 when not.
    short SetStringSlugOnlyIfChanged(CString& text);
    // UTF-16 text, stored with its terminating unit.
    short Set(CWString& text);
    short Get(CWString& text);

    // A handle's bytes; an empty handle stores nothing and its size is the answer.
    long SetCHndl(COS_Handle& handle);
    short GetCHndl(COS_Handle& handle);
    // A container in its stream form; the answer is the serialiser's report (non-zero: stored).
    short SetFrom_CB_LLArray(CB_LLArray* array);
    // A new container read from the bytes, owned by the caller; null when they are none.
    CB_LLArray* GetAs_CB_LLArray();

    // Stores the bytes in a slug of the same kind at another reference, under tag (this slug's
    // tag when 0); Move then removes them here. Nothing stored here copies nothing (0). 0, or
    // the failure (kZIMErr_CannotAdd when the target does not hold the bytes afterwards), and
    // then Move keeps the source.
    short Copy(long toReference, unsigned long tag);
    short Move(long toReference, unsigned long tag);

    unsigned long GetTag() const { return mTag; }

private:
    void Bind(long reference, short kind, unsigned long tag, short flag);

    IOS_Slug* mSlug = nullptr;  // owned; null when the host offers none
    short mFlag = 0;
    unsigned long mTag = 0;
    long mReference = 0;
    short mKind = 0;
};
