/*
 * Puts wrappers with the C library's names in front of its open, stat, access and folder
 * functions; each one hands its path to note, then forwards its arguments to the real function and
 * returns that result. While watching is set, note adds the path to a list if it lies at or under
 * the watched folder. watch sets the folder and empties the list before counting starts; stop
 * keeps the list, so count and paths can still be read afterwards. One mutex guards both folder
 * and list, as calls may come from several threads.
 */
#include "support/FileCalls.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's own symbols come before the C library's, so Qt's calls land here
// too. A call only looks at its path while a folder is watched.
namespace FileCallsHere {

// Has a constant initial value, so a call made before main, while other globals are still being
// built, reads false.
std::atomic<bool> watching{false};
thread_local bool inside = false;  // a call made while counting one is not counted

QMutex& guarded()
{
    static QMutex m;
    return m;
}
QByteArray& root()
{
    static QByteArray f;
    return f;
}
QStringList& counted()
{
    static QStringList s;
    return s;
}

template <typename F>
F real(const char* name)
{
    // RTLD_NEXT looks past this definition to the next one in the search order; a default lookup
    // could find the wrapper itself, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void note(int dir, const char* path)
{
    if (!watching.load() || inside || !path) return;
    // Also keeps a nested call from taking the mutex again, which would block this thread for
    // good, as it is not recursive.
    inside = true;
    QByteArray full(path);
    // A path relative to a folder descriptor is completed through /proc: with 7 open on /tmp/a,
    // b.txt becomes /tmp/a/b.txt. readlink writes no terminating zero, so n gives the length.
    if (!full.startsWith('/') && dir != AT_FDCWD) {
        char link[PATH_MAX];
        const ssize_t n = readlink(QByteArray("/proc/self/fd/" + QByteArray::number(dir)).constData(), link, sizeof link);
        if (n > 0) full = QByteArray(link, int(n)) + '/' + full;
    }
    {
        QMutexLocker guard(&guarded());
        const QByteArray& top = root();
        // The added slash keeps neighbours out: watching /tmp/a takes /tmp/a and /tmp/a/b, but not
        // /tmp/ab. A path met twice is listed twice.
        if (full == top || full.startsWith(top + '/')) counted() << QString::fromLocal8Bit(full);
    }
    inside = false;
}

mode_t modeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace FileCallsHere

using namespace FileCallsHere;

void FileCalls::watch(const QString& path)
{
    QMutexLocker guard(&guarded());
    // A folder given as /tmp/a/ is kept as /tmp/a, else note would look for /tmp/a// and miss what
    // lies below.
    root() = path.toLocal8Bit();
    while (root().endsWith('/')) root().chop(1);
    counted().clear();
    watching = true;
}

void FileCalls::stop() { watching = false; }

qint64 FileCalls::count()
{
    QMutexLocker guard(&guarded());
    return counted().size();
}

QStringList FileCalls::paths()
{
    QMutexLocker guard(&guarded());
    return counted();
}

extern "C" {
int open(const char* path, int flags, ...)
{
    static auto call = real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    // Noted before the real call, so a call that fails counts too, and the errno the caller sees
    // is the one the real function left.
    note(AT_FDCWD, path);
    return call(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    static auto call = real<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(AT_FDCWD, path);
    return call(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...)
{
    static auto call = real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(dir, path);
    return call(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...)
{
    static auto call = real<int (*)(int, const char*, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(dir, path);
    return call(dir, path, flags, mode);
}
int stat(const char* path, struct stat* out)
{
    static auto call = real<int (*)(const char*, struct stat*)>("stat");
    note(AT_FDCWD, path);
    return call(path, out);
}
int stat64(const char* path, struct stat64* out)
{
    static auto call = real<int (*)(const char*, struct stat64*)>("stat64");
    note(AT_FDCWD, path);
    return call(path, out);
}
int lstat(const char* path, struct stat* out)
{
    static auto call = real<int (*)(const char*, struct stat*)>("lstat");
    note(AT_FDCWD, path);
    return call(path, out);
}
int lstat64(const char* path, struct stat64* out)
{
    static auto call = real<int (*)(const char*, struct stat64*)>("lstat64");
    note(AT_FDCWD, path);
    return call(path, out);
}
int fstatat(int dir, const char* path, struct stat* out, int flags)
{
    static auto call = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    note(dir, path);
    return call(dir, path, out, flags);
}
int fstatat64(int dir, const char* path, struct stat64* out, int flags)
{
    static auto call = real<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    note(dir, path);
    return call(dir, path, out, flags);
}
int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* out)
{
    static auto call = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    note(dir, path);
    return call(dir, path, flags, mask, out);
}
int access(const char* path, int mode)
{
    static auto call = real<int (*)(const char*, int)>("access");
    note(AT_FDCWD, path);
    return call(path, mode);
}
DIR* opendir(const char* path)
{
    static auto call = real<DIR* (*)(const char*)>("opendir");
    note(AT_FDCWD, path);
    return call(path);
}
}
