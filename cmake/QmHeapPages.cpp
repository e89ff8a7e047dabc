// QmHeapPages.cpp — transparent huge pages for the general allocator's memory, in every program
// linked with mimalloc (see qm_general_allocator), and its freed memory kept for reuse.
//
// These programs make most of their memory in a few bursts (a document's objects, the rows of
// the lists, the found files' facts) and touch each new page once. Where each first touch of a
// 4 KB page is a trap into the kernel, and on a virtual machine a costly one, the traps cost
// more than filling the pages; a 2 MB page takes one trap for 512 of them. So the allocator is
// told to advise huge pages for the memory it maps from now on, and the mapping it already made
// before this program's constructors ran (its first segment, for the C++ library's start-up
// allocations) gets the same advice here. The start-up allocations have already touched the
// first pages of that mapping, and a 2 MB piece that holds a small page keeps taking small
// pages, one trap each, for the rest of the program: the pieces they touched are folded into
// huge pages at once. Advice only: where the system has no huge pages to give, gives them only
// when asked for explicitly, or cannot fold, the pages stay as they were.
// MIMALLOC_LARGE_OS_PAGES set in the environment, to any value, is the user's choice and is
// left alone.
//
// Freed memory stays with the allocator for kKeepFreedMs before it goes back to the system
// (the allocator's own delay is 25 ms): what is made again and again during a job (rows,
// previews, a picture's facts) would otherwise be handed back and faulted in again as fresh
// cleared pages, and giving back part of a huge page splits it, so that what is taken there
// later comes in small pages. Segments the allocator frees whole still go back at once.
// MIMALLOC_DECOMMIT_DELAY set in the environment is the user's choice and is left alone.
#include <fcntl.h>
#include <mimalloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // the same request on systems whose headers predate it
#endif
constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
constexpr long kKeepFreedMs = 10000;

// Folds the 2 MB piece that holds address into a huge page, when the piece lies wholly
// within [start, end). Refused (no huge page to give, an older system): nothing changes.
void FoldPiece(uintptr_t address, uintptr_t start, uintptr_t end)
{
    const uintptr_t piece = address & ~(kHugePageBytes - 1);
    if (piece < start || piece + kHugePageBytes > end)
        return;
    madvise(reinterpret_cast<void*>(piece), kHugePageBytes, kCollapse);
}

// Reads a hexadecimal number at text, leaving text after it.
uintptr_t ReadHex(const char*& text)
{
    uintptr_t value = 0;
    for (;; ++text) {
        char c = *text;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        value = value * 16 + static_cast<uintptr_t>(digit);
    }
}

// The start and end of the anonymous mapping that holds address, from /proc/self/maps; false
// when none does. Reads into a buffer of its own, so that looking allocates nothing.
bool AnonymousMappingOf(uintptr_t address, uintptr_t& start, uintptr_t& end)
{
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    static char buffer[16384];
    size_t held = 0;
    bool found = false, seen = false;
    for (bool more = true; more && !seen;) {
        ssize_t got = read(fd, buffer + held, sizeof buffer - 1 - held);
        if (got <= 0)
            more = false;
        else
            held += static_cast<size_t>(got);
        buffer[held] = 0;
        // Whole lines only; the last, unfinished one waits for the next read.
        char* line = buffer;
        for (char* newline; (newline = static_cast<char*>(memchr(line, '\n', held - (line - buffer)))) != nullptr;
             line = newline + 1) {
            *newline = 0;
            const char* at = line;
            uintptr_t from = ReadHex(at);
            if (*at++ != '-')
                continue;
            uintptr_t to = ReadHex(at);
            if (address < from || address >= to)
                continue;
            // "start-end perms offset dev inode [path]": anonymous when no sixth field follows.
            int fields = 0;
            for (const char* c = line; *c != 0; ++c)
                if (*c != ' ' && (c == line || c[-1] == ' '))
                    ++fields;
            start = from;
            end = to;
            found = fields == 5;
            seen = true;
            break;
        }
        if (seen || !more)
            break;
        size_t used = static_cast<size_t>(line - buffer);
        if (used == 0 && held == sizeof buffer - 1)
            held = 0;  // a line longer than the buffer: not one of ours, skip it
        else {
            memmove(buffer, line, held - used);
            held -= used;
        }
    }
    close(fd);
    return found;
}

__attribute__((constructor)) void AdviseHeapPages()
{
    if (getenv("MIMALLOC_DECOMMIT_DELAY") == nullptr)
        mi_option_set(mi_option_decommit_delay, kKeepFreedMs);
    if (getenv("MIMALLOC_LARGE_OS_PAGES") != nullptr)
        return;
    mi_option_set_enabled(mi_option_large_os_pages, true);
    void* probe = mi_malloc(16);
    uintptr_t start = 0, end = 0;
    const auto at = reinterpret_cast<uintptr_t>(probe);
    if (probe != nullptr && AnonymousMappingOf(at, start, end)) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        // The start-up allocations lie at the mapping's start and where the probe was put.
        FoldPiece(start, start, end);
        if ((at & ~(kHugePageBytes - 1)) != (start & ~(kHugePageBytes - 1)))
            FoldPiece(at, start, end);
    }
    mi_free(probe);
}

}  // namespace
