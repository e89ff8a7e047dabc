// UOS_DlogItem_Uni_Browser.cpp — COS_DlogItem_Uni_Browser: the page from the description and
// local files as URLs.
#include "dialog/UOS_DlogItem_Uni_Browser.h"

#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"

namespace {
// Turns the description's title or a framework path into a URL and passes it to the virtual
// LoadURL(char*), which a platform class overrides; the bodies here only report an error.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Browser";
}

short COS_DlogItem_Uni_Browser::LoadURL(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Browser::PrintCurURL()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Browser::WAPLoadItemDataOW()
{
    CString url;
    short err = ReadTitle(url);
    // Runs even when the title read failed; the caller gets the read's code, not the load's.
    LoadURL(url);
    return err;
}

short COS_DlogItem_Uni_Browser::LoadURL(CString& url)
{
    return LoadURL(url.Get());
}

short COS_DlogItem_Uni_Browser::LoadURLFile(char* path)
{
    CString posix(path != nullptr ? path : const_cast<char*>(""));
    // Conversion comes first because a file URL needs slash-separated paths; a null path enters as
    // empty text.
    short err = posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0);
    if (err != 0)
        return err;
    CString url;
    url.Sprintf(const_cast<char*>("file://%s"), posix.Get());
    err = OS_UrlEncoding(url);
    if (err != 0)
        return err;
    return LoadURL(url.Get());
}
