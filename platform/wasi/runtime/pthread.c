/* The single-thread thread API of the browser build (see pthread.h). */
#include <pthread.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The one thread's id. */
#define MAIN_THREAD ((pthread_t)1)

/* A mutex keeps its nesting in __i[0] and its type in __i[1]; a condition variable its clock in
 * __i[0]; a read-write lock its readers in __i[0] and a writer in __i[1]. Zeroed storage is an
 * unlocked default mutex, a condition variable on the real-time clock and a free lock. */
enum { COUNT = 0, TYPE = 1, CLOCK = 0, READERS = 0, WRITER = 1 };

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg) {
    (void)thread; (void)attr; (void)start; (void)arg;
    return EAGAIN;
}

int pthread_join(pthread_t thread, void **result) {
    (void)result;
    return thread == MAIN_THREAD ? EDEADLK : ESRCH;
}

int pthread_detach(pthread_t thread) { return thread == MAIN_THREAD ? 0 : ESRCH; }

pthread_t pthread_self(void) { return MAIN_THREAD; }

int pthread_equal(pthread_t a, pthread_t b) { return a == b; }

_Noreturn void pthread_exit(void *result) {
    (void)result;
    exit(0);
}

int pthread_attr_init(pthread_attr_t *attr) {
    memset(attr, 0, sizeof *attr);
    return 0;
}

int pthread_attr_destroy(pthread_attr_t *attr) { (void)attr; return 0; }

int pthread_attr_setdetachstate(pthread_attr_t *attr, int state) {
    attr->__u.__i[0] = state;
    return 0;
}

int pthread_attr_setstacksize(pthread_attr_t *attr, size_t size) {
    (void)attr; (void)size;
    return 0;
}

int pthread_once(pthread_once_t *once, void (*init)(void)) {
    if (*once == 0) {
        /* Marked before the call, so that init calling pthread_once on itself returns. */
        *once = 1;
        init();
    }
    return 0;
}

static struct {
    int used;
    const void *value;
} keys[PTHREAD_KEYS_MAX];

int pthread_key_create(pthread_key_t *key, void (*destructor)(void *)) {
    /* The one thread never exits before the program does, so destructors never run. */
    (void)destructor;
    for (unsigned i = 0; i < PTHREAD_KEYS_MAX; ++i) {
        if (!keys[i].used) {
            keys[i].used = 1;
            keys[i].value = NULL;
            *key = i;
            return 0;
        }
    }
    return EAGAIN;
}

int pthread_key_delete(pthread_key_t key) {
    if (key >= PTHREAD_KEYS_MAX || !keys[key].used) return EINVAL;
    keys[key].used = 0;
    return 0;
}

void *pthread_getspecific(pthread_key_t key) {
    return key < PTHREAD_KEYS_MAX && keys[key].used ? (void *)keys[key].value : NULL;
}

int pthread_setspecific(pthread_key_t key, const void *value) {
    if (key >= PTHREAD_KEYS_MAX || !keys[key].used) return EINVAL;
    keys[key].value = value;
    return 0;
}

int pthread_mutexattr_init(pthread_mutexattr_t *attr) {
    attr->__attr = PTHREAD_MUTEX_DEFAULT;
    return 0;
}

int pthread_mutexattr_destroy(pthread_mutexattr_t *attr) { (void)attr; return 0; }

int pthread_mutexattr_settype(pthread_mutexattr_t *attr, int type) {
    if (type < PTHREAD_MUTEX_NORMAL || type > PTHREAD_MUTEX_ERRORCHECK) return EINVAL;
    attr->__attr = (unsigned)type;
    return 0;
}

int pthread_mutexattr_gettype(const pthread_mutexattr_t *attr, int *type) {
    *type = (int)attr->__attr;
    return 0;
}

int pthread_mutex_init(pthread_mutex_t *mutex, const pthread_mutexattr_t *attr) {
    memset(mutex, 0, sizeof *mutex);
    mutex->__u.__i[TYPE] = attr ? (int)attr->__attr : PTHREAD_MUTEX_DEFAULT;
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t *mutex) {
    return mutex->__u.__i[COUNT] != 0 ? EBUSY : 0;
}

