// UPrinting.cpp — the print job with the plug-ins' set-up providers and PostScript insertion
// procedures: the pages are exported as PostScript, then each section's insertions are placed
// after the comment that opens the section.
#include "layouthost/LHPrinting.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "layouthost/LHExport.h"
#include "QMExtensions.h"

namespace lh {

namespace {

// Runs a print job by exporting pages to a PostScript file and then rewriting that file with what
// the registered procedures add. RunPostScriptPrintJob leads the set-up providers through the job
// in a fixed order, handing them one shared PrintData, and reads the file's path back from it for
// the export. The insertion procedures are asked afterwards, section by section, while the
// exported text is copied. Both lists hold plain pointers they do not own, so a provider must be
// removed before it is destroyed.
struct Providers {
    std::vector<PrintSetupProvider*> setup;
    std::vector<PrintInsertPSProcProvider*> insert;
};

Providers& All()
{
    // Made on first use, so a provider may register even while other static objects are still
    // being set up.
    static Providers providers;
    return providers;
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item)
{
    // A provider added twice is kept once, so it is called once for each step.
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// What the procedures insert for a section.
std::string Insertions(DocumentSection section, unsigned long index)
{
    std::string bytes;
    // The loop walks a copy, so a procedure may add or remove providers while it runs. One removed
    // in mid-round is still called in that round and must live until it ends.
    for (PrintInsertPSProcProvider* p : std::vector<PrintInsertPSProcProvider*>(All().insert)) {
        unsigned char done = 0;
        InsertedBytes out, other;
        p->PrintInsertPSProc(done, section, index, out, other, nullptr);
        // Bytes count only when the procedure sets done; what it writes to other is dropped.
        if (done != 0 && !out.Bytes().empty()) {
            bytes += out.Bytes();
            // Ends the insertion with a line break, so the file's next line does not run on from
            // it.
            if (bytes.back() != '\n' && bytes.back() != '\r')
                bytes += '\n';
        }
    }
    return bytes;
}

// Places the insertions after the line of each section's opening comment.
std::string WithInsertions(const std::string& ps)
{
    std::string result;
    std::istringstream in(ps);
    std::string line;
    unsigned long page = 0;
    while (std::getline(in, line)) {
        result += line;
        // getline reaches the end of the input only on a last line without a line break, so none
        // is added there.
        if (!in.eof())
            result += '\n';
        // The whole line must match. Page set-ups are numbered from 0 in the order they come in
        // the file.
        if (line == "%%BeginProlog")
            result += Insertions(kPrologSection, 0);
        else if (line == "%%BeginSetup")
            result += Insertions(kDocumentSetupSection, 0);
        else if (line == "%%BeginPageSetup")
            result += Insertions(kPageSetupSection, page++);
    }
    return result;
}

ErrorCode InsertIntoFile(const std::string& path, std::string* error)
{
    FILE* in = QMOpenRegularFileToRead(path.c_str());
    std::string ps;
    bool readOk = in != nullptr;
    char buffer[65536];
    for (size_t n; readOk && (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        ps.append(buffer, n);
    if (in != nullptr) {
        readOk = ferror(in) == 0;
        fclose(in);
    }
    if (!readOk) {
        if (error != nullptr)
            *error = "cannot read " + path;
        return kFailure;
    }
    // The new text goes to a file beside the old one, since rename works only within one file
    // system; the process ID keeps two processes apart.
    std::string temp = path + ".insert-" + std::to_string(getpid());
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << WithInsertions(ps);
        if (!out.good()) {
            unlink(temp.c_str());
            if (error != nullptr)
                *error = "cannot write " + path;
            return kFailure;
        }
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        if (error != nullptr)
            *error = "cannot write " + path;
        return kFailure;
    }
    return kSuccess;
}

}  // namespace

size_t InsertedBytes::Write(const void* buffer, size_t count)
{
    if (buffer == nullptr)
        return 0;
    mBytes.append(static_cast<const char*>(buffer), count);
    return count;
}

void AddPrintSetupProvider(PrintSetupProvider* provider)
{
    AddOnce(All().setup, provider);
}

void RemovePrintSetupProvider(PrintSetupProvider* provider)
{
    RemoveFrom(All().setup, provider);
}

void AddPrintInsertPSProc(PrintInsertPSProcProvider* provider)
{
    AddOnce(All().insert, provider);
}

void RemovePrintInsertPSProc(PrintInsertPSProcProvider* provider)
{
    RemoveFrom(All().insert, provider);
}

ErrorCode RunPostScriptPrintJob(const Database& db, const std::string& file, long first, long last, std::string* error)
{
    // A copy, so each step calls the same providers even if one registers or leaves during the
    // job.
    const std::vector<PrintSetupProvider*> setup = All().setup;
    PrintData data;
    data.SetPostScriptFile(file);
    for (PrintSetupProvider* p : setup)
        p->StartPrintPub(&data);
    // Starts as go-ahead. If it is 0 after the UI steps, the job is cancelled: nothing is exported
    // and no error event is sent, but EndPrint still runs.
    short result = 1;
    for (PrintSetupProvider* p : setup)
        p->BeforePrintUI(result, &data);
    for (PrintSetupProvider* p : setup)
        p->AfterPrintUI(result, &data);
    ErrorCode err = kSuccess;
    if (result == 0) {
        err = kCancel;
        if (error != nullptr)
            *error = "print cancelled";
    } else {
        for (PrintSetupProvider* p : setup)
            p->BeforePrintLoop(&data);
        err = ExportPages(db, kExportPostScript, data.GetPostScriptFile(), first, last, error);
        // The insertions need the exported file, so they run only after a successful export.
        if (err == kSuccess)
            err = InsertIntoFile(data.GetPostScriptFile(), error);
        if (err != kSuccess)
            for (PrintSetupProvider* p : setup)
                p->PrintErrorEvent(err);
    }
    for (PrintSetupProvider* p : setup)
        p->EndPrint(&data);
    return err;
}

void ResetPrintProviders()
{
    All().setup.clear();
    All().insert.clear();
}

}  // namespace lh
