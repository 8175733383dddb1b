/* Starting programs in the browser build: it cannot (see sushi_wasi.h); posix_spawn fails. */
#ifndef SUSHI_WASI_SPAWN_H
#define SUSHI_WASI_SPAWN_H

#define __NEED_pid_t
#include <bits/alltypes.h>

#ifdef __cplusplus
extern "C" {
#endif
/* The dummy member is there because standard C has no empty struct. */
typedef struct { int unused; } posix_spawnattr_t;
typedef struct { int unused; } posix_spawn_file_actions_t;
/* Returns ENOSYS as its result, leaving errno and the pid unwritten, so callers must test for
   nonzero rather than -1. */
int posix_spawn(pid_t *__restrict, const char *__restrict, const posix_spawn_file_actions_t *,
                const posix_spawnattr_t *__restrict, char *const *__restrict, char *const *__restrict);
int posix_spawnp(pid_t *__restrict, const char *__restrict, const posix_spawn_file_actions_t *,
                 const posix_spawnattr_t *__restrict, char *const *__restrict, char *const *__restrict);
/* Writes the dummy member, so the pointer must be valid; the calls below ignore theirs. */
int posix_spawn_file_actions_init(posix_spawn_file_actions_t *);
int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t *);
/* Reports success but records nothing: a caller preparing redirections meets the failure only at
   the spawn. */
int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t *__restrict, int, const char *__restrict, int, int);
int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t *, int, int);
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t *, int);
#ifdef __cplusplus
}
#endif

#endif
