// The persistent data folder, path joining, whole-file reads, atomic file writes and JSON files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/storage/FileRead.h"
#include "platform/storage/Result.h"

namespace Engine::Storage {

// Name of the app's folder inside the desktop's user-data folder.
inline constexpr std::string_view APP_FOLDER_NAME = "SushiPuzzle";

// ---- The persistent data folder ---------------------------------------------------------------
// The folder follows the desktop convention for user data: $XDG_DATA_HOME when it is set to an
// absolute path, otherwise ~/.local/share, with APP_FOLDER_NAME appended. The game's --data-dir
// (and every test) overrides it. The folder is not created here; writers create what they need.

// The default folder from the environment, ignoring any override.
std::filesystem::path DefaultPersistentDataPath();
// The override when one is set, otherwise the default.
std::filesystem::path PersistentDataPath();
void SetPersistentDataPath(std::filesystem::path folder);
void ClearPersistentDataPath();

// Joins two path texts with the platform's separator; an absolute second part replaces the first.
std::string Combine(std::string_view first, std::string_view second);

// ---- Files --------------------------------------------------------------------------------------
// Every failure comes back as an error text that starts with the path concerned.

bool FileExists(const std::filesystem::path& path);

// The whole file as bytes: a regular file (links followed) of at most `maxBytes`; a pipe, a
// device, a folder, a dangling link or a link loop is an error.
Result<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes = MAX_CONTENT_BYTES);

// Creates the folder and any missing parents; succeeds when it already exists.
Status CreateFolders(const std::filesystem::path& folder);

// Replaces the file's content so that a reader, or a crash at any moment, sees either the old
// content or the new one, never a mix: the text goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. Missing parent folders are created.
// On failure the old file is untouched and the temporary file is removed.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view contents);

// Moves a damaged file aside to the first free "<file>.corrupt-<n>" (a link is moved as a link),
// so that a later write does not destroy what a player might recover. The new path, or an error.
Result<std::filesystem::path> KeepAside(const std::filesystem::path& file);

// The name start of WriteFileAtomic's temporary files for `path`: ".<name>.tmp-".
std::string TemporaryPrefix(const std::filesystem::path& path);

// Removes the temporary files that writes of `path` by processes no longer running left behind
// (a kill between creating and renaming one); returns how many went. Run at start.
size_t RemoveStaleTemporaries(const std::filesystem::path& path);

// The steps of WriteFileAtomic, in order, for tests that make one of them fail.
enum class WriteStep { Open, Write, Sync, Close, Rename, SyncFolder };

// Test seam: while set, the hook runs before each step of every atomic write with the target
// path; a non-zero errno value it returns (EIO, ENOSPC for a full disk, EROFS, ...) makes that
// step fail with that error, as the system call would. A failed folder sync is logged, not
// returned: the new content is in place by then. Pass an empty hook to clear it.
using WriteFaultHook = std::function<int(WriteStep step, const std::filesystem::path& path)>;
void SetWriteFaultHook(WriteFaultHook hook);

// Write-through seam for a front-end that mirrors the data folder into a store of its own (the
// browser's database): while set, the hook runs after WriteFileAtomic has put new content in
// place and after KeepAside has moved a file (once for the old path, which is then gone, and
// once for the new one), on the thread that did it. The file system stays the one truth: the
// hook only learns which path changed and reads it itself. Pass an empty hook to clear it.
using ChangeHook = std::function<void(const std::filesystem::path& path)>;
void SetChangeHook(ChangeHook hook);

// ---- JSON ---------------------------------------------------------------------------------------

// Reads and parses a JSON file; a parse error names the path, line and column.
Result<nlohmann::json> ReadJson(const std::filesystem::path& path, size_t maxBytes = MAX_CONTENT_BYTES);

// ReadJson for a file whose top level must be an object; anything else fails naming the path and
// the kind of value found.
Result<nlohmann::json> ReadJsonObject(const std::filesystem::path& path, size_t maxBytes = MAX_CONTENT_BYTES);

// Writes compact JSON (indent < 0) or indented JSON, atomically.
Status WriteJsonAtomic(const std::filesystem::path& path, const nlohmann::json& value, int indent = -1);

// Parses text that came from `path` (used in error texts only).
Result<nlohmann::json> ParseJson(std::string_view text, const std::filesystem::path& path);

} // namespace Engine::Storage
