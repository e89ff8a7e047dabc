// CFNetwork.h — umbrella over the CFNetwork part of the stand-in: HTTP request messages and
// the HTTP read stream over libcurl.
#pragma once
#include "CFNetwork/CFHTTPMessage.h"
#include "CFNetwork/CFHTTPStream.h"
