/* Destructors of thread_local objects. The module's one thread is the main thread, whose
 * thread_local objects live until the program ends, so they are destroyed at exit with the
 * static ones (in reverse order of construction, as __cxa_atexit runs them). */
int __cxa_atexit(void (*)(void *), void *, void *);

int __cxa_thread_atexit(void (*destructor)(void *), void *object, void *dso) {
    return __cxa_atexit(destructor, object, dso);
}
