// OnDemand.cpp — libraries that only rare paths use (network transfers, PDF pages and their
// object tree, painting windows and exported pages to pixels, finding a font, reading TIFF
// images, decoding and encoding PNG and JPEG pixels, the database layer's SQLite files) are
// loaded the first time one of their functions is called, not when a program starts:
// together they pull in some fifty further libraries (TLS, Kerberos, LDAP, NSS, X11, the
// TIFF codecs' compressors...) whose loading and relocation every start of the host program
// and every test would otherwise pay. SQLite alone has some fifteen hundred symbols to bind
// each time the core bundle is opened.
//
// Each function listed in OnDemandSymbols.inc is defined here, hidden in the shared library
// (or the bundle, for a static library) that links this, as one indirect jump through its slot. The slot starts at a small stub
// that saves the argument registers, has the library opened and the function looked up,
// stores the function in the slot and jumps there with the arguments untouched; later calls
// jump straight through. So a call passes on any signature, variadic ones too, and the
// callers are compiled against the libraries' own headers as before.
//
// x86-64 System V only; other machines link the libraries as usual (CMakeLists.txt).
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

enum Library { kCurl, kQpdf, kPoppler, kCairo, kFontconfig, kTiff, kSqlite, kPng, kJpeg, kLibraries };

// The libraries by their run-time names, as the build found them.
const char* const kSonames[kLibraries] = {QM_OD_SONAME_CURL,  QM_OD_SONAME_QPDF,       QM_OD_SONAME_POPPLER,
                                          QM_OD_SONAME_CAIRO, QM_OD_SONAME_FONTCONFIG, QM_OD_SONAME_TIFF,
                                          QM_OD_SONAME_SQLITE3, QM_OD_SONAME_PNG,   QM_OD_SONAME_JPEG};

std::atomic<void*> gHandles[kLibraries];
std::mutex gOpenLock;

[[noreturn]] void Fail(const char* what, const char* name)
{
    const char* why = dlerror();
    fprintf(stderr, "cannot %s %s: %s\n", what, name, why == nullptr ? "unknown error" : why);
    abort();
}

void* Handle(long library)
{
    void* handle = gHandles[library].load(std::memory_order_acquire);
    if (handle != nullptr)
        return handle;
    std::lock_guard<std::mutex> hold(gOpenLock);
    handle = gHandles[library].load(std::memory_order_relaxed);
    if (handle == nullptr) {
        handle = dlopen(kSonames[library], RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            Fail("load", kSonames[library]);
        gHandles[library].store(handle, std::memory_order_release);
    }
    return handle;
}

}  // namespace

// One record per function, laid out by the assembly below: the slot the function's jump goes
// through, the function's name and its library.
struct QMOnDemandRecord {
    void* slot;
    const char* name;
    long library;
};

extern "C" __attribute__((visibility("hidden"), used)) void* QMOnDemandResolve(QMOnDemandRecord* record)
{
    void* function = dlsym(Handle(record->library), record->name);
    if (function == nullptr)
        Fail("find", record->name);
    __atomic_store_n(&record->slot, function, __ATOMIC_RELEASE);
    return function;
}

// The shared stub: %r11 holds the record. The argument registers (and %rax, the number of
// vector registers a variadic call uses) are kept across the look-up; seven pushes and 128
// bytes keep the stack aligned for the call as the caller left it.
asm(R"(
    .pushsection .text
    .p2align 4
    .type qm_od_common, @function
qm_od_common:
    push %rdi
    push %rsi
    push %rdx
    push %rcx
    push %r8
    push %r9
    push %rax
    sub $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    mov %r11, %rdi
    call QMOnDemandResolve
    mov %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    add $128, %rsp
    pop %rax
    pop %r9
    pop %r8
    pop %rcx
    pop %rdx
    pop %rsi
    pop %rdi
    jmp *%r11
    .size qm_od_common, .-qm_od_common
    .popsection
)");

#define QM_OD_STR(x) #x
#define QM_OD_XSTR(x) QM_OD_STR(x)
#define QM_ON_DEMAND(library, symbol)                                                                 \
    asm(".pushsection .text\n"                                                                        \
        ".globl " #symbol "\n"                                                                        \
        ".hidden " #symbol "\n"                                                                       \
        ".type " #symbol ", @function\n" #symbol ":\n"                                                \
        "    jmp *qm_od_record_" #symbol "(%rip)\n"                                                   \
        "qm_od_stub_" #symbol ":\n"                                                                   \
        "    lea qm_od_record_" #symbol "(%rip), %r11\n"                                              \
        "    jmp qm_od_common\n"                                                                      \
        ".size " #symbol ", .-" #symbol "\n"                                                          \
        ".popsection\n"                                                                               \
        ".pushsection .data.rel.local, \"aw\"\n"                                                      \
        ".p2align 3\n"                                                                                \
        "qm_od_record_" #symbol ":\n"                                                                 \
        "    .quad qm_od_stub_" #symbol "\n"                                                          \
        "    .quad qm_od_name_" #symbol "\n"                                                          \
        "    .quad " QM_OD_XSTR(library) "\n"                                                         \
        ".popsection\n"                                                                               \
        ".pushsection .rodata.str1.1, \"aMS\", @progbits, 1\n"                                        \
        "qm_od_name_" #symbol ": .asciz \"" #symbol "\"\n"                                            \
        ".popsection\n");

// The library numbers as the assembler sees them.
#define QM_OD_CURL 0
#define QM_OD_QPDF 1
#define QM_OD_POPPLER 2
#define QM_OD_CAIRO 3
#define QM_OD_FONTCONFIG 4
#define QM_OD_TIFF 5
#define QM_OD_SQLITE3 6
#define QM_OD_PNG 7
#define QM_OD_JPEG 8
static_assert(QM_OD_CURL == kCurl && QM_OD_QPDF == kQpdf && QM_OD_POPPLER == kPoppler && QM_OD_CAIRO == kCairo &&
              QM_OD_FONTCONFIG == kFontconfig && QM_OD_TIFF == kTiff && QM_OD_SQLITE3 == kSqlite &&
              QM_OD_PNG == kPng && QM_OD_JPEG == kJpeg && kLibraries == 9);
#include "OnDemandSymbols.inc"
