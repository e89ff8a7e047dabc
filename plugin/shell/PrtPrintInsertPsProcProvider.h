// PrtPrintInsertPsProcProvider.h — the PostScript insertion procedure: at the start of the
// document set-up of a print job it writes a pdfmark DOCINFO block with the main object's
// document name, creation date and user name, so that a PDF distilled from the PostScript
// carries the document information.
#pragma once
#include <string>

#include "layouthost/LHPrinting.h"

// The block: nine lines, each ended by a carriage return; the three values go into the %s.
extern const char kPrtPSInsertString[];

class PrtPrintInsertPsProcProvider final : public lh::PrintInsertPSProcProvider {
public:
    void Setup() {}
    void GetInsertPSProcName(std::string& name) override;
    void GetClientData(void**) {}
    // Writes the block for section 1 with the index 0 while the main object exists; `done` 1
    // when it did.
    void PrintInsertPSProc(unsigned char& done, lh::DocumentSection section, unsigned long index, lh::XferBytes& out,
                           lh::XferBytes& other, void* clientData) override;

    // The block for the three values (8-bit, Mac Roman): each converted to ISO Latin-1 (a
    // character without a Latin-1 form becomes '?') and written as a PostScript string, with
    // backslashes and parentheses escaped; long values are cut so that the block stays within
    // 1023 bytes.
    static std::string FormatDocInfo(const std::string& name, const std::string& date, const std::string& user);
};
