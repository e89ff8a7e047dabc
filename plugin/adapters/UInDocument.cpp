// UInDocument.cpp — CInDocument: the document list, paths, new/open/save/close, exports.
#include "InDocument.h"

#include <cstdlib>

#include "CSFile.h"
#include "IOS_String.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "InLibrary.h"
#include "layouthost/LHExport.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHSession.h"

// Opens, saves, closes, lists and exports the host's documents for callers that know them by a
// number. GetDocUIDRef turns that handle into a database, and the methods that need one fail when
// there is none. Incoming paths pass through FileOfPath, which makes host files of them, and both
// exports settle their pages in ResolveRange first. This flag and the name below are shared state
// that DoPrintDocument sets around a PostScript print. SetupNextDoc and NextDoc walk the open
// documents by the index in mNext, so the first has to be called before a new walk.
int16_t gTolvaneSavingPostScriptFile = 0;
// Keeps the last name after the print has ended; only the flag above tells whether a print is
// running.
lh::HostString gTolvaneSavingPosScripFileName;

namespace {

// A colon path in the system encoding as the core hands it over, made a host file.
bool FileOfPath(const char* path, CSFile& file)
{
    return path != nullptr && AbsolutePathToSysFile(lh::HostString::FromSystem(path), file);
}

// Resolves a page range of a document with `pages` pages: -1 is the first resp. the last
// page. A range that ends before it starts, or starts beyond the document, is refused; a
// last page beyond the document is cut to its last page.
bool ResolveRange(long pages, long& first, long& last)
{
    if (first == -1)
        first = 1;
    if (last == -1)
        last = pages;
    // Tested after -1 has been replaced and before the cut. With 8 pages, -1 to -1 becomes 1 to 8
    // and 3 to 20 becomes 3 to 8, while 9 to -1 becomes 9 to 8 and is refused. A document with no
    // pages is refused too, as its last page would be 0.
    if (last < first || first < 1 || first > pages)
        return false;
    if (last > pages)
        last = pages;
    return true;
}

// The whole number a text starts with (a size in points); false for no text or no number.
bool WholeNumber(const char* text, long& value)
{
    if (text == nullptr || *text == 0)
        return false;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // No digits leave end at the start of the text. Text after the digits is ignored, so "842.5"
    // gives 842. A number too large for a long comes back from strtol as LONG_MAX and falls to the
    // upper limit.
    if (end == text || v <= 0 || v > 100000)
        return false;
    value = v;
    return true;
}

}  // namespace

lh::Database* CInDocument::GetDocUIDRef(long doc)
{
    return inGetDocumentByHandle(doc);
}

short CInDocument::GetDocPathAsPMString(long doc, lh::HostString& path)
{
    lh::Database* db = GetDocUIDRef(doc);
    if (db == nullptr)
        return -1;
    // A document without a path, such as one not yet saved, answers with its name instead. Both
    // kinds are normalized below, so callers get one form of accented characters.
    if (!db->GetPath().empty()) {
        CSFile file;
        file.path = db->GetPath();
        if (!SysFileToPMString(file, path))
            return -1;
    } else {
        path = lh::HostString::FromUTF8(db->GetName());
    }
    NormalizeUnComposedUnicodeChars(path);
    return 0;
}

short CInDocument::IsDocumentNew(long doc)
{
    lh::Database* db = GetDocUIDRef(doc);
    // An unknown handle answers 0, the same as a document that is not new.
    return db != nullptr && db->IsNew() ? 1 : 0;
}

// The host makes a document from its shared page setup, so the wanted size is put there for the
// call and the old setup is put back. The first argument is not used.
short CInDocument::NewDocument(char*, char* height, char* width, short flag, long* docOut)
{
    if (docOut == nullptr)
        return -1;
    lh::PageSetupPrefs saved = lh::PageSetup();
    lh::PageSetupPrefs setup = saved;
    long value = 0;
    // A text that is not a usable number leaves the setup's own height in force; the width below
    // works the same way.
    if (WholeNumber(height, value))
        setup.height = static_cast<lh::PMReal>(value);
    if (WholeNumber(width, value))
        setup.width = static_cast<lh::PMReal>(value);
    // Flag 1 asks for facing pages, two pages to a spread; a new document starts with one page.
    setup.facingPages = flag == 1;
    setup.pages = 1;
    lh::PageSetup() = setup;
    lh::Database* db = lh::Application::Get().NewDocument();
    // Restored before the result is tested, so a failed creation does not leave the changed setup
    // behind either.
    lh::PageSetup() = saved;
    if (db == nullptr)
        return -1;
    *docOut = inGetDocumentHandle(db);
    return 0;
}

short CInDocument::OpenDocument(char* path, long flags, long* docOut)
{
    CSFile file;
    if (docOut == nullptr || !FileOfPath(path, file) || !DoesFileExist(file))
        return -1;
    // Libraries take their own route: the path goes on unconverted, because CInLibrary takes the
    // core's form, and the flags have no effect on them.
    if (lh::IsLibraryFile(file.path)) {
        CInLibrary library;
        return library.Open(path, docOut);
    }
    std::string error;
    lh::Database* db = lh::Application::Get().OpenDocument(file.path, &error, false);
    if (db == nullptr)
        return -1;
    *docOut = inGetDocumentHandle(db);
    // Flag 0x1: the document stays without a window.
    if ((flags & kOpenWithoutWindow) != 0)
        return 0;
    // The caller asked for a window, so a document whose view cannot be opened is closed again
    // rather than left open unseen.
    if (OpenView({db, lh::Database::kRootUID}) != 0) {
        CloseDocument(*docOut);
        return -1;
    }
    return 0;
}

