/* What the browser build's sources need from POSIX beyond wasm32-wasi's C library, declared for
 * every file of the build (the compiler includes this header first). WASI has one process, no
 * signals to deliver, no users, no FIFOs and no resource limits: the C stand-ins in this folder
 * fail these calls with ENOSYS (or give the one true answer, such as a process's own id), so the
 * code that uses them builds unchanged and the tests that need them are marked desktop-only. */
#ifndef SUSHI_WASI_H
#define SUSHI_WASI_H

#include <wasi_posix.h>

#define __NEED_pid_t
#define __NEED_uid_t
#define __NEED_gid_t
#define __NEED_size_t
#define __NEED_mode_t
#include <bits/alltypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Processes and users. */
int kill(pid_t, int);
pid_t getppid(void);
uid_t getuid(void);
uid_t geteuid(void);
gid_t getgid(void);
gid_t getegid(void);
int system(const char *);
pid_t fork(void);
unsigned alarm(unsigned);
int dup(int);
int dup2(int, int);
int mkfifo(const char *, mode_t);

/* Signals: handlers can be set, and none is ever called. */
typedef struct sigaltstack stack_t;
struct sigaltstack {
    void *ss_sp;
    int ss_flags;
    size_t ss_size;
};
#define SS_ONSTACK 1
#define SS_DISABLE 2
#define SA_ONSTACK 0x08000000
#define SA_RESETHAND 0x80000000
#define SA_NODEFER 0x40000000
#define SA_SIGINFO 4
#define MINSIGSTKSZ 2048
#define SIGSTKSZ 8192
int sigaltstack(const stack_t *__restrict, stack_t *__restrict);

/* Resource limits. */
typedef unsigned long long rlim_t;
struct rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};
#define RLIM_INFINITY (~0ULL)
#define RLIMIT_CPU 0
#define RLIMIT_FSIZE 1
#define RLIMIT_DATA 2
#define RLIMIT_STACK 3
#define RLIMIT_CORE 4
#define RLIMIT_NOFILE 7
#define RLIMIT_AS 9
int getrlimit(int, struct rlimit *);
int setrlimit(int, const struct rlimit *);

/* The allocator's figures. */
struct mallinfo2 {
    size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};
struct mallinfo2 mallinfo2(void);

#ifdef __cplusplus
}
#endif

/* Signal handlers and sets. */
#define __NEED_sigset_t
#include <bits/alltypes.h>
#include <signal.h>
#ifdef __cplusplus
extern "C" {
#endif
struct sigaction {
    void (*sa_handler)(int);
    sigset_t sa_mask;
    int sa_flags;
};
int sigaction(int, const struct sigaction *__restrict, struct sigaction *__restrict);
int sigemptyset(sigset_t *);
int sigfillset(sigset_t *);
int sigaddset(sigset_t *, int);
int sigdelset(sigset_t *, int);
int sigismember(const sigset_t *, int);
#ifdef __cplusplus
}
#endif

#endif
