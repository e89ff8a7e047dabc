// DecodePeak.cpp — a program of its own for the memory tests of the picture decoders: it reads
// a picture file, decodes it whole or to fit a size, and prints by how many bytes its peak
// resident size grew while it decoded. Being a fresh process, it starts from a heap of its
// own: memory that earlier work left free but resident, which a decode may take again
// without growing, cannot hide the cost of the decode.
//
//   lh_decode_peak FILE whole            decodes the whole picture (QMDecodeImage)
//   lh_decode_peak FILE WIDTH HEIGHT     decodes it to fit WIDTH x HEIGHT (QMDecodeImageToFit)
//
// Exit status: 0 with the growth printed, 1 when the file cannot be read or the decode gives
// no picture, 2 for bad arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageIO/QMImageCodecs.h"

namespace {

// A field of /proc/self/status in kilobytes; -1 when it cannot be read.
long StatusKilobytes(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, field, length) == 0)
            value = strtol(line + length, nullptr, 10);
    fclose(status);
    return value;
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path, "rb");
    if (f == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

// Sets the peak resident size back to the present one, so that what the start and the read
// of the file took does not count; false when the system does not allow it.
bool ResetPeak()
{
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, "5", 1) == 1;
    close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool whole = argc == 3 && strcmp(argv[2], "whole") == 0;
    if (!whole && argc != 4) {
        fprintf(stderr, "usage: lh_decode_peak FILE whole | lh_decode_peak FILE WIDTH HEIGHT\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(argv[1], bytes))
        return 1;
    // Without the reset the growth is counted from the peak so far, which can only make it
    // smaller than it is.
    const long before = ResetPeak() ? StatusKilobytes("VmRSS:") : StatusKilobytes("VmHWM:");
    CGImageRef image = whole ? QMDecodeImage(bytes.data(), bytes.size())
                             : QMDecodeImageToFit(bytes.data(), bytes.size(), strtoul(argv[2], nullptr, 10),
                                                  strtoul(argv[3], nullptr, 10));
    if (image == nullptr)
        return 1;
    CGImageRelease(image);
    const long peak = StatusKilobytes("VmHWM:");
    if (before < 0 || peak < 0)
        return 1;
    printf("%ld\n", (peak - before) * 1024);
    return 0;
}
