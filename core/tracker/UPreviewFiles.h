// UPreviewFiles.h — the preview files of the main window: the preview a host answer carries is
// written into the product's preview folder once per distinct preview, and every picture or
// found file with the same preview bytes shares that file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

// The preview files the product wrote, by the bytes that made them; the product object keeps
// one (CQuillmoorMain::GetPreviewFiles).
class CPreviewFiles {
public:
    // Sets path to the preview file of the answer's preview bytes (the image information
    // answer's preview and its length) in the folder, writing the file when these bytes have
    // none there yet. 0 with an empty path when the bytes give no picture; kZIMErr_Missing
    // without an answer or the picture tools, kZIMErr_NoPreview (empty path) when no file name
    // could be had in the folder.
    ZIMErr FileFor(CB_LLArray* answer, CString& folder, CString& path);
    // Forgets every file written so far: their folder was emptied or made anew.
    void Forget() { mFiles.clear(); }
    // The preview folder inside the temporary folder (as CQuillmoorMain::GetTempFolder makes
    // it), kept while the temporary folder stays the same: every picture shown asks for it.
    CString& FolderIn(const char* temporary);
    // How many files the picture tools wrote since this object was made.
    long Written() const { return mWritten; }

private:
    // Two independent 64-bit hashes of the bytes with their size and the length item:
    // previews that agree in all of them are taken for the same picture.
    struct Key {
        uint64_t words = 0;
        uint64_t other = 0;
        size_t size = 0;
        long length = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return static_cast<size_t>(key.words ^ (key.other >> 1)); }
    };
    struct File {
        std::string folder;
        std::string path;  // empty: these bytes give no picture
    };
    static Key KeyOf(const char* bytes, size_t size, long length);
    // KeyOf, taken from the last preview asked when these are its bytes: pictures shown one
    // after another often have the same preview (every picture of one size whose file is
    // gone), and comparing the bytes costs a fraction of hashing them.
    Key KeyOfNext(const char* bytes, size_t size, long length);

    std::unordered_map<Key, File, KeyHash> mFiles;
    std::string mLastBytes;  // the last preview's bytes when small enough to keep
    Key mLastKey;
    bool mLastKept = false;
    std::string mTemporary;  // the temporary folder mFolder was made of
    bool mFolderMade = false;
    CString mFolder;
    long mWritten = 0;
};

// CPreviewFiles::FileFor with the product's preview folder and files.
ZIMErr QM_PreviewFileFor(CB_LLArray* answer, CString& path);

// Forgets the product's preview files: their folder was emptied or made anew.
void QM_ForgetPreviewFiles();
