// OS_Shell.h — handing a document to the system to be opened with its default application.
#pragma once

// Opens the document at the full colon path with its default application: 0, or the
// system's error (29301 or a path error when the path names nothing the system can reach).
// Nothing is run through a shell: the request goes to the system as a file URL.
short OS_ShellOpenDocument(char* path);
