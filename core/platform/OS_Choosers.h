// OS_Choosers.h — the modal file and folder choosers as plain OS_ functions: the chosen
// paths as colon paths, a carriage return after each when there are several.
#pragma once
#include "IOS_String.h"
#include "IOS_WString.h"

// A get-file chooser showing folders and the files that pass the filter text (see
// OS_ChooserFilter.h); several files when asked. 1 when a file was chosen, else 0 (out empty).
short OS_SelectFile(IOS_String* out, char* prompt, char* filter, short several);
short OS_ResSelectFile(IOS_String* out, short listId, short promptIndex, short filterIndex, short several);
// A put-file chooser: out becomes the chosen folder joined with the typed name. 1 or 0.
short OS_AskForFile(IOS_String* out, char* title, char* name, char* filter);
short OS_ResAskForFile(IOS_String* out, short listId, short titleIndex, short nameIndex, short filterIndex);
// The file-system service's choosers.
short OS_SelectFileW(IOS_WString* out, IOS_WString* prompt, IOS_WString* filter);
short OS_ResSelectFileW(IOS_WString* out, short listId, short promptIndex, short filterIndex, short several);
short OS_SelectFolderW(IOS_WString* out, IOS_WString* prompt);
short OS_SelectFolder(IOS_String* out, char* prompt);
short OS_ResSelectFolder(IOS_String* out, short listId, short index);
short OS_ResSelectFolderW(IOS_WString* out, short listId, short index);
