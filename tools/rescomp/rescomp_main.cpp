// rescomp_main.cpp — the resource compiler run at build time:
//   rescomp --output <file.rsrc> [--files <folder>] <source>...
// reads every source (the text form of URescText.h), then writes the resource file and the
// container files. Any error names the source and line and ends the run with status 1.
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
            inputs.push_back(argv[i]);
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
