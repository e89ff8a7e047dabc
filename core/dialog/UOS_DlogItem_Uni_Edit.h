// UOS_DlogItem_Uni_Edit.h — COS_DlogItem_Uni_Edit, the edit field: its text in the system's
// encoding, as UTF-8 and wide, the selection, change tracking and its value in a container.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"
#include "foundation/UString.h"

class CWString;

class COS_DlogItem_Uni_Edit : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Edit(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32. Slots 32-41 report "Not Implemted" and answer
    // 29015, with text results emptied and the selection 0..0.
    virtual short GetTextOW(CWString& text);
    virtual short SetTextOW(CWString& text);
    virtual short GetTextOW(CString& text);
    virtual short SetTextOW(char* text);
    virtual short AddTextOW(CWString& text);
    virtual short AddTextOW(char* text);
    virtual short GetSelectionOW(long& start, long& end);
    virtual short SetSelectionOW(long start, long end);
    virtual short GetTextUtf8OW(CString& text);
    virtual short SetTextUtf8OW(CString& text);
    virtual short DrawSelectionFrame(long, long, long) { return 1; }
    virtual short DrawSelectionPoint(long, long, long) { return 1; }
    virtual short ShowLine(long) { return 1; }
    virtual short SetIsLuaEditor() { return 0; }

    // The cache holds the text; dirty when the current text differs byte for byte.
    void CacheDirty() override;
    short IsDirty() override;
    short WAPLoadItemDataOW() override;
    // Remembers the selection (negative ends as 0) at every user action of the dialog; 0.
    short WAPUserActionOW(long itemNo, short& state) override;
    // The container's item as text (numbers printed), else the default; answers 1.
    short LoadItemDataFromArrayOW(CB_LLArray* array, long id, char* dflt) override;
    short LoadItemDataFromArrayUTF8OW(CB_LLArray* array, long id, char* dflt) override;
    short WriteItemDataToArrayOW(CB_LLArray* array, long id) override;
    short WriteItemDataToArrayUTF8OW(CB_LLArray* array, long id) override;
    short WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id) override;
    long GetBaseLine() override;

    short SetText(CString& text);
    void SetTextUTF8(char* text);
    // Formats with the framework's formatting dialect and sets the result.
    void SetSprintf(char* format, ...);
    long GetAsInteger();
    short ExistText();
    // The length in bytes of the text in the system's encoding (GetTextOW).
    long GetLen();
    long GetSelStart() const { return mSelStart; }
    long GetSelEnd() const { return mSelEnd; }

protected:
    // The item's text, as getText reads it, into key id of array: 0 without an array,
    // otherwise the container's answer.
    short WriteTextToArray(CB_LLArray* array, long id, short (COS_DlogItem_Uni_Edit::*getText)(CString&));

    CString mCachedText;
    long mSelStart = 0;
    long mSelEnd = 0;
};
