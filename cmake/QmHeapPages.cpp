// QmHeapPages.cpp — transparent huge pages for the general allocator's memory, in every program
// linked with mimalloc (see qm_general_allocator).
//
// These programs make most of their memory in a few bursts (a document's objects, the rows of
// the lists, the found files' facts) and touch each new page once. Where each first touch of a
// 4 KB page is a trap into the kernel, and on a virtual machine a costly one, the traps cost
// more than filling the pages; a 2 MB page takes one trap for 512 of them. So the allocator is
// told to advise huge pages for the memory it maps from now on, and the mapping it already made
// before this program's constructors ran (its first segment, for the C++ library's start-up
// allocations, which a small job never outgrows) gets the same advice here. Advice only: where
// the system has no huge pages to give, or gives them only when asked for explicitly, the pages
// stay as they were. MIMALLOC_LARGE_OS_PAGES set in the environment, to any value, is the
// user's choice and is left alone.
#include <fcntl.h>
#include <mimalloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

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
    if (getenv("MIMALLOC_LARGE_OS_PAGES") != nullptr)
        return;
    mi_option_set_enabled(mi_option_large_os_pages, true);
    void* probe = mi_malloc(16);
    uintptr_t start = 0, end = 0;
    if (probe != nullptr && AnonymousMappingOf(reinterpret_cast<uintptr_t>(probe), start, end))
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    mi_free(probe);
}

}  // namespace
