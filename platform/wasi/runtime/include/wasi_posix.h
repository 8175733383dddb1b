/* POSIX calls that wasm32-wasi's C library leaves out and the C++ runtime uses, declared for
 * every file of the browser build (through sushi_wasi.h, which the compiler includes first) and
 * defined by its C stand-ins. */
#ifndef SUSHI_WASI_POSIX_H
#define SUSHI_WASI_POSIX_H

#define __NEED_mode_t
#define __NEED_pid_t
#include <bits/alltypes.h>

/* Directory entries of a socket: the C library names the stream socket's type DT_FIFO and gives
 * the datagram socket's none. */
#ifndef DT_SOCK
#define DT_SOCK __WASI_FILETYPE_SOCKET_DGRAM
#endif

#ifdef __cplusplus
extern "C" {
#endif

int chmod(const char *, mode_t);
int fchmod(int, mode_t);
int fchmodat(int, const char *, mode_t, int);
mode_t umask(mode_t);
int mkstemp(char *);
char *mkdtemp(char *);
char *realpath(const char *__restrict, char *__restrict);

#ifdef __cplusplus
}
#endif

#endif
