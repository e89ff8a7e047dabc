// jobreport.cpp — qm_jobreport: says in words what a job did to a document's links, from the
// document as it was and as the job saved it, and whether every picture that could be found
// in the search folders was relinked.
//
//   qm_jobreport <document before> <document after> <search folder>...
//   qm_jobreport --help
//
// Links are matched by the frame that shows them (a relink gives the frame a new link). A
// picture counts as relinked when its frame's link names another file. A picture still missing counts as
// findable when a file of its name (compared case-blind) lies anywhere under a search folder.
// Exit status 0 when no findable picture was left unlinked, 1 when one was, 2 when a document
// cannot be read.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/ToolCommandLine.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLinks.h"

const char* const kUsage = "usage: qm_jobreport <document before> <document after> <search folder>...\n"
                           "       qm_jobreport --help\n";

const char* const kHelp =
    "\n"
    "qm_jobreport says in words what a job did to a document's picture links, from a copy of the\n"
    "document as it was and the document as the job saved it: the pictures found and relinked\n"
    "(old path -> new path), those still missing, those a file of whose name lies under one of\n"
    "the search folders but which were not relinked, those changed in place, embedded or in place.\n"
    "\n"
    "It reads no environment. Exit status: 0 when no picture that could be found was left\n"
    "unlinked; 1 when one was; 2 for bad arguments or a document that cannot be read.\n";

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every file under folder by its case-blind name, first path found kept, in name order.
void Walk(const std::string& folder, std::map<std::string, std::string>& files)
{
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            Walk(path, files);
        else if (S_ISREG(st.st_mode))
            files.emplace(Lower(name), path);
    }
}

// The file's modification time in nanoseconds, the unit of the links' dates; -1 without a file.
long long FileTime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The frame that shows a link: the link's picture's parent.
lh::UID FrameOfLink(const lh::Database& db, const lh::Object& link)
{
    const lh::Object* picture = db.Get(link.parent);
    return picture == nullptr ? lh::kInvalidUID : picture->parent;
}

// The link the frame shows in db, or null.
const lh::Object* LinkOfFrame(const lh::Database& db, lh::UID frame)
{
    lh::UID picture = frame == lh::kInvalidUID ? lh::kInvalidUID : lh::PictureOfFrame(db, frame);
    return picture == lh::kInvalidUID ? nullptr : db.Get(lh::LinkOfPicture(db, picture));
}

void List(const char* title, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    printf("%s (%zu):\n", title, lines.size());
    for (const std::string& line : lines)
        printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qm_tool::AnswerHelp(argc, argv, kUsage, kHelp))
        return 0;
    if (argc < 3 || argv[1][0] == '-')
        return qm_tool::RefuseCall(kUsage);
    lh::Database before, after;
    std::string error;
    if (lh::ReadDocumentFile(argv[1], before, &error) != lh::kSuccess ||
        lh::ReadDocumentFile(argv[2], after, &error) != lh::kSuccess) {
        fprintf(stderr, "qm_jobreport: %s\n", error.c_str());
        return 2;
    }
    std::map<std::string, std::string> files;
    for (int i = 3; i < argc; ++i)
        Walk(argv[i], files);

    std::vector<std::string> relinked, missing, findable, changed, embedded, present;
    for (const auto& [uid, o] : before.Content().objects) {
        if (o.cls != lh::kLinkClass)
            continue;
        const lh::Object* now = LinkOfFrame(after, FrameOfLink(before, o));
        const std::string& old = o.path;
        if (now == nullptr) {
            missing.push_back("  " + old + " (its frame shows no picture in the saved document)");
            continue;
        }
        if (now->path != old) {
            relinked.push_back("  " + old + "\n    -> " + now->path);
            continue;
        }
        if (now->embedded) {
            embedded.push_back("  " + old);
            continue;
        }
        long long fileTime = FileTime(old);
        if (fileTime >= 0) {
            if (fileTime > o.mtime)
                changed.push_back("  " + old + (now->mtime == fileTime ? " (the link now has the file's date)"
                                                                          : " (the link still has the older date)"));
            else
                present.push_back("  " + old);
            continue;
        }
        auto hit = files.find(Lower(FileName(old)));
        if (hit != files.end())
            findable.push_back("  " + old + "\n    could have been " + hit->second);
        else
            missing.push_back("  " + old + " (no file of that name in the search folders)");
    }
    long total = static_cast<long>(relinked.size() + missing.size() + findable.size() + changed.size() +
                                   embedded.size() + present.size());
    printf("%ld pictures: %zu found and relinked, %zu still missing, %zu findable but not relinked.\n", total,
           relinked.size(), missing.size() + findable.size(), findable.size());
    List("Found and relinked", relinked);
    List("Findable but not relinked", findable);
    List("Still missing", missing);
    List("Changed in place", changed);
    List("Embedded in the document", embedded);
    List("In place", present);
    return findable.empty() ? 0 : 1;
}
