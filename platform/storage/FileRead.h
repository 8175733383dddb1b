// Reading a whole file from outside safely: regular files only (a FIFO or a device is refused at
// once instead of blocking or streaming for ever), up to a size limit for the kind of file.
//
// Header-only so that data loaders in any library can use it without linking the storage module.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/storage/EchoText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Storage {

// Size limits per kind of file, each far above any real file of that kind.
inline constexpr size_t MAX_SAVE_BYTES = 64 * 1024;           // the save: about 30 bytes
inline constexpr size_t MAX_PREFS_BYTES = 1024 * 1024;        // the preferences: a few keys
inline constexpr size_t MAX_CONTENT_BYTES = 16 * 1024 * 1024; // levels, settings, scripts

// Whether anything is at `path`, a link that leads nowhere included (which FileExists, following
// links, reports as absent).
inline bool PathPresent(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

namespace Detail {

inline const char* FileTypeName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace Detail

// Opens the regular file at `path` (links followed) with `flags` (O_RDONLY, O_WRONLY or O_RDWR,
// with O_CREAT, O_APPEND, ... as needed; `mode` for a created file) and returns its descriptor.
// The open does not block (a FIFO answers at once) and anything other than a regular file is
// refused. On failure -1, and `error` gets one line that starts with the path:
// "<path>: cannot open: ...", "<path>: is a pipe, not a regular file", "<path>: is a link to a
// missing file", "<path>: is a loop of links".
inline int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error, mode_t mode = 0644) {
    auto fail = [&](const std::string& what) {
        error = Printable(path.string()) + ": " + what;
        return -1;
    };
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        int code = errno;
        struct stat link {};
        if (code == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return fail("is a link to a missing file");
        if (code == ELOOP) return fail("is a loop of links");
        if (code == ENXIO) return fail("is a pipe, not a regular file");  // a FIFO nobody reads
        if (code == EISDIR) return fail("is a folder, not a regular file");
        return fail(std::string("cannot open: ") + std::strerror(code));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int code = errno;
        ::close(fd);
        return fail(std::string("cannot read: ") + std::strerror(code));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(std::string("is ") + Detail::FileTypeName(info.st_mode) + ", not a regular file");
    }
    return fd;
}

// Closes a file descriptor at the end of its scope.
struct ClosedAtEnd {
    int fd;
    explicit ClosedAtEnd(int descriptor) : fd(descriptor) {}
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
    ~ClosedAtEnd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads the regular file at `path` (links followed) into `out`. On failure `error` gets one line
// that starts with the path: those of OpenRegularFile and "<path>: larger than N bytes".
inline bool ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                            std::string& error) {
    auto fail = [&](const std::string& what) {
        error = Printable(path.string()) + ": " + what;
        return false;
    };
    int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return false;
    ClosedAtEnd closer(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::string("cannot read: ") + std::strerror(errno));
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) return fail(tooLarge);

    std::string text;
    text.reserve(static_cast<size_t>(info.st_size));
    char buffer[16 * 1024];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("cannot read: ") + std::strerror(errno));
        }
        if (count == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(count) > maxBytes) return fail(tooLarge);
        text.append(buffer, static_cast<size_t>(count));
    }
    out = std::move(text);
    return true;
}

} // namespace Engine::Storage
