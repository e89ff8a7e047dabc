// testing_authorization.h — test face of Authorization Services: the answer to the next
// rights requests, and the tools that were started (recorded, not run, while recording).
#pragma once
#include <string>
#include <vector>

#include "MacTypes.h"

namespace qm_testing {

// The status AuthorizationCopyRights answers from now on (0 grants); ResetAuthorization
// returns to the default: granted only to a process running as the administrator.
void AnswerRightsWith(OSStatus status);
long RightsRequestCount();
// While on (the default after ResetAuthorization in a test), tools are recorded instead of run.
void RecordToolsOnly(bool on);
struct LaunchedTool {
    std::string path;
    std::vector<std::string> arguments;
};
const std::vector<LaunchedTool>& LaunchedTools();
long LiveAuthorizationCount();
void ResetAuthorization();

}  // namespace qm_testing
