/* lean_walk.h — the least a search of a tree for wanted file names must do, in plain C for the
 * benchmarks (C and C++ both include it): a set of names held in one block, looked up by the
 * name as the listing gives it, and a walk that lists every folder with getdents64, descends
 * by the entry type alone and makes one status call for each file whose name is wanted. No
 * name costs an allocation: names and subfolders go into blocks that grow by doubling. */
#ifndef QM_BENCH_LEAN_WALK_H
#define QM_BENCH_LEAN_WALK_H

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Appends length bytes to a block of which used bytes are taken and room allocated, doubling
 * the block when they do not fit: 0, or -1 (the block as it was) without memory. */
static inline int lean_append(char** block, size_t* used, size_t* room, const char* bytes, size_t length)
{
    if (*used + length > *room) {
        size_t grown_room = 2 * *room + length + 4096;
        char* grown = (char*)realloc(*block, grown_room);
        if (grown == NULL)
            return -1;
        *block = grown;
        *room = grown_room;
    }
    memcpy(*block + *used, bytes, length);
    *used += length;
    return 0;
}

/* The set of wanted names: the names one after the other in the order they were added, each
 * ending in a zero, and a table of open addressing whose slots hold where a name starts plus
 * one (0: an empty slot) and the name's number in that order. */
typedef struct {
    char* names;
    size_t used, room;
    uint32_t* slots;
    uint32_t* numbers;
    size_t mask; /* the number of slots (a power of two) less one */
    size_t count;
} LeanNameSet;

static inline uint64_t lean_hash(const char* name, size_t length)
{
    uint64_t hash = 1469598103934665603ULL; /* FNV-1a */
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ (unsigned char)name[i]) * 1099511628211ULL;
    return hash;
}

/* Room for up to `expected` names with at most half the slots taken; 0, or -1 without memory. */
static inline int lean_names_init(LeanNameSet* set, size_t expected)
{
    size_t slots = 16;
    while (slots < 2 * expected)
        slots *= 2;
    set->room = 16 * expected + 64;
    set->names = (char*)malloc(set->room);
    set->slots = (uint32_t*)calloc(slots, sizeof(uint32_t));
    set->numbers = (uint32_t*)calloc(slots, sizeof(uint32_t));
    set->used = 0;
    set->mask = slots - 1;
    set->count = 0;
    return set->names != NULL && set->slots != NULL && set->numbers != NULL ? 0 : -1;
}

static inline void lean_names_free(LeanNameSet* set)
{
    free(set->names);
    free(set->slots);
    free(set->numbers);
    memset(set, 0, sizeof *set);
}

/* The index of the name's slot, holding the name or empty where it would go. */
static inline size_t lean_names_slot(const LeanNameSet* set, const char* name, size_t length)
{
    size_t at = (size_t)lean_hash(name, length) & set->mask;
    while (set->slots[at] != 0) {
        const char* held = set->names + set->slots[at] - 1;
        if (strncmp(held, name, length) == 0 && held[length] == 0)
            return at;
        at = (at + 1) & set->mask;
    }
    return at;
}

/* Adds a name (once); its number in the order of adding, or -1 when the set is full or
 * memory runs out. */
static inline long lean_names_add(LeanNameSet* set, const char* name, size_t length)
{
    const size_t at = lean_names_slot(set, name, length);
    if (set->slots[at] != 0)
        return -1;
    if (2 * (set->count + 1) > set->mask + 1 || set->used + length + 1 > UINT32_MAX - 1)
        return -1;
    const size_t start = set->used;
    if (lean_append(&set->names, &set->used, &set->room, name, length) != 0 ||
        lean_append(&set->names, &set->used, &set->room, "", 1) != 0) {
        set->used = start;
        return -1;
    }
    set->slots[at] = (uint32_t)(start + 1);
    set->numbers[at] = (uint32_t)set->count;
    return (long)set->count++;
}

/* The name's number in the order of adding, or -1 when the set has no such name. */
static inline long lean_names_find(const LeanNameSet* set, const char* name)
{
    const size_t at = lean_names_slot(set, name, strlen(name));
    return set->slots[at] != 0 ? (long)set->numbers[at] : -1;
}

/* What a walk is told of each wanted file: the open folder that holds it, the folder's path
 * (path_length bytes, no '/' at its end), the file's name and its status. */
typedef void (*LeanVisit)(void* context, const char* path, size_t path_length, const char* name,
                          const struct stat* status);

typedef struct {
    const LeanNameSet* wanted; /* null: no file is wanted, the walk only lists */
    LeanVisit visit;           /* may be null */
    void* context;
    long entries;  /* entries listed, "." and ".." left out */
    long statted;  /* wanted files whose status was read */
    char* folders; /* the subfolders' names of the folders being walked, each ending in a zero */
    size_t used, room;
    char path[4096];
    size_t path_length;
} LeanWalk;

/* The record getdents64 fills. */
typedef struct {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1]; /* as long as the record */
} LeanDirent;

static inline int lean_is_dot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

/* Lists the folder `name` (relative to the open folder `parent`, or AT_FDCWD) and every folder
 * below it. Symbolic links are never followed; a regular file whose name is wanted gets one
 * status call, relative to its open folder. A folder that cannot be opened is passed over. */
static inline void lean_walk_folder(LeanWalk* walk, int parent, const char* name)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const size_t path_at = walk->path_length;
    const size_t name_length = strlen(name);
    if (path_at + 1 + name_length < sizeof walk->path) {
        if (path_at > 0)
            walk->path[walk->path_length++] = '/';
        memcpy(walk->path + walk->path_length, name, name_length);
        walk->path_length += name_length;
    }
    const size_t folders_at = walk->used;
    static char buffer[32768] __attribute__((aligned(8))); /* free again once listed */
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long pos = 0; pos < n;) {
            const LeanDirent* e = (const LeanDirent*)(buffer + pos);
            pos += e->reclen;
            if (lean_is_dot(e->name))
                continue;
            ++walk->entries;
            unsigned char type = e->type;
            struct stat status;
            if (type == DT_UNKNOWN)
                type = fstatat(fd, e->name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
            if (type == DT_DIR) {
                lean_append(&walk->folders, &walk->used, &walk->room, e->name, strlen(e->name) + 1);
            } else if (walk->wanted != NULL && type == DT_REG && lean_names_find(walk->wanted, e->name) >= 0) {
                if (fstatat(fd, e->name, &status, 0) == 0 && S_ISREG(status.st_mode)) {
                    ++walk->statted;
                    if (walk->visit != NULL)
                        walk->visit(walk->context, walk->path, walk->path_length, e->name, &status);
                }
            }
        }
    }
    /* The subfolders are walked once the listing is done, by where their names start: a deeper
     * folder's names go after them and may move the block. */
    for (size_t at = folders_at; at < walk->used;) {
        const size_t length = strlen(walk->folders + at);
        char child[256];
        memcpy(child, walk->folders + at, length + 1);
        lean_walk_folder(walk, fd, child);
        at += length + 1;
    }
    walk->used = folders_at;
    walk->path_length = path_at;
    close(fd);
}

/* Walks the tree at root; the walk's counts are set anew. Its blocks stay for the next walk
 * (lean_walk_free gives them back). */
static inline void lean_walk(LeanWalk* walk, const char* root)
{
    walk->entries = 0;
    walk->statted = 0;
    walk->used = 0;
    walk->path_length = 0;
    lean_walk_folder(walk, AT_FDCWD, root);
}

static inline void lean_walk_free(LeanWalk* walk)
{
    free(walk->folders);
    walk->folders = NULL;
    walk->used = walk->room = 0;
}

#endif
