/* Waiting for child processes in the browser build: there are none (see sushi_wasi.h). */
#ifndef SUSHI_WASI_SYS_WAIT_H
#define SUSHI_WASI_SYS_WAIT_H

#define __NEED_pid_t
#include <bits/alltypes.h>

#define WNOHANG 1
#define WUNTRACED 2
#define WEXITSTATUS(s) (((s) & 0xff00) >> 8)
#define WTERMSIG(s) ((s) & 0x7f)
#define WIFEXITED(s) (!WTERMSIG(s))
#define WIFSIGNALED(s) (((s) & 0xffff) - 1U < 0xffu)
#define WIFSTOPPED(s) 0

#ifdef __cplusplus
extern "C" {
#endif
pid_t waitpid(pid_t, int *, int);
pid_t wait(int *);
#ifdef __cplusplus
}
#endif

#endif
