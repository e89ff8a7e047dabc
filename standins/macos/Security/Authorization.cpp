// Authorization.cpp — Authorization Services over plain process rights: a right is granted
// only where the process already has it (or a test says so), and a tool is started with
// posix_spawn from its argument vector, never through a shell and never with more rights.
#include "Security/Authorization.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Security/testing_authorization.h"

// Simulates asking for a right and starting a tool, around one shared state that tests steer and
// read. A reference starts without a grant; AuthorizationCopyRights sets or clears its granted
// flag from the test's answer or the process's user id, and AuthorizationExecuteWithPrivileges
// refuses until that flag is set. So the calls must run in the order create, copy rights, execute,
// free. A tool is noted in the shared list whether it was started or only recorded.
extern char** environ;

struct AuthorizationOpaqueRef {
    bool granted = false;
};

namespace {

struct AuthState {
    // Needed beside answer because 0 is itself an answer, the one that grants.
    bool answerSet = false;
    OSStatus answer = 0;
    long requests = 0;
    bool recordOnly = false;
    std::vector<qm_testing::LaunchedTool> launched;
    long live = 0;
};

AuthState& State()
{
    static AuthState state;
    return state;
}

}  // namespace

OSStatus AuthorizationCreate(const AuthorizationRights*, const AuthorizationEnvironment*, AuthorizationFlags,
                             AuthorizationRef* authorization)
{
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;
    *authorization = new AuthorizationOpaqueRef();
    ++State().live;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags)
{
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;
    delete authorization;
    --State().live;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights* rights,
                                 const AuthorizationEnvironment*, AuthorizationFlags, AuthorizationRights** authorizedRights)
{
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;
    if (rights == nullptr || (rights->count > 0 && rights->items == nullptr))
        return errAuthorizationInvalidSet;
    if (authorizedRights != nullptr)
        *authorizedRights = nullptr;
    AuthState& s = State();
    ++s.requests;
    // A test's answer outranks the user id. The flag is overwritten at each valid request, so a
    // later denial takes an earlier grant away.
    OSStatus status = s.answerSet ? s.answer : (geteuid() == 0 ? errAuthorizationSuccess : errAuthorizationDenied);
    authorization->granted = status == errAuthorizationSuccess;
    return status;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool, AuthorizationFlags,
                                            char* const* arguments, FILE** communicationsPipe)
{
    if (communicationsPipe != nullptr)
        *communicationsPipe = nullptr;
    if (authorization == nullptr)
        return errAuthorizationInvalidRef;
    if (!authorization->granted)
        return errAuthorizationDenied;
    struct stat st;
    // access alone would pass a directory, which can also have execute permission, hence the
    // regular-file test.
    if (pathToTool == nullptr || stat(pathToTool, &st) != 0 || !S_ISREG(st.st_mode) || access(pathToTool, X_OK) != 0)
        return errAuthorizationToolExecuteFailure;
    std::vector<std::string> args;
    for (char* const* a = arguments; a != nullptr && *a != nullptr; ++a)
        args.push_back(*a);
    AuthState& s = State();
    if (s.recordOnly) {
        s.launched.push_back({pathToTool, args});
        return errAuthorizationSuccess;
    }
    // argv points into the strings of args, so it is built only once args is complete; a later
    // push_back could move them. By convention the path comes first and a null ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pathToTool));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, pathToTool, nullptr, nullptr, argv.data(), environ) != 0)
        return errAuthorizationToolExecuteFailure;
    s.launched.push_back({pathToTool, args});
    return errAuthorizationSuccess;
}

namespace qm_testing {

void AnswerRightsWith(OSStatus status)
{
    State().answerSet = true;
    State().answer = status;
}

long RightsRequestCount()
{
    return State().requests;
}

void RecordToolsOnly(bool on)
{
    State().recordOnly = on;
}

// The reference is to the live list, so later launches and a reset change what the caller sees.
const std::vector<LaunchedTool>& LaunchedTools()
{
    return State().launched;
}

long LiveAuthorizationCount()
{
    return State().live;
}

void ResetAuthorization()
{
    // live is left alone: references made before the reset still exist, and freeing one would take
    // a zeroed count to -1.
    AuthState& s = State();
    s.answerSet = false;
    s.answer = 0;
    s.requests = 0;
    s.recordOnly = true;
    s.launched.clear();
}

}  // namespace qm_testing
