// LHExport.h — a document's pages exported to PDF and to PostScript through cairo: one
// output page per document page at its size, master items first, then the page's items back
// to front; frames drawn as their outlines and placed pictures drawn clipped to their frames.
#pragma once
#include <string>

#include "layouthost/LHDatabase.h"

namespace lh {

enum ExportKind { kExportPDF = 0, kExportPostScript = 1 };

// Pages `first` to `last` are numbered from 1; -1 stands for the first resp. the last page.
// A last page before the first fails; a last page beyond the document is cut to its last
// page. Writes through a temporary file beside the target; `error` says why on failure.
ErrorCode ExportPages(const Database& db, ExportKind kind, const std::string& path, long first, long last, std::string* error);

// Resolves a page range as above; false when it is empty or the document has no pages.
bool ResolvePageRange(const Database& db, long& first, long& last);

}  // namespace lh
