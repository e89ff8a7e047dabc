// InXP_Functions.h — the layout access functions: plain calls through which product code asks
// the layout host one question or gives it one command. Each obtains the host object it needs
// from the object factory, binds it where the interface needs binding, makes one or two calls
// and releases it before returning. Without a host object each gives the fixed "no object"
// result named below. Host results pass through unchanged.
// Pictures in InXP_Pictures.cpp; documents, pages, boxes and libraries in InXP_Document.cpp;
// the layout-helper questions in InXP_LayoutHelpers.cpp.
#pragma once

class CFixedValue;
class CString;
class CWString;
class IOS_PictureBox;
class IOS_String;

// --- Pictures (IOS_PictureBox). No object: 29003 (kZIMErr_NotFound).
// 0 and the picture state (0 present, 1 missing, 2 none, 3 embedded) in *state; without an
// object *state becomes 0.
long InXP_GetPictureState(long box, long* state);
// 1 when the picture state is 3 (embedded), else 0 (also without an object).
long InXP_IsPictureEmbedded(long box);
// The host's result; on 0 path becomes the picture's path, otherwise it keeps its text.
long InXP_GetPicturePath(long box, CString& path);
long InXP_GetPicturePathW(long box, CWString& path);
// Places the file into the box: 0, or the host's failure (-1). kZIMErr_NotFound when no
// file is at the path (nothing, or a folder): that is looked at first, and the host is then
// not asked anything, the box unchanged. The flags: 1 when the box's picture is embedded now
// (so the new one is embedded too), plus 16 when mode is 1 (the box lies on a master page).
long InXP_LoadPicture(long box, char* path, short mode);
long InXP_LoadPictureW(long box, unsigned short* path, short mode);
// As InXP_LoadPictureW with flag 1 taken from embed instead of the box's state.
long InXP_LoadPictureWithEmbeddedFlagW(long box, unsigned short* path, short mode, short embed);
// The same for a path the caller holds as a wide string already, handed on without a copy.
long InXP_LoadPictureWithEmbeddedFlagW(long box, CWString& path, short mode, short embed);
// The steps of that load for a caller that keeps one picture-box object for a run of boxes:
// whether a file is there to load (the look every load takes first), and the load through
// the caller's object, bound to the box after that look (null: no object, kZIMErr_NotFound).
bool InXP_PictureFileThereW(CWString& path);
long InXP_LoadPictureWithEmbeddedFlagW(IOS_PictureBox* bound, CWString& path, short mode, short embed);
// InXP_GetPicturePathW through the caller's object bound to the box (null: kZIMErr_NotFound).
long InXP_GetPicturePathW(IOS_PictureBox* bound, CWString& path);

// --- Documents, pages, boxes, libraries.
long X_NumPagesFromDocument();                      // not implemented: 0
long InXP_GetLibItems(IOS_String* names);           // no object: 29003
// The current document's file name in a buffer shared by every call (at most 255 bytes):
// copy it before the next call. Empty without a document or an object.
char* InXP_Curdocname();
long InXP_OpenDocument(char* path, long flags);     // no object: 29401
long InXP_GoToPage(long page);                      // no object: 29003
long InXP_IsCurpageLeftPage();                      // 1 for a left-hand page; no object: 0
long InXP_GetAllMasterPages(CString& names);        // rows of the names; no object: 0
long InXp_GetCurPageSize(CFixedValue& width, CFixedValue& height);  // 0
long InXP_RemoveMasterPageLinkFromBox(long box, long flag);  // 1; no object: 0
long InXP_IsBoxOnMasterPage(long box);              // no object: 0
// Loads a file into a picture box (linked, no flags) or imports it into a text box; 29401
// for any other box and without an object.
long InXP_Gettextpict(long box, char* path);

// --- Questions and commands of the layout helpers (IOS_LayoutHelpers). No object: 0
// unless noted.
long InXP_Curpage();
long InXP_Curbox();
long InXP_IsBoxTextbox(long box);
long InXP_GetBoxType(long box);
long InXP_IsBoxPictbox(long box);
long InXP_IsBoxSelection();
long InXP_IsTextContentMode();
long InXP_GetTextSelectionOffset(long* start, long* end);  // no object: -1
long InXP_TextSelectionStart();                             // no object: -1
long InXP_TextSelectionEnd();
long InXP_ExistTextSelection();
long InXP_GetPagenumberFromBoxid(long box);
void InXP_UpdateDocWindow();
long InXP_RedrawBox(long box);
long InXP_ValidBox(long box);
long InXP_DeleteBox(long box);  // 1
void InXP_SelectBox(long box);
long InXP_AdjustParagraphInBox(long box);  // 1
long InXP_GetPageCount();
long InXP_GetMasterPageCount();
long InXP_CountDocs();
long InXP_GetLibcount();
long InXP_MultiSelectionCount();
long InXP_IsMasterPageShown();
