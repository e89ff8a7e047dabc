/* least_work.c — the least system work of the picture job, as a plain C program for the job's
 * benchmark to measure beside it: one status call per picture link (a link whose file is there
 * is left as it is), every folder of the tree listed with getdents64 and walked by the entry
 * type alone, one status call per file named like a gone picture, and the newest such file
 * chosen for each name. With -r, each chosen file is also read as the job reads a chosen
 * picture to tell whether it is one (open, a status call on the open file, its bytes up to
 * kReadLimit, close).
 *
 *   least_work [-v] [-r] LINKS TREE
 *
 * LINKS holds the links' paths, one a line. Prints the links, the gone ones, the files found
 * and the names chosen for; with -v, each choice as "name<TAB>path" too. */
#include <stdio.h>

#include "lean_walk.h"

/* What was chosen for each gone name (by its number in the set): the newest file's time and
 * where its path starts in the paths block (plus one; 0: nothing found). */
typedef struct {
    LeanNameSet* gone;
    int64_t* newest;
    size_t* chosen;
    char* paths;
    size_t used, room;
    long found;
} Choice;

static int64_t nanoseconds(const struct timespec* t)
{
    return (int64_t)t->tv_sec * 1000000000 + t->tv_nsec;
}

static void take_file(void* context, const char* path, size_t path_length, const char* name,
                      const struct stat* status)
{
    Choice* choice = (Choice*)context;
    const long number = lean_names_find(choice->gone, name);
    if (number < 0)
        return;
    ++choice->found;
    const int64_t time = nanoseconds(&status->st_mtim);
    if (choice->chosen[number] != 0 && time <= choice->newest[number])
        return;
    const size_t start = choice->used;
    if (lean_append(&choice->paths, &choice->used, &choice->room, path, path_length) != 0 ||
        lean_append(&choice->paths, &choice->used, &choice->room, "/", 1) != 0 ||
        lean_append(&choice->paths, &choice->used, &choice->room, name, strlen(name) + 1) != 0) {
        choice->used = start;
        return;
    }
    choice->chosen[number] = start + 1;
    choice->newest[number] = time;
}

/* The whole file into a block of its own, ending in a zero; null when it cannot be read. */
static char* read_all(const char* path, size_t* length)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct stat status;
    char* text = NULL;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (text = (char*)malloc((size_t)status.st_size + 1)) != NULL) {
        size_t got = 0;
        for (ssize_t n; got < (size_t)status.st_size && (n = read(fd, text + got, (size_t)status.st_size - got)) > 0;)
            got += (size_t)n;
        text[got] = 0;
        *length = got;
    }
    close(fd);
    return text;
}

/* The bytes of a chosen file as the job's check of a picture reads them: -1 when it does not
 * open as a regular file. */
#define kReadLimit (4L << 20)
static long read_chosen(const char* path)
{
    static char block[1 << 16];
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status;
    long got = -1;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        got = 0;
        for (ssize_t n; got < kReadLimit && (n = read(fd, block, sizeof block)) > 0;)
            got += n;
    }
    close(fd);
    return got;
}

int main(int argc, char** argv)
{
    int verbose = 0, reads = 0, first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (strcmp(argv[first], "-v") == 0)
            verbose = 1;
        else if (strcmp(argv[first], "-r") == 0)
            reads = 1;
        else
            break;
    }
    if (argc != first + 2) {
        fprintf(stderr, "usage: least_work [-v] [-r] LINKS TREE\n");
        return 2;
    }
    size_t length = 0;
    char* links = read_all(argv[first], &length);
    if (links == NULL) {
        fprintf(stderr, "least_work: cannot read %s\n", argv[first]);
        return 1;
    }
    long lines = 0;
    for (size_t i = 0; i < length; ++i)
        lines += links[i] == '\n';
    LeanNameSet gone;
    Choice choice = {0};
    choice.gone = &gone;
    if (lean_names_init(&gone, (size_t)lines + 1) != 0)
        return 1;
    long count = 0, missing = 0;
    for (char* line = links; line < links + length;) {
        char* end = strchr(line, '\n');
        if (end == NULL)
            end = links + length;
        *end = 0;
        struct stat status;
        if (*line != 0 && (++count, stat(line, &status) != 0)) {
            ++missing;
            const char* slash = strrchr(line, '/');
            const char* name = slash != NULL ? slash + 1 : line;
            lean_names_add(&gone, name, strlen(name));
        }
        line = end + 1;
    }
    choice.newest = (int64_t*)calloc(gone.count + 1, sizeof(int64_t));
    choice.chosen = (size_t*)calloc(gone.count + 1, sizeof(size_t));
    if (choice.newest == NULL || choice.chosen == NULL)
        return 1;
    LeanWalk walk = {0};
    walk.wanted = &gone;
    walk.visit = take_file;
    walk.context = &choice;
    lean_walk(&walk, argv[first + 1]);
    long named = 0, read = 0;
    for (size_t n = 0; n < gone.count; ++n) {
        if (choice.chosen[n] == 0)
            continue;
        ++named;
        if (reads && read_chosen(choice.paths + choice.chosen[n] - 1) >= 0)
            ++read;
    }
    printf("links %ld, gone %ld, entries %ld, files found %ld, names chosen for %ld", count, missing, walk.entries,
           choice.found, named);
    if (reads)
        printf(", chosen files read %ld", read);
    printf("\n");
    if (verbose) {
        size_t number = 0;
        for (size_t at = 0; at < gone.used; at += strlen(gone.names + at) + 1, ++number)
            if (choice.chosen[number] != 0)
                printf("%s\t%s\n", gone.names + at, choice.paths + choice.chosen[number] - 1);
    }
    lean_walk_free(&walk);
    free(choice.paths);
    free(choice.newest);
    free(choice.chosen);
    lean_names_free(&gone);
    free(links);
    return 0;
}
