// OS_Shell.h — handing web pages, documents and folders to the system to be opened with
// their default applications.
#pragma once

// Opens the document at the full colon path with its default application: 0, or the
// system's error (29301 or a path error when the path names nothing the system can reach).
// Nothing is run through a shell: the request goes to the system as a file URL.
short OS_ShellOpenDocument(char* path);

// Opens the URL text (Mac Roman) with its default application: the system's result, 0 when
// no URL can be made from the text.
short OS_ShellOpenWebpage(char* url);
// Opens the folder at the colon path as OS_ShellOpenDocument does.
short OS_ShellShowFolder(char* path);
// Nothing to do here: 0.
short OS_ShellSearchFile();
