/* POSIX calls that wasm32-wasi's C library leaves out, for the browser build. WASI has one
 * process, no file modes, no temporary-folder call, no network interfaces to list and no
 * absolute-path resolution; these give each caller the answer that is true there. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* The file system's figures are not visible: report a roomy one, so that nothing refuses to
 * write for want of space that may well be there. */
static void RoomyFileSystem(struct statvfs *out) {
    memset(out, 0, sizeof *out);
    out->f_bsize = out->f_frsize = 4096;
    out->f_blocks = out->f_bfree = out->f_bavail = (fsblkcnt_t)1 << 20;
    out->f_files = out->f_ffree = out->f_favail = (fsfilcnt_t)1 << 20;
    out->f_namemax = NAME_MAX;
}

int statvfs(const char *restrict path, struct statvfs *restrict out) {
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    RoomyFileSystem(out);
    return 0;
}

int fstatvfs(int fd, struct statvfs *out) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    RoomyFileSystem(out);
    return 0;
}

/* Files have no modes: a change of mode succeeds on a file that exists and changes nothing. */
int chmod(const char *path, mode_t mode) {
    (void)mode;
    struct stat st;
    return stat(path, &st);
}

int fchmod(int fd, mode_t mode) {
    (void)mode;
    struct stat st;
    return fstat(fd, &st);
}

int fchmodat(int dirfd, const char *path, mode_t mode, int flags) {
    (void)mode;
    struct stat st;
    return fstatat(dirfd, path, &st, flags);
}

mode_t umask(mode_t mask) {
    (void)mask;
    return 022;
}

/* Replaces the template's trailing XXXXXX with random letters; -1 with EINVAL for a bad one. */
static int FillTemplate(char *pattern) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t length = strlen(pattern);
    if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    unsigned char random[6];
    if (getentropy(random, sizeof random) != 0) return -1;
    for (int i = 0; i < 6; ++i) pattern[length - 6 + i] = letters[random[i] % (sizeof letters - 1)];
    return 0;
}

char *mkdtemp(char *pattern) {
    char original[PATH_MAX];
    if (strlen(pattern) >= sizeof original) {
        errno = ENAMETOOLONG;
        return NULL;
    }
    strcpy(original, pattern);
    for (int attempt = 0; attempt < 100; ++attempt) {
        strcpy(pattern, original);
        if (FillTemplate(pattern) != 0) return NULL;
        if (mkdir(pattern, 0700) == 0) return pattern;
        if (errno != EEXIST) return NULL;
    }
    return NULL;
}

int mkstemp(char *pattern) {
    char original[PATH_MAX];
    if (strlen(pattern) >= sizeof original) {
        errno = ENAMETOOLONG;
        return -1;
    }
    strcpy(original, pattern);
    for (int attempt = 0; attempt < 100; ++attempt) {
        strcpy(pattern, original);
        if (FillTemplate(pattern) != 0) return -1;
        int fd = open(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

/* The canonical absolute path: relative paths are taken from the working folder, "." and ".."
 * are folded and symbolic links followed (at most 40 of them), and every part must exist. */
char *realpath(const char *restrict path, char *restrict resolved) {
    if (path == NULL) {
        errno = EINVAL;
        return NULL;
    }
    if (path[0] == '\0') {
        errno = ENOENT;
        return NULL;
    }
    char pending[PATH_MAX * 2];
    char out[PATH_MAX];
    if (path[0] == '/') {
        if (strlen(path) >= sizeof pending) {
            errno = ENAMETOOLONG;
            return NULL;
        }
        strcpy(pending, path);
    } else {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == NULL) return NULL;
        if (strlen(cwd) + 1 + strlen(path) >= sizeof pending) {
            errno = ENAMETOOLONG;
            return NULL;
        }
        strcpy(pending, cwd);
        strcat(pending, "/");
        strcat(pending, path);
    }
    strcpy(out, "/");
    size_t outLength = 1;
    int links = 0;
    char *rest = pending;
    while (*rest) {
        while (*rest == '/') ++rest;
        if (!*rest) break;
        char *end = strchr(rest, '/');
        size_t partLength = end ? (size_t)(end - rest) : strlen(rest);
        if (partLength == 1 && rest[0] == '.') {
            rest += partLength;
            continue;
        }
        if (partLength == 2 && rest[0] == '.' && rest[1] == '.') {
            while (outLength > 1 && out[outLength - 1] != '/') --outLength;
            if (outLength > 1) --outLength;
            out[outLength] = '\0';
            rest += partLength;
            continue;
        }
        size_t before = outLength;
        if (outLength + (outLength > 1) + partLength >= sizeof out) {
            errno = ENAMETOOLONG;
            return NULL;
        }
        if (outLength > 1) out[outLength++] = '/';
        memcpy(out + outLength, rest, partLength);
        outLength += partLength;
        out[outLength] = '\0';
        rest += partLength;

        struct stat st;
        if (lstat(out, &st) != 0) return NULL;
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40) {
                errno = ELOOP;
                return NULL;
            }
            char target[PATH_MAX];
            ssize_t n = readlink(out, target, sizeof target - 1);
            if (n < 0) return NULL;
            target[n] = '\0';
            /* The link's target takes the link's place in what is left to resolve. */
            char next[PATH_MAX * 2];
            if ((size_t)n + 1 + strlen(rest) >= sizeof next) {
                errno = ENAMETOOLONG;
                return NULL;
            }
            strcpy(next, target);
            strcat(next, "/");
            strcat(next, rest);
            strcpy(pending, next);
            rest = pending;
            if (target[0] == '/') {
                strcpy(out, "/");
                outLength = 1;
            } else {
                outLength = before;
                out[outLength] = '\0';
            }
        } else if (*rest && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return NULL;
        }
    }
    if (resolved == NULL) return strdup(out);
    strcpy(resolved, out);
    return resolved;
}

/* One process: only our own id exists, and nothing can be sent to it but the null signal. */
int kill(pid_t pid, int sig) {
    if (pid != getpid()) {
        errno = ESRCH;
        return -1;
    }
    if (sig != 0) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

/* The network interfaces are not visible from the module: the page tells reachability instead. */
int getifaddrs(struct ifaddrs **list) {
    *list = NULL;
    errno = ENOSYS;
    return -1;
}

void freeifaddrs(struct ifaddrs *list) { (void)list; }
