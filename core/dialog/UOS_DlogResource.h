// UOS_DlogResource.h — COS_DlogResource, a dialog description: one container tree per dialog
// id with the window's settings (DLOG_INFO) and one record per item, with accessors that
// convert between description units and pixels and pick texts by language.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CString;

// Keys of the description tree.
enum : long {
    kDlogKey_ResID = 1,     // root: dialog id (int32)
    kDlogKey_Enum = 2,      // root and item: enum name (text)
    kDlogKey_Info = 20,     // root: DLOG_INFO (array)
    kDlogKey_Item = 30,     // root: one item record per item (array, repeated)

    kDlogInfo_Type = 2,         // window template and title-bar bits
    kDlogInfo_ResizeMode = 3,   // bit 4: items scale with the window
    kDlogInfo_Top = 5,          // pixels
    kDlogInfo_Left = 6,         // pixels
    kDlogInfo_Width = 7,        // description units
    kDlogInfo_Height = 8,       // description units
    kDlogInfo_Title = 9,        // texts per language (array)
    kDlogInfo_WidthResizable = 11,
    kDlogInfo_MaxWidth = 12,    // description units
    kDlogInfo_HeightResizable = 13,
    kDlogInfo_MaxHeight = 14,   // description units
    kDlogInfo_Placement = 16,   // 0 remembered, 1 centred, 2 alert position
    kDlogInfo_Factor = 17,      // scale factor as decimal text
    kDlogInfo_FactorOn = 18,    // non-zero: key 17 is used
    kDlogInfo_FontFlags = 19,   // bit 0: small font

    kItemKey_No = 1,
    kItemKey_Type = 3,
    kItemKey_Top = 4,
    kItemKey_Left = 5,
    kItemKey_Bottom = 6,
    kItemKey_Right = 7,
    kItemKey_Options = 20,
    kItemKey_Anchoring = 200,
    kItemKey_Style = 201,
    kItemKey_Selected = 3200,

    kItemOpt_Title = 21,
    kItemOpt_Value = 22,
    kItemOpt_Extra = 23,
    kItemOpt_PopupEntry = 24,
    kItemOpt_PopupText = 25,
    kItemOpt_PopupValue = 26,
    kItemOpt_ToolTip = 100,
};

class COS_DlogResource : public virtual CZIM_Debug {
public:
    // Owns a new empty tree; both factors 1.0.
    COS_DlogResource();
    // Owns a deep copy of tree.
    explicit COS_DlogResource(CB_LLArray& tree);
    // Borrows tree: it is neither copied nor deleted here.
    explicit COS_DlogResource(CB_LLArray* tree);
    ~COS_DlogResource() override;

    COS_DlogResource(const COS_DlogResource&) = delete;
    COS_DlogResource& operator=(const COS_DlogResource&) = delete;

    // --- Loading and writing. Each loader ends with Init (the scale factors).
    // The 'XDLG' resource id replaces the tree: 0; 29003 when it is missing, 29016 when its
    // bytes are no container; the previous tree stays on failure.
    short LoadFromResource(long id);
    // The module's description file "%s:JUXResources:%ld.xdlg" (gJUXModuleFolder) or
    // ":XTension:JUX-Module:JUXResources:%ld.xdlg": its items are appended to the tree.
    short JUXLoadFromFile(long id);
    // ":DlogResources:%ld.xdlg", appended to the tree; the reader's code.
    short LoadFromFile(long id);
    // Deletes an owned tree, then owns a deep copy of tree; the item cache is cleared.
    short LoadFromArray(CB_LLArray* tree);
    // Writes the tree to ":DlogResources:%ld.xdlg", not scrambled; the writer's code.
    short WriteToFile(long id);
    // A new empty owned tree (an owned old one is deleted).
    short CreateDefaultResourceData();
    // The scale factors from DLOG_INFO 18 and 17.
    void Init();

    CB_LLArray* GetResource() { return mResource; }
    double GetFactorX() const { return mFactorX; }
    double GetFactorY() const { return mFactorY; }

