// LaunchServices.cpp — the headless document opener: every request is recorded, nothing is
// started, so no program or shell ever sees a path.
#include "CoreServices/LaunchServices.h"

#include <string>
#include <vector>

#include "CoreServices/testing_launch.h"

namespace {

std::vector<std::string>& Opened()
{
    static std::vector<std::string> opened;
    return opened;
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL)
{
    if (outLaunchedURL != nullptr)
        *outLaunchedURL = nullptr;
    if (inURL == nullptr)
        return paramErr;
    CFStringRef text = CFURLGetString(inURL);
    char buffer[4096] = {};
    if (text == nullptr || !CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return paramErr;
    Opened().push_back(buffer);
    return noErr;
}

namespace qm_testing {

const std::vector<std::string>& OpenedURLs()
{
    return Opened();
}

void ResetOpenedURLs()
{
    Opened().clear();
}

}  // namespace qm_testing
