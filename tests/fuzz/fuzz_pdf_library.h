// fuzz_pdf_library.h — what the fuzz targets that open PDF documents share: one small
// document kept open for the life of the process. The PDF library reads its tables of
// character names from disk whenever the first document of the process opens after the last
// one closed, which would be on every run; with one document always open it reads them once.
#pragma once
#include <cstdlib>
#include <cstring>

#include <CoreGraphics/CoreGraphics.h>

inline void QM_FuzzKeepPdfLibraryOpen()
{
    static const char kPage[] =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >> endobj\n"
        "trailer << /Root 1 0 R >>\n%%EOF\n";
    static CGPDFDocumentRef kept = [] {
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(kPage), static_cast<CFIndex>(strlen(kPage)));
        CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
        CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(provider);
        CGDataProviderRelease(provider);
        CFRelease(data);
        if (document == nullptr)
            abort();
        return document;   // never released
    }();
    (void)kept;
}
