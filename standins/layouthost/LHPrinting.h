// LHPrinting.h — the print job of the host and the plug-ins' part in it: print set-up
// providers hear the job's steps and may change its print data (the PostScript file it
// writes); PostScript insertion procedures write PostScript of their own into the sections
// of the job's output.
#pragma once
#include <cstdint>
#include <string>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHStream.h"

namespace lh {

// What a print job prints with.
class PrintData {
public:
    const std::string& GetPostScriptFile() const { return mPostScriptFile; }
    void SetPostScriptFile(const std::string& path) { mPostScriptFile = path; }

private:
    std::string mPostScriptFile;
};

// Each notification does nothing unless a provider overrides it. `result` of the print
// dialog's notifications starts at 1; a provider that leaves it 0 cancels the job.
class PrintSetupProvider {
public:
    virtual ~PrintSetupProvider() = default;
    virtual void StartPrintPub(PrintData*) {}
    virtual void BeforePrintUI(short& /*result*/, PrintData*) {}
    virtual void AfterPrintUI(short& /*result*/, PrintData*) {}
    virtual void BeforePrintLoop(PrintData*) {}
    virtual void EndPrint(PrintData*) {}
    virtual void PrintErrorEvent(ErrorCode) {}
};

// The byte sink handed to an insertion procedure: it keeps what is written; nothing to read.
class InsertedBytes final : public XferBytes {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t count) override;
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

// Sections of the PostScript output where procedures may insert: the prolog, the document
// set-up, and each page's set-up (index: the page's place in the job, from 0); other
// sections carry index 0.
enum DocumentSection : int32_t { kPrologSection = 0, kDocumentSetupSection = 1, kPageSetupSection = 2 };

class PrintInsertPSProcProvider {
public:
    virtual ~PrintInsertPSProcProvider() = default;
    virtual void GetInsertPSProcName(std::string& name) = 0;
    // Writes to `out` and sets `done` to 1 when it inserted something.
    virtual void PrintInsertPSProc(unsigned char& done, DocumentSection section, unsigned long index, XferBytes& out,
                                   XferBytes& other, void* clientData) = 0;
};

void AddPrintSetupProvider(PrintSetupProvider* provider);
void RemovePrintSetupProvider(PrintSetupProvider* provider);
void AddPrintInsertPSProc(PrintInsertPSProcProvider* provider);
void RemovePrintInsertPSProc(PrintInsertPSProcProvider* provider);

// The print job to a PostScript file: the providers hear the job start and the print dialog
// (which changes nothing itself); the pages go to the print data's PostScript file, with what
// the insertion procedures write placed at the start of each section. The export's code;
// kCancel when a provider cancelled.
ErrorCode RunPostScriptPrintJob(const Database& db, const std::string& file, long first, long last, std::string* error);

// Forgets every provider (a fresh host).
void ResetPrintProviders();

}  // namespace lh
