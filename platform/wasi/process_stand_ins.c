/* What the browser build's module cannot do, as calls that say so (see sushi_wasi.h): one
 * process with no parent, users or children; no FIFOs, duplicated descriptors or resource
 * limits; signal handlers that are kept and never called; no stack walk. */
#include <errno.h>
#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int Unsupported(void) {
    errno = ENOSYS;
    return -1;
}

pid_t getppid(void) { return 0; }
/* No users: the module runs as nobody in particular, which is not the super-user. */
uid_t getuid(void) { return 1000; }
uid_t geteuid(void) { return 1000; }
gid_t getgid(void) { return 1000; }
gid_t getegid(void) { return 1000; }
int system(const char *command) {
    /* No shell: a null command asks whether there is one. */
    if (command == NULL) return 0;
    return Unsupported();
}
pid_t fork(void) { return Unsupported(); }
/* No signals: an alarm never rings. */
unsigned alarm(unsigned seconds) { (void)seconds; return 0; }
int dup(int fd) { (void)fd; return Unsupported(); }
int dup2(int from, int to) { (void)from; (void)to; return Unsupported(); }
int mkfifo(const char *path, mode_t mode) { (void)path; (void)mode; return Unsupported(); }

pid_t waitpid(pid_t pid, int *status, int options) {
    (void)pid; (void)status; (void)options;
    errno = ECHILD;
    return -1;
}
pid_t wait(int *status) { return waitpid(-1, status, 0); }

int posix_spawn(pid_t *restrict pid, const char *restrict path, const posix_spawn_file_actions_t *actions,
                const posix_spawnattr_t *restrict attr, char *const *restrict argv, char *const *restrict envp) {
    (void)pid; (void)path; (void)actions; (void)attr; (void)argv; (void)envp;
    return ENOSYS;
}
int posix_spawnp(pid_t *restrict pid, const char *restrict file, const posix_spawn_file_actions_t *actions,
                 const posix_spawnattr_t *restrict attr, char *const *restrict argv, char *const *restrict envp) {
    return posix_spawn(pid, file, actions, attr, argv, envp);
}
int posix_spawn_file_actions_init(posix_spawn_file_actions_t *a) { a->unused = 0; return 0; }
int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t *a) { (void)a; return 0; }
int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t *restrict a, int fd, const char *restrict path,
                                     int flags, int mode) {
    (void)a; (void)fd; (void)path; (void)flags; (void)mode;
    return 0;
}
int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t *a, int from, int to) {
    (void)a; (void)from; (void)to;
    return 0;
}
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t *a, int fd) { (void)a; (void)fd; return 0; }

int getrlimit(int resource, struct rlimit *limit) {
    (void)resource;
    limit->rlim_cur = limit->rlim_max = RLIM_INFINITY;
    return 0;
}
int setrlimit(int resource, const struct rlimit *limit) { (void)resource; (void)limit; return Unsupported(); }

/* Handlers are remembered so that a caller putting the previous one back gets what it set. */
static struct sigaction handlers[65];

int sigaction(int sig, const struct sigaction *restrict action, struct sigaction *restrict previous) {
    if (sig <= 0 || sig >= 65) {
        errno = EINVAL;
        return -1;
    }
    if (previous) *previous = handlers[sig];
    if (action) handlers[sig] = *action;
    return 0;
}
int sigemptyset(sigset_t *set) { memset(set, 0, sizeof *set); return 0; }
int sigfillset(sigset_t *set) { memset(set, 0xff, sizeof *set); return 0; }
int sigaddset(sigset_t *set, int sig) { (void)set; (void)sig; return 0; }
int sigdelset(sigset_t *set, int sig) { (void)set; (void)sig; return 0; }
int sigismember(const sigset_t *set, int sig) { (void)set; (void)sig; return 0; }
int sigaltstack(const stack_t *restrict stack, stack_t *restrict previous) {
    (void)stack;
    if (previous) {
        memset(previous, 0, sizeof *previous);
        previous->ss_flags = SS_DISABLE;
    }
    return 0;
}

int backtrace(void **frames, int size) { (void)frames; (void)size; return 0; }
char **backtrace_symbols(void *const *frames, int size) {
    (void)frames; (void)size;
    return calloc(1, sizeof(char *));
}
void backtrace_symbols_fd(void *const *frames, int size, int fd) { (void)frames; (void)size; (void)fd; }

int dl_iterate_phdr(int (*callback)(struct dl_phdr_info *, size_t, void *), void *data) {
    (void)callback; (void)data;
    return 0;
}

/* The allocator's figures: the heap's top above its base (it only grows) stands for the bytes in
 * use, so a heap that keeps growing shows as growing. */
extern unsigned char __heap_base;
struct mallinfo2 mallinfo2(void) {
    struct mallinfo2 info;
    memset(&info, 0, sizeof info);
    info.arena = info.uordblks = (size_t)((uintptr_t)sbrk(0) - (uintptr_t)&__heap_base);
    return info;
}
