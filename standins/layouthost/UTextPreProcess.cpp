// UTextPreProcess.cpp — the registry of text command pre-processors and the calls the text
// commands make into it.
#include "layouthost/LHTextPreProcess.h"

#include <algorithm>
#include <vector>

#include "layouthost/LHCommands.h"

namespace lh {

namespace {

std::vector<TextCommandPreProcess*>& PreProcesses()
{
    static std::vector<TextCommandPreProcess*> list;
    return list;
}

// Asks each pre-processor (a copy of the list: one may remove itself) until the global error
// code is set.
template <class Ask>
ErrorCode AskAll(Ask ask)
{
    std::vector<TextCommandPreProcess*> list = PreProcesses();
    for (TextCommandPreProcess* p : list) {
        ask(*p);
        if (ErrorCode err = GetGlobalErrorCode(); err != kSuccess)
            return err;
    }
    return kSuccess;
}

}  // namespace

void AddTextPreProcess(TextCommandPreProcess* preProcess)
{
    std::vector<TextCommandPreProcess*>& list = PreProcesses();
    if (preProcess != nullptr && std::find(list.begin(), list.end(), preProcess) == list.end())
        list.push_back(preProcess);
}

void RemoveTextPreProcess(TextCommandPreProcess* preProcess)
{
    std::vector<TextCommandPreProcess*>& list = PreProcesses();
    list.erase(std::remove(list.begin(), list.end(), preProcess), list.end());
}

ErrorCode PreProcessDelete(const UIDRef& story, int32_t& start, int32_t& end)
{
    return AskAll([&](TextCommandPreProcess& p) { p.DeletePreProcess(story, start, end); });
}

ErrorCode PreProcessInsert(const UIDRef& story, int32_t& position, const WideString& text)
{
    return AskAll([&](TextCommandPreProcess& p) { p.InsertPreProcess(story, position, &text); });
}

ErrorCode PreProcessReplace(const UIDRef& story, int32_t& start, int32_t& end, const WideString& text)
{
    return AskAll([&](TextCommandPreProcess& p) { p.ReplacePreProcess(story, start, end, &text); });
}

void ResetTextPreProcesses()
{
    PreProcesses().clear();
}

}  // namespace lh