short CInDocument::OpenView(const lh::UIDRef& document)
{
    return document.IsNull() || lh::Application::Get().OpenView(document.db) != lh::kSuccess ? -1 : 0;
}

// Saves under the present name by passing no path.
short CInDocument::SaveDocument(long doc)
{
    return SaveDocumentAs(nullptr, doc);
}

short CInDocument::SaveDocumentAs(char* path, long doc)
{
    lh::Database* db = GetDocUIDRef(doc);
    if (db == nullptr)
        return -1;
    CSFile file;
    // Only a path that was given can fail here. With none, file.path stays empty and is handed to
    // the host that way.
    if (path != nullptr && !FileOfPath(path, file))
        return -1;
    std::string error;
    return lh::Application::Get().SaveDocument(db, file.path, &error) == lh::kSuccess ? 0 : -1;
}

short CInDocument::CloseDocument(long doc)
{
    lh::Database* db = GetDocUIDRef(doc);
    if (db == nullptr)
        return -1;
    return lh::Application::Get().CloseDocument(db) == lh::kSuccess ? 0 : -1;
}

short CInDocument::CloseDocumentFlag(long doc, long)
{
    return CloseDocument(doc);
}

long CInDocument::CountDocs()
{
    return lh::Application::Get().DocumentCount();
}

short CInDocument::SetFrontMostDoc(long doc)
{
    lh::Database* db = GetDocUIDRef(doc);
    if (db == nullptr)
        return -1;
    lh::Application::Get().SetFrontDocument(db);
    return 0;
}

short CInDocument::SetCurrentDoc(long doc)
{
    return SetFrontMostDoc(doc);
}

short CInDocument::SetupNextDoc()
{
    mNext = 0;
    return 0;
}

// Returns the handle at the current index and steps on. Past the last document it gives -1 and
// leaves the index where it is, so further calls give -1 until a document is added or SetupNextDoc
// starts over.
long CInDocument::NextDoc()
{
    lh::Database* db = lh::Application::Get().DocumentAt(mNext);
    if (db == nullptr)
        return -1;
    ++mNext;
    return inGetDocumentHandle(db);
}

long CInDocument::GetCurrentDoc()
{
    return inGetDocumentHandle(inGetFrontDocument());
}

short CInDocument::GetDocPath(long doc, IOS_String* out)
{
    lh::HostString path;
    if (out == nullptr || GetDocPathAsPMString(doc, path) != 0)
        return -1;
    std::string system = path.GrabCString();
    out->Set(system.data());
    return 0;
}

short CInDocument::ExportToPDF(long doc, char* path, long first, long last)
{
    lh::Database* db = GetDocUIDRef(doc);
    // The range is settled first, because first and last are passed by value and changed in place
    // to real page numbers for the export below.
    if (db == nullptr || !ResolveRange(CInLayoutHelpers::GetPageCountFromDoc(*db), first, last))
        return -1;
    CSFile file;
    if (!FileOfPath(path, file))
        return -1;
    std::string error;
    return lh::ExportPages(*db, lh::kExportPDF, file.path, first, last, &error) == lh::kSuccess ? 0 : -1;
}

short CInDocument::ExportToPostScript(long doc, char* file, char* style, long first, long last)
{
    if (file == nullptr || style == nullptr)
        return -1;
    lh::Database* db = GetDocUIDRef(doc);
    if (db == nullptr || !ResolveRange(CInLayoutHelpers::GetPageCountFromDoc(*db), first, last))
        return -1;
    std::string styleName = lh::HostString::FromSystem(style).GetUTF8();
    // An unknown style stops the export here, before the print flag is touched.
    if (lh::FindPrintStyle(styleName) < 0)
        return -1;
    return DoPrintDocument(db, styleName, first, last, lh::HostString::FromSystem(file)) == 0 ? 0 : -1;
}

// Prints a range that the caller has already resolved; the page numbers are not checked here.
// Unlike the export methods it returns the host's error code, with 1 for its own refusals.
lh::ErrorCode CInDocument::DoPrintDocument(lh::Database* db, const std::string& style, long first, long last,
                                           const lh::HostString& file)
{
    if (db == nullptr)
        return 1;
    // An empty style name stands for the default style, which must exist as well.
    std::string name = style.empty() ? "kPrSt_DefaultName" : style;
    if (lh::FindPrintStyle(name) < 0)
        return 1;
    CSFile target;
    if (!AbsolutePathToSysFile(file, target))
        return 1;
    // Set only once all checks have passed, so no early return can leave the flag on. It is
    // cleared right after the print, whether that succeeded or not.
    gTolvaneSavingPostScriptFile = 1;
    gTolvaneSavingPosScripFileName = file;
    std::string error;
    lh::ErrorCode err = lh::PrintToPostScriptFile(*db, name, first, last, target.path, &error);
    gTolvaneSavingPostScriptFile = 0;
    return err;
}

lh::ErrorCode CInDocument::ProcessDuplicateCmd(const lh::UIDList& items, const lh::UIDRef& target)
{
    if (items.GetDataBase() == nullptr || target.IsNull())
        return lh::kFailure;
    std::vector<lh::UID> copies;
    lh::ErrorCode err = lh::DuplicateItems(*items.GetDataBase(), items.UIDs(), *target.db, target.uid, {0, 0}, &copies);
    // Replaced only on success, so a failed duplication keeps the previous list. The copies belong
    // to the target's database, not the source's.
    if (err == lh::kSuccess)
        mCopyList = lh::UIDList(target.db, copies);
    return err;
}

short CInDocument::CopyPageContentFromDocument(char* path, long page, long unused, IOS_FixedValue* top,
                                               IOS_FixedValue* left, IOS_IntArray* out)
{
    CInLibrary library;
    return library.CopyPageContentFromDocument(path, page, unused, top, left, out);
}
