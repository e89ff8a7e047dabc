// MoreFilesX.h — the File Manager helpers that the platform's sample code supplied and the
// system calls by these names: deleting a folder's contents, bumping a modification date,
// and copying a file (both forks and its Finder information) or a whole folder.
//
// Copying and deleting work below one given item only: a symbolic link is copied or removed
// as a link and never entered, and every step names its item relative to a folder opened
// without following links, so an item swapped for a link meanwhile cannot lead outside.
#pragma once
#include "CoreServices/Files.h"

// Deletes everything inside the folder and keeps the folder. Locked files and folders that
// refuse writing go too. A symbolic link or a file in the folder's place is errFSNotAFolder
// and nothing is deleted. A file with an open fork stays (fBsyErr); the rest is still deleted
// and the first error is the result.
OSErr FSDeleteContainerContents(const FSRef* container);

// Sets the item's content modification date to now, or one second later when it already
// shows this second, so that a change within the same second is still seen.
OSErr FSBumpDate(const FSRef* ref);

// Copies source into the folder destDir under copyName (null or empty: the source's own
// name). A file takes its data, resource fork, Finder information, permissions and dates;
// a folder everything inside it. An item of that name in destDir is replaced, but only once
// the copy is complete: a failed copy leaves the destination as it was. paramErr when the
// copy would land inside the source or replace a folder that holds the source; fBsyErr
// when a file to be replaced has an open fork; notAFileErr for a device or pipe in the
// source. newRef (may be null) receives the copy's reference.
OSErr FSCopyObject(const FSRef* source, const FSRef* destDir, UniCharCount nameLength, const UniChar* copyName,
                   FSRef* newRef);
