// Loaded into the program with LD_PRELOAD: ends the process at once, as a crash or a kill would,
// around the rename of a chosen file. VP_RENAME_EXIT is "before:<tail>" or "after:<tail>": the
// process ends before (or right after a successful) rename whose old path ends in <tail>.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int matches(const char* oldPath, int after) {
    const char* rule = getenv("VP_RENAME_EXIT");
    const char* prefix = after ? "after:" : "before:";
    if (rule == NULL || oldPath == NULL || strncmp(rule, prefix, strlen(prefix)) != 0)
        return 0;
    const char* tail = rule + strlen(prefix);
    const size_t length = strlen(oldPath), tailLength = strlen(tail);
    return tailLength > 0 && length >= tailLength &&
           strcmp(oldPath + length - tailLength, tail) == 0;
}

int rename(const char* oldPath, const char* newPath) {
    int (*real)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (matches(oldPath, 0))
        _exit(0);
    const int result = real(oldPath, newPath);
    if (result == 0 && matches(oldPath, 1))
        _exit(0);
    return result;
}

int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
              unsigned int flags) {
    int (*real)(int, const char*, int, const char*, unsigned int) =
        (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    if (matches(oldPath, 0))
        _exit(0);
    const int result = real(oldFolder, oldPath, newFolder, newPath, flags);
    if (result == 0 && matches(oldPath, 1))
        _exit(0);
    return result;
}
