// ZIM_NetworkServiceObjects.cpp — the makers of the HTTP download and inter-application
// event services.
#include "platform/ZIM_NetworkServiceObjects.h"

#include <new>

#include "foundation/ZIM_globale.h"
#include "platform/IMAC_HttpDownload.h"
#include "platform/IMAC_InterApplicationEvent.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMain";
}

IOS_HttpDownload* ZIM_NewHttpDownloadObject()
{
    IMAC_HttpDownload* download = new (std::nothrow) IMAC_HttpDownload();
    if (download == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return download;
}

IOS_InterApplicationEvent* ZIM_NewInterAppEventObject()
{
    IMAC_InterApplicationEvent* endpoint = new (std::nothrow) IMAC_InterApplicationEvent();
    if (endpoint == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return endpoint;
}
