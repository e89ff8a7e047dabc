// IMAC_XMLQuery.cpp — the XML query service: documents, result lists and nodes are the Cocoa
// bridge's references, handed back to it when replaced or when the object ends.
#include "platform/IMAC_XMLQuery.h"

#include <new>

#include "foundation/IUNI_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UMacFStringRef.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/ZIM_ServiceURLs.h"

namespace {

// Parses XML from memory or a file, runs queries on it and hands out results as text or as further
// query objects. A load replaces the document and drops the result list and node that came from
// the earlier one. A query then fills the result list, the two next-result methods step through
// that one list, and the node getters need a current node, which stepping by cursor sets. Bridge
// references sit in three members changed through their setters, so each has one owner. Loads and
// queries start a fresh error text, which stays readable until the next one.
const char* const kSourceFile = "zim3/Zim/OSHelpTools/IMAC_XMLQuery";
const long kCheckFlags = 0x4008;  // the logging facade's error checks
const long kCheckSource = 2;

// Moves a new platform string into out and releases it; nothing for null.
void TakeString(IOS_WString* out, CFStringRef text)
{
    // A null text leaves out untouched, so callers can pass on a lookup that found nothing without
    // testing it first.
    if (text == nullptr)
        return;
    if (out != nullptr)
        ZIM_CFString2IOS_WString(out, text);
    // Released even when out is null, since the caller has given the reference away.
    CFRelease(text);
}

// Takes every carriage return out of the text itself.
void RemoveReturns(IOS_WString* text)
{
    // Runs from the end because a deletion shifts the characters behind it: with "a", two returns
    // and "b", index 2 goes, then index 1, leaving "ab". A forward loop would step over the second
    // return.
    for (long i = text->Len() - 1; i >= 0; --i)
        if (text->GetChar(i) == '\r')
            text->Del(i, 1);
}

}  // namespace

IMAC_XMLQuery::~IMAC_XMLQuery()
{
    // Passing null to a setter frees the held reference and leaves the member empty.
    SetDocument(nullptr);
    SetResults(nullptr);
    SetNode(nullptr);
    if (mLastError != nullptr)
        CFRelease(mLastError);
}

void IMAC_XMLQuery::Release()
{
    delete this;
}

void IMAC_XMLQuery::NewErrorText()
{
    if (mLastError != nullptr)
        CFRelease(mLastError);
    // The 0 sets no length limit, so the bridge can write a description of any size into it.
    mLastError = CFStringCreateMutable(nullptr, 0);
}

void IMAC_XMLQuery::SetDocument(ZIM_XmlDocRef document)
{
    // The old reference is freed before the new one is stored, so the caller must hand over a
    // reference of its own, never the one already held here.
    if (mDocument != nullptr)
        Wrapper_Free_ZIM_XmlDocRef(mDocument);
    mDocument = document;
}

void IMAC_XMLQuery::SetResults(ZIM_XmlQueryRef results)
{
    if (mResults != nullptr)
        Wrapper_Free_ZIM_XmlQueryRef(mResults);
    mResults = results;
}

void IMAC_XMLQuery::SetNode(ZIM_XmlNodeRef node)
{
    if (mNode != nullptr)
        Wrapper_Free_ZIM_XmlNodeRef(mNode);
    mNode = node;
}

void IMAC_XMLQuery::Initalize(void* document, void* results, void* node)
{
    // Without a document the present one stays and no error text is made, while results and node
    // below are replaced in either case.
    if (document != nullptr) {
        NewErrorText();
        SetDocument(WrapperNSXMLDocument_initWithRootElement(nullptr, static_cast<ZIM_XmlDocRef>(document)));
    }
    SetResults(static_cast<ZIM_XmlQueryRef>(results));
    SetNode(static_cast<ZIM_XmlNodeRef>(node));
}

short IMAC_XMLQuery::InitXMLFromMem(unsigned char* text)
{
    // Parsed for real: a text that gives no document is an error, never a silent success.
    NewErrorText();
    if (text == nullptr)
        return ZIM_Fail(kZIMErr_NotSupported);
    CFStringRef xml = CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(text), kCFStringEncodingUTF8);
    // Bytes that are not valid UTF-8 give no string. This return, like the one for null text,
    // comes before TakeDocument, so the earlier document, results and node stay in place.
    if (xml == nullptr)
        return ZIM_Fail(kZIMErr_ConversionFailed);
    short err = 0;
    ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithXMLString(&err, xml, 0, mLastError);
    CFRelease(xml);
    return TakeDocument(doc, err);
}

short IMAC_XMLQuery::TakeDocument(ZIM_XmlDocRef document, short err)
{
    SetResults(nullptr);
    SetNode(nullptr);
    SetDocument(document);
    // An error from the engine is kept as it is; only a missing document with err 0 is turned into
    // kZIMErr_Missing.
    if (document == nullptr && err == 0)
        err = kZIMErr_Missing;
    return ZIM_Fail(err);
}

