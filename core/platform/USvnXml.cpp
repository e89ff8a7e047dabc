// USvnXml.cpp — CSvnXml over Cmxml: the first "entry", "url", "commit", "author" and "date"
// elements of the version-control information.
#include "platform/USvnXml.h"

#include <new>

#include "foundation/UOS_VersResource.h"
#include "foundation/ZIM_globale.h"
#include "platform/Umxml.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/USvnXml";
}

CSvnXml::CSvnXml()
{
    MakeDocument();
}

CSvnXml::CSvnXml(long recordId)
{
    if (recordId >= 1 && MakeDocument())
        SetWithResID(recordId);
}

CSvnXml::CSvnXml(CString& text)
{
    if (text.Get() != nullptr && text.Len() > 0 && MakeDocument())
        SetWithCString(text);
}

bool CSvnXml::MakeDocument()
{
    mXml = new (std::nothrow) Cmxml();
    if (mXml == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
    return mXml != nullptr;
}

CSvnXml::~CSvnXml()
{
    delete mXml;
}

short CSvnXml::SetWithCString(CString& text)
{
    if (mXml == nullptr)
        return kZIMErr_Missing;
    if (text.Get() == nullptr || text.Len() == 0)
        return kZIMErr_NotSupported;
    return mXml->SetWithCString(text);
}

short CSvnXml::SetWithResID(long recordId)
{
    if (recordId < 1)
        return kZIMErr_NotSupported;
    if (mXml == nullptr)
        return 0;
    COS_VersResource record;
    short err = record.LoadFromResource(static_cast<short>(recordId));
    if (err != 0)
        return err;
    CString text;
    err = record.GetSubVersionInfoTag(text);
    if (err != 0)
        return err;
    text.Replace(0, const_cast<char*>("</ZIM_SUBVERSION_INFO>"), const_cast<char*>(""), 1);
    text.Replace(0, const_cast<char*>("<ZIM_SUBVERSION_INFO>"), const_cast<char*>(""), 1);
    return mXml->SetWithCString(text);
}

short CSvnXml::ReadAttribute(CString& out, const char* element, const char* attribute)
{
    return ReadValue(out, element, attribute);
}

short CSvnXml::ReadText(CString& out, const char* element)
{
    return ReadValue(out, element, nullptr);
}

short CSvnXml::ReadValue(CString& out, const char* element, const char* attribute)
{
    if (mXml == nullptr)
        return kZIMErr_NotSupported;
    mxml_node_t* node = mXml->SelectTag(const_cast<char*>(element), nullptr, nullptr, nullptr);
    if (node == nullptr)
        return 0;
    CString value;
    short err = attribute != nullptr ? mXml->GetTagAttribute(value, const_cast<char*>(attribute), node)
                                     : mXml->GetTagText(value, node);
    if (err == 0)
        out.Set(value);
    return err;
}

short CSvnXml::GetSvnRevision(CString& out)
{
    return ReadAttribute(out, "entry", "revision");
}

short CSvnXml::GetSvnLocalPath(CString& out)
{
    return ReadAttribute(out, "entry", "path");
}

short CSvnXml::GetSvnUrl(CString& out)
{
    return ReadText(out, "url");
}

short CSvnXml::GetSvnCommitRevision(CString& out)
{
    return ReadAttribute(out, "commit", "revision");
}

short CSvnXml::GetSvnCommitAuthor(CString& out)
{
    return ReadText(out, "author");
}

short CSvnXml::GetSvnCommitDate(CString& out)
{
    CString stamp;
    stamp.Set(const_cast<char*>(""));
    short err = ReadText(stamp, "date");
    if (err != 0 || stamp.Len() == 0)
        return err;
    // 2009-03-12T10:22:33.123456Z: the date up to "T", the time from there up to ".".
    long t = stamp.Find(0, const_cast<char*>("T"), -1, 0);
    if (t < 1 || t >= stamp.Len() - 1)
        return kZIMErr_NotFound;
    long dot = stamp.Find(0, const_cast<char*>("."), -1, 0);
    if (dot < 1)
        return kZIMErr_NotFound;
    CString date;
    CString time;
    stamp.Extract(date, 0, t);
    stamp.Extract(time, t + 1, dot);
    CString joined;
    joined.Set(date);
    joined.Add(const_cast<char*>(" - "));
    joined.Add(time.Get());
    out.Set(joined);
    return 0;
}
