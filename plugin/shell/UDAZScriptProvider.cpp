// UDAZScriptProvider.cpp — DAZScriptProvider: the 'ZMda' property on page items, pages and
// documents, and the registration of the plug-in's script providers.
#include "DAZScriptProvider.h"

#include <vector>

#include "InHelpers.h"
#include "InLayoutQueries.h"
#include "InTable.h"
#include "StreamingBytes.h"
#include "ZMData.h"
#include "layouthost/LHInterface.h"

namespace {

// The persistent form is written into a buffer of this size to start with.
constexpr long kStreamCapacity = 4096;

DAZScriptProvider gDataProvider;
DAZPrefsScriptProvider gPrefsProvider;

// A get: the store as hexadecimal text, appended to the answers unless it is empty.
void AnswerStore(IZMData& store, lh::ScriptRequest& request)
{
    CStreamingBytes bytes(kStreamCapacity);
    lh::Stream out = lh::Stream::ForWritingTo(&bytes);
    store.UpdateStream(&out);
    if (bytes.GetSize() == 0)
        return;
    std::string hex(2 * bytes.GetSize(), '\0');
    inBytesToHexDump(hex.data(), reinterpret_cast<const char*>(bytes.GetBuffer()), static_cast<long>(bytes.GetSize()));
    request.answers.push_back(lh::HostString::FromUTF8(hex));
}

}  // namespace

lh::ErrorCode DAZScriptProvider::AccessProperty(lh::ScriptID property, lh::ScriptRequest& request)
{
    if (property != kZMdaProperty)
        return lh::kScriptUnknownProperty;
    lh::ErrorCode result = AccessDAZDataProperty(property, request);
    return result == 1 ? kTolvaneScriptError : result;
}

lh::ErrorCode DAZScriptProvider::GetPMString(lh::HostString& out, lh::ScriptID property, lh::ScriptRequest& request,
                                            short required)
{
    lh::ErrorCode result = request.hasValue ? lh::kSuccess : 1;
    if (result == lh::kSuccess)
        out = request.value;
    else if (required)
        result = lh::RecordMissingParameter(request, property);
    return result;
}

lh::ErrorCode DAZScriptProvider::AccessDAZDataProperty(lh::ScriptID property, lh::ScriptRequest& request)
{
    lh::UIDList targets = request.targets;
    if (targets.IsEmpty() || targets.GetDataBase() == nullptr)
        return 1;
    // A target that is no page item stands for the table of the selection's cell focus.
    lh::UID table = lh::kInvalidUID;
    if (targets.At(0) == lh::kInvalidUID) {
        lh::Selection focus = lh::CurrentSelection();
        if (focus.kind != lh::kTableSelection || focus.document == nullptr || !inIsTableBox(*focus.document, focus.table))
            return 1;
        table = focus.table;
        targets = lh::UIDList(focus.document, {table});
    }
    lh::ErrorCode result = 1;
    for (long i = 0; i < targets.Length(); ++i) {
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom(targets.GetRef(i));
        if (store == nullptr)
            return lh::kScriptTargetLacksInterface;
        if (!request.set) {
            AnswerStore(*store, request);
            result = lh::kSuccess;
            continue;
        }
        lh::HostString text;
        lh::ErrorCode err = GetPMString(text, property, request, 1);
        if (err != lh::kSuccess)
            return err;
        long count = inGetStringLength(text) / 2;
        if (count == 0)
            continue;
        std::string digits = text.GetUTF8();
        std::vector<char> bytes(static_cast<size_t>(count));
        inHexDumpToBytes(digits.c_str(), bytes.data(), count);
        lh::Stream in = lh::Stream::ForReading(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        store->UpdateStream(&in);
        store->SetDirtyFlag();
        // The table's cells take their stores back from the record the new store holds.
        if (table != lh::kInvalidUID) {
            CInTable adapter;
            if (adapter.Initalize(table) == 0)
                adapter.RestoreFromSuperSlug();
        }
        result = lh::kSuccess;
    }
    return result;
}

void inRegisterScriptProviders()
{
    lh::RegisterScriptProvider(kZMdaProperty, false, &gDataProvider);
    lh::RegisterScriptProvider(kZMdaProperty, true, &gPrefsProvider);
    DAZErrorStringService::Register();
}

void inUnregisterScriptProviders()
{
    lh::UnregisterScriptProvider(&gDataProvider);
    lh::UnregisterScriptProvider(&gPrefsProvider);
}
