// The persistent data folder, whole-file reads and the flush-then-rename atomic write.
#include "platform/storage/Storage.h"

#include "platform/engine/Log.h"
#include "platform/storage/FileRead.h"
#include "platform/storage/JsonFields.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Storage {

namespace {

// Guards g_pathOverride, which can be set, cleared and read from different threads.
std::mutex g_pathMutex;
// Empty means that no override is set. An override holding an empty path still counts as one, and
// PersistentDataPath() then returns that empty path.
std::optional<std::filesystem::path> g_pathOverride;

std::mutex g_faultMutex;
// Guarded by g_faultMutex; an empty function means that no faults are injected.
WriteFaultHook g_faultHook;

// The injected error for this step, or 0; sets errno as the failing call would.
int InjectedFault(WriteStep step, const std::filesystem::path& path) {
    // The hook is copied under the lock and called after the lock is released. std::mutex is not
    // recursive, so a hook that calls SetWriteFaultHook() would otherwise deadlock.
    WriteFaultHook hook;
    {
        std::lock_guard lock(g_faultMutex);
        hook = g_faultHook;
    }
    int error = hook ? hook(step, path) : 0;
    // Callers build their error text from errno, so an injected failure takes the same path as a
    // real one.
    if (error != 0) errno = error;
    return error;
}

std::mutex g_changeMutex;
ChangeHook g_changeHook;

// Tells the change hook about one path. As in InjectedFault, the hook runs outside the lock, so it
// may replace itself or start another write.
void Changed(const std::filesystem::path& path) {
    ChangeHook hook;
    {
        std::lock_guard lock(g_changeMutex);
        hook = g_changeHook;
    }
    if (hook) hook(path);
}

// Builds "<path>: <what>: <system text>". The error code comes in as an argument because errno may
// be overwritten by calls made between the failure and this one.
std::string SystemError(const std::filesystem::path& path, std::string_view what, int error) {
    std::string text = path.string();
    text += ": ";
    text += what;
    text += ": ";
    text += std::strerror(error);
    return text;
}

// Writes the whole buffer, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view data) {
    // Empty data skips the loop and counts as success, which leaves an empty file.
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // After a short write only the remainder is left: 4 of 10 bytes written leaves 6 for the
        // next turn.
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder (EINVAL), which is not
// an error; any other failure is logged, as the new content may not survive a power cut.
void SyncFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // An injected error skips the real flush and goes straight to the log decision below.
    int error = InjectedFault(WriteStep::SyncFolder, path);
    if (error == 0) {
        // A bare file name has an empty parent path, which stands for the working folder.
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        // Saved before close(), which may change errno.
        if (::fsync(fd) != 0) error = errno;
        ::close(fd);
    }
    if (error != 0 && error != EINVAL && error != ENOTSUP) {
        Log::Error(SystemError(path, "written, but its folder cannot be flushed to disk", error));
    }
}

} // namespace

std::filesystem::path DefaultPersistentDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value is treated as if the variable were not set, and the choice falls
    // through to HOME.
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / APP_FOLDER_NAME;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / APP_FOLDER_NAME;
    }
    // No home folder at all (a bare service account): keep the data next to the working folder.
    std::error_code ec;
    // The error_code overload does not throw. If the working folder cannot be determined, for
    // example because it was deleted, "." is used.
    auto here = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : here) / APP_FOLDER_NAME;
}

// The override is copied while the lock is held, so the caller's path cannot change under it. The
// default is worked out again on each call, so it follows the environment.
std::filesystem::path PersistentDataPath() {
    {
        std::lock_guard lock(g_pathMutex);
        if (g_pathOverride) return *g_pathOverride;
    }
    return DefaultPersistentDataPath();
}

void SetPersistentDataPath(std::filesystem::path folder) {
    std::lock_guard lock(g_pathMutex);
    g_pathOverride = std::move(folder);
}

void ClearPersistentDataPath() {
    std::lock_guard lock(g_pathMutex);
    g_pathOverride.reset();
}

// "/a" and "b" give "/a/b"; "/a" and "/b" give "/b". An empty second part leaves a trailing
// separator after "/a".
std::string Combine(std::string_view first, std::string_view second) {
    return (std::filesystem::path(first) / std::filesystem::path(second)).string();
}

// Links are followed, so a dangling link counts as missing. A path that cannot be examined also
// gives false, not an exception.
bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

Result<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes) {
    std::string text, error;
    if (!ReadRegularFile(path, maxBytes, text, error)) return Result<std::string>::Fail(error);
    return text;
}

std::string TemporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }

// Reads the process id back out of the names that WriteFileAtomic builds, so the two must keep the
// same name format.
size_t RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    size_t removed = 0;
    std::error_code ec;
    // A missing or unreadable folder sets ec and ends the loop at once with a count of 0; an error
    // while stepping ends it early with the count so far.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // ".<name>.tmp-<pid>-<n>": a writer that still runs may be about to rename it.
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        long pid = std::strtol(rest.c_str(), &end, 10);
        // "4242-0" gives pid 4242 with the parse stopping at '-'. Names without a number or the
        // dash are not ours to delete. Zero and negative ids must not reach kill(), where they
        // address process groups.
        if (end == rest.c_str() || *end != '-' || pid <= 0) continue;
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves it
        // is gone; EPERM means it runs under another user. Our own id is skipped because another
        // thread may be in the middle of a write.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        // A file that has vanished meanwhile or cannot be deleted is left out of the count and
        // does not stop the walk.
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

