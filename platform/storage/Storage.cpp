// The persistent data folder, whole-file reads and the flush-then-rename atomic write.
#include "platform/storage/Storage.h"

#include "platform/storage/JsonFields.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Storage {

namespace {

std::mutex g_pathMutex;
std::optional<std::filesystem::path> g_pathOverride;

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
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; some file systems cannot sync a folder, which is not an error.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

std::filesystem::path DefaultPersistentDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / APP_FOLDER_NAME;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / APP_FOLDER_NAME;
    }
    // No home folder at all (a bare service account): keep the data next to the working folder.
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : here) / APP_FOLDER_NAME;
}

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

std::string Combine(std::string_view first, std::string_view second) {
    return (std::filesystem::path(first) / std::filesystem::path(second)).string();
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

Result<std::string> ReadFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::Fail(SystemError(path, "cannot open", errno));
    std::string text;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return Result<std::string>::Fail(SystemError(path, "cannot read", error));
        }
        if (count == 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return text;
}

Status CreateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::Ok();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Status::Fail(folder.string() + ": cannot create folder: " + ec.message());
    return Status::Ok();
}

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder = path.parent_path();
    if (Status made = CreateFolders(folder); !made) return made;

    // A unique name in the same folder, so that the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = folder / ("." + path.filename().string() + ".tmp-" +
                                           std::to_string(::getpid()) + "-" +
                                           std::to_string(counter.fetch_add(1)));

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail(SystemError(path, "cannot create a temporary file", errno));

    auto failWith = [&](std::string_view what) {
        int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, what, error));
    };
    if (!WriteAll(fd, contents)) return failWith("cannot write");
    if (::fsync(fd) != 0) return failWith("cannot flush to disk");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, "cannot close", error));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return Status::Fail(SystemError(path, "cannot replace", error));
    }
    SyncFolder(folder);
    return Status::Ok();
}

Result<nlohmann::json> ParseJson(std::string_view text, const std::filesystem::path& path) {
    nlohmann::json value;
    std::string error;
    if (!ParseJsonText(text, path.string(), value, error)) return Result<nlohmann::json>::Fail(error);
    return value;
}

Result<nlohmann::json> ReadJson(const std::filesystem::path& path) {
    auto text = ReadFile(path);
    if (!text) return Result<nlohmann::json>::Fail(text.Error());
    return ParseJson(text.Value(), path);
}

Status WriteJsonAtomic(const std::filesystem::path& path, const nlohmann::json& value, int indent) {
    std::string text;
    try {
        text = value.dump(indent);
    } catch (const nlohmann::json::exception& e) {
        return Status::Fail(path.string() + ": cannot encode JSON: " + e.what());
    }
    if (indent >= 0) text += '\n';
    return WriteFileAtomic(path, text);
}

} // namespace Engine::Storage
