// rescomp_main.cpp — the resource compiler run at build time:
//   rescomp --output <file.rsrc> [--files <folder>] <source>...
// reads every source (the text form of URescText.h; a folder stands for its .qres files in
// name order), then writes the resource file and the container files. Any error names the
// source and line and ends the run with status 1.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "URescText.h"
#include "URescWriter.h"

namespace {
bool ReadWhole(const char* path, std::string& out)
{
    FILE* f = fopen(path, "rb");
    if (f == nullptr)
        return false;
    char buffer[8192];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, got);
    bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}
// The .qres files of a folder in name order; the path itself when it is no folder.
std::vector<std::string> Expand(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {path};
    std::vector<std::string> files;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".qres") == 0)
                files.push_back(path + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output, files;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--output") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (strcmp(argv[i], "--files") == 0 && i + 1 < argc)
            files = argv[++i];
        else
            for (const std::string& source : Expand(argv[i]))
                inputs.push_back(source);
    }
    if (output.empty()) {
        fprintf(stderr, "usage: rescomp --output <file.rsrc> [--files <folder>] <source>...\n");
        return 2;
    }
    std::vector<std::unique_ptr<QM_ResSource>> sources;
    std::vector<QM_ResSource*> list;
    bool failed = false;
    for (const std::string& path : inputs) {
        std::string text, error;
        if (!ReadWhole(path.c_str(), text)) {
            fprintf(stderr, "%s: cannot read\n", path.c_str());
            failed = true;
            continue;
        }
        auto source = std::make_unique<QM_ResSource>();
        if (!QM_ReadResText(text.data(), text.size(), path, true, *source, error)) {
            fprintf(stderr, "%s\n", error.c_str());
            failed = true;
            continue;
        }
        list.push_back(source.get());
        sources.push_back(std::move(source));
    }
    if (failed)
        return 1;
    std::string error;
    if (!QM_WriteResourceFile(output, list, error) || (!files.empty() && !QM_WriteContainerFiles(files, list, error))) {
        fprintf(stderr, "rescomp: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
