// UInstallJournal.h — CInstallJournal, the record of every change the copy engine makes to
// the disk while it installs: items it put where nothing was, items it moved aside before
// replacing or removing them, and modes it changed. A failed or cancelled installation is
// undone from it, newest change first; a successful one deletes what was moved aside.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class CString;

class CInstallJournal {
public:
    // Remembers the mode of the item at the colon path (not of what a link leads to), so
    // that Undo sets it back. Nothing is recorded when nothing, or a link, is there.
    void KeepMode(CString& path);
    // Moves the item at the colon path aside, under an unused hidden name in its own folder;
    // Undo puts it back, Commit deletes it. A link is moved, never followed. 0 when nothing
    // was there or the item was moved; else the rename's error, and the item stays.
    short MoveAside(CString& path);
    // Notes that the installation made a new item (file, bundle or folder) at the colon path,
    // where nothing was before; Undo deletes it with everything inside it.
    void Added(CString& path);

    // Undoes every recorded change, newest first, and forgets them. 0, or the error of the
    // first change that could not be undone (the others are undone all the same); each such
    // change is recorded in the error log.
    short Undo();
    // Deletes the items moved aside and forgets every change.
    void Commit();

    size_t Count() const { return mChanges.size(); }

private:
    enum Kind { kModeChanged, kMovedAside, kAdded };
    struct Change {
        Kind kind;
        std::string path;    // colon path of the item
        std::string aside;   // colon path it was moved to (kMovedAside)
        mode_t mode;         // its mode before (kModeChanged)
    };
    std::vector<Change> mChanges;
};
