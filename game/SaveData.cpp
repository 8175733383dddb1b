// JSON form of the save record and the file handler.
#include "game/SaveData.h"

#include <algorithm>
#include <climits>

#include "game/GameManager.h"
#include "platform/storage/Storage.h"

namespace {
// Throws instead of falling back to a default, so one bad member fails the whole read. `at` throws
// on an absent name, which is why from_json asks `contains` first. A number written 5.0 is a float
// to the JSON library and is refused, although it is whole.
int ReadInt(const nlohmann::json& j, const char* name) {
    const nlohmann::json& v = j.at(name);
    if (!v.is_number_integer()) throw std::runtime_error(std::string("member \"") + name + "\" is not an integer");
    // An unsigned value above the signed range must not wrap round to a negative one.
    bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                          : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
    if (!inRange) throw std::runtime_error(std::string("member \"") + name + "\" is out of range");
    // Only values within the int range get here, so neither conversion changes the number;
    // 2147483648 has already been refused.
    return static_cast<int>(v.get<int64_t>());
}
} // namespace

// Takes SavedLevel rather than CurrentLevelIndex, so a save made during a replay still records the
// frontier.
GameData::GameData(GameManager& gameManager)
    : Level(gameManager.SavedLevel()), Coins(gameManager.Coins().Value()) {}

// The ordered JSON type keeps insertion order, so Level is written before Coins; the plain type
// would sort the names.
void to_json(nlohmann::ordered_json& j, const GameData& d) {
    j = nlohmann::ordered_json::object();
    j["Level"] = d.Level;
    j["Coins"] = d.Coins;
}

void from_json(const nlohmann::json& j, GameData& d) {
    if (!j.is_object()) throw std::runtime_error("the file does not hold a JSON object");
    // Clears what the caller's record held, so an absent member reads as 0 and not as an old
    // value.
    d = GameData();
    if (j.contains("Level")) d.Level = ReadInt(j, "Level");
    if (j.contains("Coins")) d.Coins = ReadInt(j, "Coins");
}

Engine::Storage::Result<GameData> ParseGameData(std::string_view text, const std::string& fileName) {
    using R = Engine::Storage::Result<GameData>;
    nlohmann::json document;
    std::string error;
    if (!Engine::Storage::ParseJsonText(text, fileName, document, error)) return R::Fail(error);
    try {
        // from_json reports a bad member by throwing; the catch below turns that into a failed
        // result and adds the file name, which the thrown text lacks.
        return document.get<GameData>();
    } catch (const std::exception& e) {
        return R::Fail(fileName + ": " + e.what());
    }
}

int AddCoinsSaturated(int coins, int more) {
    // The sum is made in 64 bits and then clamped: 2147483647 + 1 gives 2147483648, which comes
    // back as 2147483647.
    long long sum = static_cast<long long>(coins) + more;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

FileDataHandler::FileDataHandler(std::string dirPath, std::string fileName)
    : _dirPath(std::move(dirPath)), _fileName(std::move(fileName)) {}

std::string FileDataHandler::FullPath() const { return Engine::Storage::Combine(_dirPath, _fileName); }

// None means either no file or an unreadable one; only the second marks the file damaged.
std::optional<std::string> FileDataHandler::ReadText() const {
    std::string path = FullPath();
    // A link that leads nowhere is there, and damaged: only nothing at all is a first start.
    if (!Engine::Storage::PathPresent(path)) return std::nullopt;
    auto text = Engine::Storage::ReadFile(path, Engine::Storage::MAX_SAVE_BYTES);
    if (!text) {
        MarkDamaged(text.Error());
        return std::nullopt;
    }
    return std::move(text).Value();
}

void FileDataHandler::MarkDamaged(const std::string& what) const {
    ReportLoadError(what);
    _damaged = true;
}

void FileDataHandler::KeepDamagedFileAside() const {
    if (!_damaged) return;
    // Cleared before the move, so that a later save does not push the good file written after it
    // aside as well.
    _damaged = false;
    if (!Engine::Storage::PathPresent(FullPath())) return;
    auto aside = Engine::Storage::KeepAside(FullPath());
    if (aside) {
        Engine::Log::Info("The damaged save was kept as " + aside.Value().string());
    } else {
        Engine::Log::Error("The damaged save stays where it is: " + aside.Error());
    }
}

void FileDataHandler::ReportLoadError(const std::string& what) const {
    Engine::Log::Error("Error occurred when tryng to loada data from file: " + FullPath() + "\n" + what);
}

bool FileDataHandler::WriteText(const std::string& text, std::string* error) const {
    // Must run before the write, which replaces whatever stands at the same path.
    KeepDamagedFileAside();
    Engine::Storage::Status status = Engine::Storage::WriteFileAtomic(FullPath(), text);
    if (!status) {
        Engine::Log::Error("Error occurred when tryng to save data to file: " + FullPath() + "\n" + status.Error());
        if (error) *error = status.Error();
        return false;
    }
    OnSaved.Invoke(FullPath(), text);
    return true;
}
