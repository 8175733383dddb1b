// Reads and writes the preferences file; keeps a damaged file aside instead of overwriting it.
#include "platform/prefs/PrefsStore.h"

#include <limits>

#include "platform/engine/Log.h"
#include "platform/storage/EchoText.h"
#include "platform/storage/Storage.h"

namespace Engine::Prefs {

namespace {

// Filled by Shared and emptied by ResetShared. Resetting destroys the store, so references
// obtained earlier become invalid and values not yet saved are lost.
std::unique_ptr<Store> g_shared;

// Checks that the parsed file is an object of 32-bit integers; returns the problem otherwise.
std::string CheckValues(const nlohmann::json& data) {
    if (!data.is_object()) return "expected an object of integers";
    for (auto it = data.begin(); it != data.end(); ++it) {
        const auto& value = it.value();
        // Unsigned numbers are compared as uint64_t, because read as int64_t a huge one could wrap
        // to a small negative and pass. 2147483647 fits, 2147483648 does not, and 1.0 fails as a
        // non-integer.
        bool fits = value.is_number_integer() &&
                    (value.is_number_unsigned()
                         ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                         : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                               value.get<int64_t>() <= std::numeric_limits<int32_t>::max());
        if (!fits) return "the value of " + Storage::Quoted(it.key()) + " is not a 32-bit integer";
    }
    return "";
}

} // namespace

// Load relies on _filePath, which is set before the constructor body runs.
Store::Store(std::filesystem::path folder) : _filePath(std::move(folder) / FILE_NAME) { Load(); }

void Store::Load() {
    // Comes before the presence check, so it also runs when there is no preferences file yet.
    Storage::RemoveStaleTemporaries(_filePath);
    // A link that leads nowhere is a damaged file too, not a first start.
    if (!Storage::PathPresent(_filePath)) return;

    std::string problem;
    auto data = Storage::ReadJson(_filePath, Storage::MAX_PREFS_BYTES);
    if (!data) {
        problem = data.Error();
    } else if (std::string bad = CheckValues(data.Value()); !bad.empty()) {
        problem = _filePath.string() + ": " + bad;
    } else {
        // Values are taken over only after CheckValues has passed them all, so a file with one bad
        // entry contributes none, and the narrowing cast can't lose anything.
        for (auto it = data.Value().begin(); it != data.Value().end(); ++it) {
            _values[it.key()] = static_cast<int32_t>(it.value().get<int64_t>());
        }
        return;
    }

    // Whether or not this succeeds, the store carries on empty; the outcome only decides what the
    // log line says.
    auto aside = Storage::KeepAside(_filePath);
    if (!aside) {
        Log::Error("Preferences unreadable, starting empty: " + problem + " (could not keep it aside: " +
                   aside.Error() + ")");
    } else {
        Log::Error("Preferences unreadable, starting empty: " + problem + " (kept as " + aside.Value().string() + ")");
    }
}

// A stored 0 looks the same as a missing key; HasKey tells them apart.
int32_t Store::GetInt(std::string_view key) const {
    auto it = _values.find(key);
    return it == _values.end() ? 0 : it->second;
}

void Store::SetInt(std::string_view key, int32_t value) {
    // The map's std::less<> lets it search by string_view, so a string is built only when a new
    // key is inserted.
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

bool Store::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void Store::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

bool Store::Save() {
    // Starts as an object, not null, so an empty store writes {} and the next Load accepts it. The
    // file is rebuilt from _values alone, which is how deleted keys disappear from it.
    nlohmann::json data = nlohmann::json::object();
    for (const auto& [key, value] : _values) data[key] = value;
    Storage::Status written = Storage::WriteJsonAtomic(_filePath, data, 2);
    if (!written) {
        Log::Error("Preferences not saved: " + written.Error());
        return false;
    }
    return true;
}

Store& Store::Shared() {
    if (!g_shared) g_shared = std::make_unique<Store>(Storage::PersistentDataPath());
    return *g_shared;
}

void Store::ResetShared() { g_shared.reset(); }

} // namespace Engine::Prefs
