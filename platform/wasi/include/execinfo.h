/* Stack traces in the browser build: the module cannot walk its own stack, so a trace is empty. */
#ifndef SUSHI_WASI_EXECINFO_H
#define SUSHI_WASI_EXECINFO_H

#ifdef __cplusplus
extern "C" {
#endif
int backtrace(void **, int);
char **backtrace_symbols(void *const *, int);
void backtrace_symbols_fd(void *const *, int, int);
#ifdef __cplusplus
}
#endif

#endif
