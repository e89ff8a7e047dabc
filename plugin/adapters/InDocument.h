// InDocument.h — CInDocument, the open documents (object identifier 10): counting, walking and
// activating them, their paths, new, open, save and close, PDF export and PostScript print of
// page ranges. A document crosses the interface as its database's 32-bit handle from the
// host's registry; -1 is none in results and the front document in arguments.
#pragma once
#include <cstdint>
#include <string>

#include "IOS_Document.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

// Set while a PostScript print to a file runs, with the file's name: the print set-up reads them.
extern int16_t gTolvaneSavingPostScriptFile;
extern lh::HostString gTolvaneSavingPosScripFileName;

// OpenDocument's flag: the document opens without a window.
constexpr long kOpenWithoutWindow = 0x1;

class CInDocument final : public IOS_Document {
public:
    CInDocument() = default;
    void Release() override { delete this; }
    short IsDocumentNew(long doc) override;
    short NewDocument(char* unused, char* height, char* width, short flag, long* docOut) override;
    short OpenDocument(char* path, long flags, long* docOut) override;
    short SaveDocument(long doc) override;
    short SaveDocumentAs(char* path, long doc) override;
    short CloseDocument(long doc) override;
    short CloseDocumentFlag(long doc, long flag) override;
    long CountDocs() override;
    short SetFrontMostDoc(long doc) override;
    short SetCurrentDoc(long doc) override;
    short SetupNextDoc() override;
    long NextDoc() override;
    long GetCurrentDoc() override;
    short GetDocPath(long doc, IOS_String* out) override;
    short ExportToPDF(long doc, char* path, long first, long last) override;
    short ExportToPostScript(long doc, char* file, char* style, long first, long last) override;
    short CopyPageContentFromDocument(char* path, long page, long, IOS_FixedValue* top, IOS_FixedValue* left,
                                      IOS_IntArray* out) override;
    short CopyCurboxToDocument(long, long, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }

    // The open document of a handle (-1: the front one), or null.
    static lh::Database* GetDocUIDRef(long doc);
    // Opens a layout window on the document (its root reference); 0, or -1 when the host
    // cannot.
    static short OpenView(const lh::UIDRef& document);
    // The document's file as a colon path, or its name when it was never saved; -1 when the
    // document is not open.
    static short GetDocPathAsPMString(long doc, lh::HostString& path);
    // Duplicates items of one document under a parent (spread layer or group) of another;
    // the copies become the copy list. The host's code.
    lh::ErrorCode ProcessDuplicateCmd(const lh::UIDList& items, const lh::UIDRef& target);
    const lh::UIDList& GetCopyList() const { return mCopyList; }
    // Prints pages `first` to `last` (resolved) of the document with a print style to a
    // PostScript file; the host's code, 1 for a missing piece.
    static lh::ErrorCode DoPrintDocument(lh::Database* db, const std::string& style, long first, long last,
                                         const lh::HostString& file);

private:
    int32_t mNext = 0;
    lh::UIDList mCopyList;
};
