// jobprefs.cpp — qm_jobprefs: writes the product's preferences file for a job that runs from a
// script: the manual settings set with the options of the automatic job and its search folders.
//
//   qm_jobprefs [--job-only] <preferences file> <search folder>...
//   qm_jobprefs --show <preferences file>
//   qm_jobprefs --help
//
// Relative paths are taken from the working folder. `--show` prints the stored current set
// as the product reads it: its number, each option as "name value" and each folder.
// The automatic job: the main window scans the front document (master pages and hidden
// layers included), searches every folder, assigns by the newest date and relinks without
// asking, then closes itself. Every other option keeps its default. With --job-only the
// picture information pass and the previews are off as well: the window then searches and
// relinks only when asked (its Search and Relink buttons), and does nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ToolCommandLine.h"
#include "QMExtensions.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UWString.h"
#include "tracker/UPrefSettings.h"

// A path taken from the working folder when it is relative; a folder's without "." or "..".
std::string AbsolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A file not written yet: its folder must exist.
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (realpath(folder.c_str(), resolved) == nullptr)
        return path;
    std::string out = resolved;
    return (out == "/" ? "" : out) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// The preferences file's name in the colon form the container's files take.
bool ColonPath(const char* posix, char* colon, size_t size)
{
    return QMPosixToColonPath(AbsolutePath(posix).c_str(), colon, size) == noErr;
}

const char* Utf8(CWString& text)
{
    const char* utf8 = text.GetUTF8();
    return utf8 != nullptr ? utf8 : "";
}

int Show(const char* file)
{
    char path[4096];
    CB_LLArray container;
    if (!ColonPath(file, path, sizeof path) || container.ReadFromFile(path) != 0) {
        struct stat st;
        fprintf(stderr, "qm_jobprefs: cannot read %s: %s\n", file,
                stat(file, &st) != 0 ? strerror(errno) : S_ISDIR(st.st_mode) ? strerror(EISDIR) : "it holds no preferences");
        return 1;
    }
    CPrefSettings settings;
    settings.SetPreferences(&container);
    CB_LLArray* stored = settings.GetPreferencesArray();
    long current = stored != nullptr ? stored->GetValue<long>(kPrefCurrentSet, 0) : 0;
    if (stored == nullptr || settings.SelectCurrentSet(current) != 0) {
        fprintf(stderr, "qm_jobprefs: %s holds no settings set %ld\n", file, current);
        return 1;
    }
    const struct {
        const char* name;
        long value;
    } options[] = {
        {"mIgnoreSuffix", settings.mIgnoreSuffix},
        {"mFirstDotIsSuffixBegin", settings.mFirstDotIsSuffixBegin},
        {"mCaseSensitive", settings.mCaseSensitive},
        {"mWildcardSearchChk", settings.mWildcardSearchChk},
        {"mWildcardMatchCnt", settings.mWildcardMatchCnt},
        {"mUseMasterPages", settings.mUseMasterPages},
        {"mAllOpenDocu", settings.mAllOpenDocu},
        {"mOnlyVisibleLayer", settings.mOnlyVisibleLayer},
        {"mUseProtectedLayer", settings.mUseProtectedLayer},
        {"mIgnoreLinkedPictures", settings.mIgnoreLinkedPictures},
        {"mUseEmbeddedPicts", settings.mUseEmbeddedPicts},
        {"mUseLastModified", settings.mUseLastModified},
        {"mSearchAll", settings.mSearchAll},
        {"mAutoAssign", settings.mAutoAssign},
        {"mAutoAssignRowData", settings.mAutoAssignRowData},
        {"mModelRowData", settings.mModelRowData},
        {"mDPICompareOperatorRowData", settings.mDPICompareOperatorRowData},
        {"mDPI", settings.mDPI},
        {"mAutoSearchAndAssign", settings.mAutoSearchAndAssign},
        {"mAutoClose", settings.mAutoClose},
        {"mShowPicturePreview", settings.mShowPicturePreview},
        {"mShowPictureInformation", settings.mShowPictureInformation},
        {"mAskAssign", settings.mAskAssign},
        {"mIDEmbeddedRow", settings.mIDEmbeddedRow},
    };
    printf("set %ld\n", current);
    for (const auto& option : options)
        printf("%s %ld\n", option.name, option.value);
    printf("mWildcardEdit %s\n", Utf8(settings.mWildcardEdit));
    CWString folder;
    long valid = 0;
    settings.SetupNextPath();
    while (settings.NextPath(folder, valid))
        printf("folder %s (valid %ld)\n", Utf8(folder), valid);
    return 0;
}