int pthread_mutex_trylock(pthread_mutex_t *mutex) {
    if (mutex->__u.__i[COUNT] != 0 && mutex->__u.__i[TYPE] != PTHREAD_MUTEX_RECURSIVE) return EBUSY;
    ++mutex->__u.__i[COUNT];
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t *mutex) {
    /* The only thread that could unlock it is the one asking: waiting would never end. */
    return pthread_mutex_trylock(mutex) == 0 ? 0 : EDEADLK;
}

int pthread_mutex_timedlock(pthread_mutex_t *mutex, const struct timespec *deadline) {
    if (pthread_mutex_trylock(mutex) == 0) return 0;
    clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, deadline, NULL);
    return ETIMEDOUT;
}

int pthread_mutex_unlock(pthread_mutex_t *mutex) {
    if (mutex->__u.__i[COUNT] == 0) return EPERM;
    --mutex->__u.__i[COUNT];
    return 0;
}

int pthread_condattr_init(pthread_condattr_t *attr) {
    attr->__attr = 0;
    return 0;
}

int pthread_condattr_destroy(pthread_condattr_t *attr) { (void)attr; return 0; }

int pthread_condattr_setclock(pthread_condattr_t *attr, clockid_t clock) {
    if (clock == CLOCK_REALTIME) attr->__attr = 0;
    else if (clock == CLOCK_MONOTONIC) attr->__attr = 1;
    else return EINVAL;
    return 0;
}

int pthread_cond_init(pthread_cond_t *cond, const pthread_condattr_t *attr) {
    memset(cond, 0, sizeof *cond);
    cond->__u.__i[CLOCK] = attr ? (int)attr->__attr : 0;
    return 0;
}

int pthread_cond_destroy(pthread_cond_t *cond) { (void)cond; return 0; }

int pthread_cond_wait(pthread_cond_t *cond, pthread_mutex_t *mutex) {
    /* Nobody else can signal: fail loudly instead of hanging. */
    (void)cond; (void)mutex;
    return EDEADLK;
}

int pthread_cond_timedwait(pthread_cond_t *cond, pthread_mutex_t *mutex, const struct timespec *deadline) {
    /* Nobody else can signal, so the wait lasts until its deadline. */
    (void)mutex;
    clock_nanosleep(cond->__u.__i[CLOCK] ? CLOCK_MONOTONIC : CLOCK_REALTIME, TIMER_ABSTIME, deadline, NULL);
    return ETIMEDOUT;
}

int pthread_cond_signal(pthread_cond_t *cond) { (void)cond; return 0; }

int pthread_cond_broadcast(pthread_cond_t *cond) { (void)cond; return 0; }

int pthread_rwlock_init(pthread_rwlock_t *lock, const pthread_rwlockattr_t *attr) {
    (void)attr;
    memset(lock, 0, sizeof *lock);
    return 0;
}

int pthread_rwlock_destroy(pthread_rwlock_t *lock) {
    return lock->__u.__i[READERS] != 0 || lock->__u.__i[WRITER] != 0 ? EBUSY : 0;
}

int pthread_rwlock_tryrdlock(pthread_rwlock_t *lock) {
    if (lock->__u.__i[WRITER] != 0) return EBUSY;
    ++lock->__u.__i[READERS];
    return 0;
}

int pthread_rwlock_rdlock(pthread_rwlock_t *lock) {
    return pthread_rwlock_tryrdlock(lock) == 0 ? 0 : EDEADLK;
}

int pthread_rwlock_trywrlock(pthread_rwlock_t *lock) {
    if (lock->__u.__i[WRITER] != 0 || lock->__u.__i[READERS] != 0) return EBUSY;
    lock->__u.__i[WRITER] = 1;
    return 0;
}

int pthread_rwlock_wrlock(pthread_rwlock_t *lock) {
    return pthread_rwlock_trywrlock(lock) == 0 ? 0 : EDEADLK;
}

int pthread_rwlock_unlock(pthread_rwlock_t *lock) {
    if (lock->__u.__i[WRITER] != 0) {
        lock->__u.__i[WRITER] = 0;
        return 0;
    }
    if (lock->__u.__i[READERS] == 0) return EPERM;
    --lock->__u.__i[READERS];
    return 0;
}
