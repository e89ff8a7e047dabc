// ZIM_NetworkServiceObjects.h — the makers of the network and message services that the
// object factory hands out: each answers a new object, or null when it cannot be made.
#pragma once

class IOS_HttpDownload;
class IOS_InterApplicationEvent;

IOS_HttpDownload* ZIM_NewHttpDownloadObject();            // identifier 15: IMAC_HttpDownload (state 29035)
IOS_InterApplicationEvent* ZIM_NewInterAppEventObject();  // identifier 0: IMAC_InterApplicationEvent