const char* const kUsage = "usage: qm_jobprefs [--job-only] <preferences file> <search folder>...\n"
                           "       qm_jobprefs --show <preferences file>\n"
                           "       qm_jobprefs --help\n";

const char* const kHelp =
    "\n"
    "qm_jobprefs writes the product's preferences file for a job that runs from a script: its\n"
    "manual settings set names the search folders and runs the automatic job (master pages and\n"
    "hidden layers scanned, every folder searched, the newest file chosen and relinked without\n"
    "asking, the window closed at the end); every other option keeps its default. --job-only\n"
    "turns the picture information pass and the previews off too (the search and the relink\n"
    "then wait for the window's buttons). --show prints\n"
    "the set a preferences file stores: its number, each option as \"name value\", each folder.\n"
    "Relative paths are taken from the working folder.\n"
    "\n"
    "layouthost reads the preferences from HARROWBY/InDesignCS4/Quillmoor.prf in the folder\n"
    "QM_PREFS_DIR names (without it $XDG_CONFIG_HOME, else ~/.config), so write the file there.\n"
    "qm_jobprefs itself reads QM_ROOT_VOLUME, the root volume's name in the colon paths it\n"
    "stores (Root without it).\n"
    "\n"
    "Exit status: 0 when the file was written (or shown); 1 when a search folder is not there or\n"
    "is no folder, or the file cannot be written or read; 2 for bad arguments.\n";

// The search folder as the stored colon path; false, with the reason, for one that is not a
// folder: a mistyped folder would only show up as a search that finds nothing.
bool SearchFolder(const char* given, char* colon, size_t size)
{
    struct stat st;
    if (stat(given, &st) != 0) {
        fprintf(stderr, "qm_jobprefs: no such folder %s: %s\n", given, strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fprintf(stderr, "qm_jobprefs: %s is a file, not a folder\n", given);
        return false;
    }
    if (QMPosixToColonPath(AbsolutePath(given).c_str(), colon, size) != noErr) {
        fprintf(stderr, "qm_jobprefs: the folder %s has no colon path the product can store\n", given);
        return false;
    }
    return true;
}

// Why the preferences file cannot be written where it is asked for, in words; empty when
// nothing is seen to stand in the way.
std::string WhyNotWritable(const char* file)
{
    const std::string path = file;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return folder + ": " + strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder + ": " + strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK) != 0)
        return folder + ": " + strerror(errno);
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return strerror(EISDIR);
    return "";
}

int main(int argc, char** argv)
{
    if (qm_tool::AnswerHelp(argc, argv, kUsage, kHelp))
        return 0;
    if (argc == 3 && strcmp(argv[1], "--show") == 0)
        return Show(argv[2]);
    const bool jobOnly = argc > 1 && strcmp(argv[1], "--job-only") == 0;
    if (jobOnly) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argv[1][0] == '-')
        return qm_tool::RefuseCall(kUsage);
    // The product reads its settings sets from its sub-array of the preferences container.
    CB_LLArray container;
    if (container.InsArrayOnlyIfNotExist(kPrefSettingsArray) == nullptr)
        return 1;
    CPrefSettings settings;
    settings.SetPreferences(&container);
    settings.mUseMasterPages = 1;
    settings.mOnlyVisibleLayer = 0;
    settings.mUseProtectedLayer = 1;
    settings.mUseEmbeddedPicts = 1;
    settings.mSearchAll = 1;
    settings.mUseLastModified = 1;
    settings.mShowPictureInformation = jobOnly ? 0 : 1;
    if (jobOnly)
        settings.mShowPicturePreview = 0;
    settings.mAutoSearchAndAssign = 1;
    settings.mAskAssign = 0;
    settings.mAutoClose = 1;
    for (int i = 2; i < argc; ++i) {
        char colon[4096];
        if (!SearchFolder(argv[i], colon, sizeof colon))
            return 1;
        CWString folder;
        folder.SetUTF8(colon);
        if (settings.AddPathName(folder, 1) != 0)
            return 1;
    }
    settings.SaveManualSet();
    char path[4096];
    short err = ColonPath(argv[1], path, sizeof path) ? container.WriteToFile(path, 0) : static_cast<short>(bdNamErr);
    if (err != 0) {
        std::string why = WhyNotWritable(argv[1]);
        if (why.empty())
            why = "error " + std::to_string(err);
        fprintf(stderr, "qm_jobprefs: cannot write %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    return 0;
}