    // --- Whole dialog: 0, or 29002 (logged) without a tree.
    short GetXRes_DLOG_ResID(long& id);
    short SetXRes_DLOG_ResID(long id);
    short GetXRes_DLOG_Enum(CString& name);
    short SetXRes_DLOG_Enum(char* name);
    short GetDLOG_INFO(long key, long& value);  // a missing key reads 0
    short SetDLOG_INFO(long key, long value);
    short Get_DLOG_Width(long& pixels);
    short Get_DLOG_Heigth(long& pixels);
    short Set_DLOG_Width(long pixels);
    short Set_DLOG_Heigth(long pixels);
    short Get_DLOG_Max_Width(long& pixels);
    short Get_DLOG_Max_Heigth(long& pixels);
    short Get_DLOG_Title(CString& title, long language);
    short Set_DLOG_Title(char* title, long language);
    CB_LLArray* Get_DLOG_Titel_Array();  // created when missing; null without a tree
    CB_LLArray* GetXRes_DLOG_Info_();    // created when missing; null without a tree
    short Get_DLOG_Factor(short& present, CString& factor);
    short Set_DLOG_Factor(short present, CString& factor);
    long GetDefaultLanguage() { return 1; }

    // --- Items. Unless noted an accessor goes through SetCurDlogItemNo(item, 1), so reading
    // an item the description lacks adds an empty record with that number.
    CB_LLArray* SetCurDlogItemNo(long item, short create);
    CB_LLArray* GetDlogItemArray(long item);  // never creates
    short GetITEM_INFO(long item, long key, long& value);
    short SetITEM_INFO(long item, long key, long value);
    short Get_Item_Top(long item, long& value, short scale);
    short Get_Item_Left(long item, long& value, short scale);
    short Get_Item_Bottom(long item, long& value, short scale);
    short Get_Item_Right(long item, long& value, short scale);
    short Set_Item_Top(long item, long value, short scale);
    short Set_Item_Left(long item, long value, short scale);
    short Set_Item_Bottom(long item, long value, short scale);
    short Set_Item_Right(long item, long value, short scale);
    short Get_Item_Enum(long item, CString& name);
    short Set_Item_Enum(long item, char* name);
    CB_LLArray* Get_Item_Options(long item);  // created when missing
    short Get_Item_Title(long item, CString& title, long language);
    short Set_Item_Title(long item, char* title, long language);
    short Get_Item_ToolTip(long item, CString& text, long language);
    short Set_Item_ToolTip(long item, char* text, long language);
    // An integer in the item's options under the item's own number as key.
    short Get_Item_OptionValue(long item, long& value, long dflt);
    short Set_Item_OptionValue(long item, long value);
    // For the cached current item: option 23 = 0 and a new popup entry (24) with the text in
    // the current language (25) and the value as decimal text (26).
    short AddPopupItemEntry(CString& text, long value);
    short Get_Item_SelectedInfo(long item, long& value);  // 29002 when absent
    short Remove_Items_SelectedInfo();
    long GetNextItemNo();  // the largest item number + 1; 1 without items
    short DeleteItemNo(long item);
    void SetupNextDlogItem();
    CB_LLArray* NextDlogItem();  // each step becomes the cached current item
    void ResetItemCache();
    static short GetItemTypeAsString(CString& name, long type);

    // --- Builders; each returns the last step's code.
    short NewDialog(long& id);
    short AddControl(long type);
    short AddControl(long type, long top, long left, long width, long height, char* title, char* enumName,
                     long style);

    // --- Texts per language (see the .cpp).
    short GetLanguText(CString& text, CB_LLArray* parent, long key, long language);
    short SetLanguText(char* text, CB_LLArray* parent, long key, long language);

    // --- Units and pixels: trunc(units * factor + 0.5) and trunc(pixels / factor + 0.5),
    // kept inside the 32-bit range.
    static long MapResPosToPixel(long units, double factor);
    static long MapPixelToResPos(long pixels, double factor);

protected:
    short NoTree(long line);
    short GetItemCoord(long item, long key, long& value, short scale, double factor);
    short SetItemCoord(long item, long key, long value, short scale, double factor);
    short ReadFile(const char* path);
    // The builders' steps: each failure is logged; the last step's code is kept.
    long AddItemRecord(long type, long top, long left, long width, long height);
    void BuildStep(short result);

    CB_LLArray* mResource = nullptr;
    short mOwnsResource = 1;
    long mCurItemNo = 0;
    CB_LLArray* mCurItem = nullptr;
    double mFactorX = 1.0;
    double mFactorY = 1.0;
    short mBuildErr = 0;
};

// The folder of a module that hosts the framework; null (the default) means the bundle's own
// ":XTension:JUX-Module" folder.
extern char* gJUXModuleFolder;
