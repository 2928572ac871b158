// Preloaded by the safety measurements: SLOW_RENAME_MS delays every rename
// onto a bank's name, SLOW_OPEN_MS every open of a bank for reading (a slow
// disk, an SD card, a network folder).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <stdio.h>
// Sleeps when the variable is set and the path contains the bank name but not .tmp, so temporary
// files pass undelayed. The value is in milliseconds: 250 becomes 250000 for usleep.
static void nap(const char* env, const char* path) {
    const char* v = getenv(env);
    if (v && path && strstr(path, "unicode_font") && !strstr(path, ".tmp")) usleep(atoi(v) * 1000);
}
// The sleep comes before the real call, so the old destination stays in place throughout the
// delay.
int rename(const char* a, const char* b) {
    static int (*real)(const char*, const char*);
    // RTLD_NEXT finds the definition after this one; calling rename by name would recurse.
    if (!real) real = dlsym(RTLD_NEXT, "rename");
    nap("SLOW_RENAME_MS", b);
    return real(a, b);
}
int open(const char* p, int f, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = dlsym(RTLD_NEXT, "open");
    va_list ap; va_start(ap, f); mode_t m = (f & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0; va_end(ap);
    // O_RDONLY is 0 on Linux, so it has to be compared under O_ACCMODE rather than tested as a
    // bit.
    if ((f & O_ACCMODE) == O_RDONLY) nap("SLOW_OPEN_MS", p);
    return real(p, f, m);
}
int open64(const char* p, int f, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = dlsym(RTLD_NEXT, "open64");
    va_list ap; va_start(ap, f); mode_t m = (f & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0; va_end(ap);
    if ((f & O_ACCMODE) == O_RDONLY) nap("SLOW_OPEN_MS", p);
    return real(p, f, m);
}
int openat(int d, const char* p, int f, ...) {
    static int (*real)(int, const char*, int, ...);
    if (!real) real = dlsym(RTLD_NEXT, "openat");
    va_list ap; va_start(ap, f); mode_t m = (f & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0; va_end(ap);
    // The path is matched as given, without the directory behind d.
    if ((f & O_ACCMODE) == O_RDONLY) nap("SLOW_OPEN_MS", p);
    return real(d, p, f, m);
}
FILE* fopen(const char* p, const char* mode) {
    static FILE* (*real)(const char*, const char*);
    if (!real) real = dlsym(RTLD_NEXT, "fopen");
    // Delays "r" and "rb"; "r+" also writes, so it passes straight through.
    if (mode[0] == 'r' && !strchr(mode, '+')) nap("SLOW_OPEN_MS", p);
    return real(p, mode);
}
