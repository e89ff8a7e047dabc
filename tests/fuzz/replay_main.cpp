// replay_main.cpp — feeds every file of a seed-corpus folder to a fuzz entry point, so the
// corpus runs as an ordinary test in every build. Files are fed in name order (bytewise),
// so a replay is the same on every machine and file system.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    DIR* dir = opendir(argv[1]);
    if (dir == nullptr) {
        fprintf(stderr, "no corpus folder %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string& name : names) {
        std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr)
            continue;
        std::vector<uint8_t> bytes;
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        fclose(f);
        printf("replay %s\n", name.c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++count;
    }
    printf("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