Result<std::filesystem::path> KeepAside(const std::filesystem::path& file) {
    using R = Result<std::filesystem::path>;
    // Tries the numbers in order and takes the first free one, so with 1 and 2 present the file
    // becomes ".corrupt-3". The bound keeps a folder full of copies from being searched without
    // end.
    for (int n = 1; n <= 1000; ++n) {
        std::filesystem::path aside = file;
        aside += ".corrupt-" + std::to_string(n);
        // rename() replaces an existing file on POSIX, so a taken name has to be skipped here or
        // an earlier copy would be lost.
        if (PathPresent(aside)) continue;
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        // A failed rename, including one for a file that does not exist, ends the search; no
        // further number is tried.
        if (ec) return R::Fail(file.string() + ": cannot keep it aside: " + ec.message());
        // Both calls come after the rename, so a hook that looks at the old path finds it gone and
        // the new one in place.
        Changed(file);
        Changed(aside);
        return aside;
    }
    return R::Fail(file.string() + ": cannot keep it aside: 1000 damaged copies are kept already");
}

// The hook is fetched again at each step, so a change made during a write takes effect from its
// next step.
void SetWriteFaultHook(WriteFaultHook hook) {
    std::lock_guard lock(g_faultMutex);
    g_faultHook = std::move(hook);
}

void SetChangeHook(ChangeHook hook) {
    std::lock_guard lock(g_changeMutex);
    g_changeHook = std::move(hook);
}

Status CreateFolders(const std::filesystem::path& folder) {
    // The parent of a bare file name is empty and means the working folder, so there is nothing to
    // create.
    if (folder.empty()) return Status::Ok();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Something other than a folder in the way: libstdc++ reports it as "Not a directory",
    // libc++ as "File exists"; the player reads the first, on every build.
    if (ec == std::errc::file_exists) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) return Status::Fail(folder.string() + ": cannot create folder: " + ec.message());
    return Status::Ok();
}

// Each step runs only if the one before it succeeded, and each failure before the rename has taken
// effect leaves the target as it was. Safe replacement depends on this order: write, flush, close,
// rename, then flush the folder.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder = path.parent_path();
    if (Status made = CreateFolders(folder); !made) return made;

    // A unique name in the same folder, so that the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    // For "save.json" in process 4242 the first name is ".save.json.tmp-4242-0". The process id
    // separates programs and the counter separates threads and successive writes.
    // RemoveStaleTemporaries parses this form.
    std::filesystem::path temp = folder / (TemporaryPrefix(path) + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter.fetch_add(1)));

    // An injected fault skips open() altogether, so no file is created. O_EXCL makes an existing
    // file of that name an error, so it is never overwritten.
    int fd = InjectedFault(WriteStep::Open, path) != 0
                 ? -1
                 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Nothing to clean up: this call has created no file.
    if (fd < 0) return Status::Fail(SystemError(path, "cannot create a temporary file", errno));

    // For failures while fd is still open. Once close() has been called it must not be used, since
    // a second close could hit a descriptor that another thread has just received.
    auto failWith = [&](std::string_view what) {
        // Saved first, because close() and unlink() can overwrite errno.
        int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, what, error));
    };
    if (InjectedFault(WriteStep::Write, path) != 0 || !WriteAll(fd, contents)) return failWith("cannot write");
    // The data must be on disk before the rename. Otherwise a power cut could leave the new name
    // pointing to missing or partial content.
    if (InjectedFault(WriteStep::Sync, path) != 0 || ::fsync(fd) != 0) return failWith("cannot flush to disk");
    // The injected fault comes before the real close(), so fd is still open and failWith may close
    // it.
    if (InjectedFault(WriteStep::Close, path) != 0) return failWith("cannot close");
    // Some file systems report a delayed write error only here. The descriptor is not closed
    // again; only the temporary file is removed.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, "cannot close", error));
    }
    // rename() swaps the target in one step, so a reader opening the path gets either the old file
    // or the new one.
    if (InjectedFault(WriteStep::Rename, path) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, "cannot replace", error));
    }
    // The new content is already in place, so a failure here does not turn the result into an
    // error.
    SyncFolder(path, folder);
    // Reached only after a successful rename; failed writes return earlier and do not notify the
    // hook.
    Changed(path);
    return Status::Ok();
}

Result<nlohmann::json> ParseJson(std::string_view text, const std::filesystem::path& path) {
    nlohmann::json value;
    std::string error;
    if (!ParseJsonText(text, path.string(), value, error)) return Result<nlohmann::json>::Fail(error);
    return value;
}

Result<nlohmann::json> ReadJson(const std::filesystem::path& path, size_t maxBytes) {
    auto text = ReadFile(path, maxBytes);
    // The read error already names the path, so it is passed on unchanged.
    if (!text) return Result<nlohmann::json>::Fail(text.Error());
    return ParseJson(text.Value(), path);
}

Result<nlohmann::json> ReadJsonObject(const std::filesystem::path& path, size_t maxBytes) {
    auto data = ReadJson(path, maxBytes);
    // Only a successful parse is checked for its kind; a failed read or parse falls through and is
    // returned with its own error.
    if (data && !data.Value().is_object())
        return Result<nlohmann::json>::Fail(path.string() + ": expected an object, got " + JsonKindName(data.Value()));
    return data;
}

Status WriteJsonAtomic(const std::filesystem::path& path, const nlohmann::json& value, int indent) {
    std::string text;
    // dump() throws on strings that are not valid UTF-8. The whole text is built before any file
    // is touched, so such a failure leaves the old file alone.
    try {
        text = value.dump(indent);
    } catch (const nlohmann::json::exception& e) {
        return Status::Fail(path.string() + ": cannot encode JSON: " + e.what());
    }
    // Indented output ends with a newline, as text files usually do; compact output stays a single
    // line without one.
    if (indent >= 0) text += '\n';
    return WriteFileAtomic(path, text);
}

} // namespace Engine::Storage