short IMAC_XMLQuery::InitXMLFromFile(IOS_WString* path)
{
    NewErrorText();
    CFURLRef file = nullptr;
    // A path that gives no URL ends the call with the held document untouched, whereas a failed
    // parse further down replaces it with none.
    short err = ZIM_FileURLForPath(path, false, &file);
    if (err != 0)
        return ZIM_Fail(err);
    short xmlErr = 0;
    ZIM_XmlDocRef doc = WrapperNSXMLDocument_initWithContentsOfURL(&xmlErr, file, 0, mLastError);
    if (file != nullptr)
        CFRelease(file);
    CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "mXmlRef", doc);
    return TakeDocument(doc, xmlErr);
}

short IMAC_XMLQuery::ExecuteQuery(IOS_WString* query)
{
    if (query == nullptr)
        return ZIM_Fail(kZIMErr_NotSupported);
    // The caller's query loses its carriage returns for good: callers read it back as it ran.
    RemoveReturns(query);
    // Converted only after the returns are gone, so the engine sees the same text the caller gets
    // back.
    CMacFStringRef text(query);
    NewErrorText();
    short err = 0;
    ZIM_XmlQueryRef results = nullptr;
    if (mDocument != nullptr || mNode != nullptr)
        results = Wrapper_ObjectsForXQuery(&err, text.Get(), mDocument, nullptr, mNode, mLastError);
    // Done even after a failed query, so results of an earlier query cannot be read as those of
    // this one.
    SetResults(results);
    return ZIM_Fail(err);
}

short IMAC_XMLQuery::NextNodeResultAsXML(IOS_WString* out)
{
    ZIM_XmlNodeRef node = Wrapper_NextObjectsNodeXQuery(mResults);
    if (node == nullptr)
        return kXMLQueryNoMoreResults;
    CFStringRef text = Wrapper_NodeAsXML(node);
    // The node is only needed for its text; unlike the cursor method, this one leaves the current
    // node alone.
    Wrapper_Free_ZIM_XmlNodeRef(node);
    if (text == nullptr)
        return kXMLQueryNoMoreResults;
    TakeString(out, text);
    return 0;
}

IOS_XMLQuery* IMAC_XMLQuery::NextNodeResultAsCursor()
{
    ZIM_XmlNodeRef node = Wrapper_NextObjectsNodeXQuery(mResults);
    if (node == nullptr)
        return nullptr;
    // This object takes over the reference first, so the node is still owned and freed later if no
    // cursor can be made.
    SetNode(node);
    IMAC_XMLQuery* cursor = new (std::nothrow) IMAC_XMLQuery();
    if (cursor == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    // The new object holds its own reference to the node.
    cursor->Initalize(nullptr, nullptr, const_cast<void*>(CFRetain(node)));
    return cursor;
}

short IMAC_XMLQuery::GetNodeAsXMLString(IOS_WString* out)
{
    CFStringRef text = mNode != nullptr ? Wrapper_NodeAsXML(mNode) : nullptr;
    if (CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "(char *) attributeValue", text))
        return kZIMErr_Missing;
    TakeString(out, text);
    return 0;
}

short IMAC_XMLQuery::RunOnNode(IOS_WString* out, CFStringRef query)
{
    short err = 0;
    // Without a node or query nothing runs: err stays 0 and out keeps its text.
    CFStringRef value = mNode != nullptr && query != nullptr ? Wrapper_GetNodeItem(&err, query, mNode) : nullptr;
    TakeString(out, value);
    return err;
}

short IMAC_XMLQuery::GetAttribute(IOS_WString* out, IOS_WString* name)
{
    if (name == nullptr)
        return ZIM_Fail(kZIMErr_NotSupported);
    IUNI_WString query;
    query.AddASCII(const_cast<char*>("./@"));
    query.Add(name->Get(), 0);
    // For the name "id" the query reads "./@id", an attribute of the current node itself.
    CMacFStringRef text(&query);
    return RunOnNode(out, text.Get());
}

short IMAC_XMLQuery::GetElement(IOS_WString* out, IOS_WString* query)
{
    if (query == nullptr)
        return ZIM_Fail(kZIMErr_NotSupported);
    CMacFStringRef text(query);
    short err = 0;
    CFStringRef value = mNode != nullptr && text.Get() != nullptr ? Wrapper_GetNodeItem(&err, text.Get(), mNode) : nullptr;
    // A missing element is reported to the log but does not change the answer, which is still the
    // query's err.
    CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "(char *)elementValue", value);
    TakeString(out, value);
    return err;
}

short IMAC_XMLQuery::GetNodeName(IOS_WString* out)
{
    CFStringRef name = Wrapper_GetNodeName(mNode);
    if (!CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "(char *)elementName", name))
        TakeString(out, name);
    return 0;
}

short IMAC_XMLQuery::GetLastError(IOS_WString* out)
{
    if (out == nullptr)
        return 0;
    if (mLastError != nullptr)
        ZIM_CFString2IOS_WString(out, mLastError);
    else
        out->SetNil();
    return 0;
}

IOS_XMLQuery* IMAC_XMLQuery::GetRootCursor()
{
    IMAC_XMLQuery* cursor = new (std::nothrow) IMAC_XMLQuery();
    if (cursor == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    // The cursor gets its own document built from this one, so either object can be released
    // first.
    cursor->Initalize(mDocument, nullptr, nullptr);
    return cursor;
}

IOS_XMLQuery* ZIM_NewXMLQueryObject()
{
    IMAC_XMLQuery* query = new (std::nothrow) IMAC_XMLQuery();
    if (query == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return query;
}
