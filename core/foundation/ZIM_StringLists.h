// ZIM_StringLists.h — texts from the framework's string lists ('XSTR' resources of the
// framework's resource file): GetXSTRItem and its C-string forms, and the hook through which
// the application object rewrites every text read this way.
#pragma once

class CString;

// The application object's ResourceTxtReplace: it may rewrite placeholders in a text just
// read from a string list, in place. The application object installs the hook when it comes
// to life and removes it (null) when it ends; the foundation cannot see the application
// object itself. Without a hook the text stays as read.
typedef void (*ZIM_ResourceTxtReplaceHook)(CString& text);
void ZIM_SetResourceTxtReplaceHook(ZIM_ResourceTxtReplaceHook hook);

// out becomes item index of string list list in the application's current language (the
// list's fallback text when that language has none), then passes through the hook above.
// 0; otherwise the error (kZIMErr_NotFound no such list, kZIMErr_BadStream a damaged list, kZIMErr_Missing no such item),
// logged, with out empty.
short GetXSTRItem(CString& out, long list, long index);

// While a scope lives, GetXSTRItem reads each list of the framework's resource file once and
// takes later items of that list from the copy read first (the language is still chosen per
// item, and the rewrite hook still sees every text). A window that shows many texts of the
// same lists tick after tick holds one. Scopes nest; when the last one ends the copies go.
// A list that could not be read is not kept, so each later read fails as the first did.
class CZIM_StringListScope {
public:
    CZIM_StringListScope();
    ~CZIM_StringListScope();
    CZIM_StringListScope(const CZIM_StringListScope&) = delete;
    CZIM_StringListScope& operator=(const CZIM_StringListScope&) = delete;
};

// GetXSTRItem; 1 when the item was read, else 0.
short ZIM_GetCSTRItem(CString& out, long list, long index);

// The size of the buffer that ZIM_GetCSTRItemTxt writes into, terminator included.
enum : long { kZIM_CSTRItemTxtSize = 256 };
// buf (size bytes) becomes empty and, when the item was read, receives its text, cut to
// size - 1 bytes and always terminated. 1 when the item was read (also when its text was
// cut), else 0; nothing is written for a null buf or a size below 1.
short ZIM_GetCSTRItemTxtMax(char* buf, long size, long list, long index);
// ZIM_GetCSTRItemTxtMax with size kZIM_CSTRItemTxtSize: buf must hold that many bytes.
short ZIM_GetCSTRItemTxt(char* buf, long list, long index);
