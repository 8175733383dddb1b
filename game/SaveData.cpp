// JSON form of the save record and the file handler.
#include "game/SaveData.h"

#include <climits>

#include "game/GameManager.h"
#include "platform/storage/Storage.h"

namespace {
int ReadInt(const nlohmann::json& j, const char* name) {
    const nlohmann::json& v = j.at(name);
    if (!v.is_number_integer()) throw std::runtime_error(std::string("member \"") + name + "\" is not an integer");
    long long n = v.get<long long>();
    if (n < INT_MIN || n > INT_MAX) throw std::runtime_error(std::string("member \"") + name + "\" is out of range");
    return static_cast<int>(n);
}
} // namespace

GameData::GameData(GameManager& gameManager)
    : Level(gameManager.CurrentLevelIndex().Value()), Coins(gameManager.Coins().Value()) {}

void to_json(nlohmann::ordered_json& j, const GameData& d) {
    j = nlohmann::ordered_json::object();
    j["Level"] = d.Level;
    j["Coins"] = d.Coins;
}

void from_json(const nlohmann::json& j, GameData& d) {
    if (!j.is_object()) throw std::runtime_error("the file does not hold a JSON object");
    d = GameData();
    if (j.contains("Level")) d.Level = ReadInt(j, "Level");
    if (j.contains("Coins")) d.Coins = ReadInt(j, "Coins");
}

FileDataHandler::FileDataHandler(std::string dirPath, std::string fileName)
    : _dirPath(std::move(dirPath)), _fileName(std::move(fileName)) {}

std::string FileDataHandler::FullPath() const { return Engine::Storage::Combine(_dirPath, _fileName); }

std::optional<std::string> FileDataHandler::ReadText() const {
    std::string path = FullPath();
    if (!Engine::Storage::FileExists(path)) return std::nullopt;
    auto text = Engine::Storage::ReadFile(path);
    if (!text) {
        ReportLoadError(text.Error());
        return std::nullopt;
    }
    return std::move(text).Value();
}

void FileDataHandler::ReportLoadError(const std::string& what) const {
    Engine::Log::Error("Error occurred when tryng to loada data from file: " + FullPath() + "\n" + what);
}

void FileDataHandler::WriteText(const std::string& text) const {
    Engine::Storage::Status status = Engine::Storage::WriteFileAtomic(FullPath(), text);
    if (!status) {
        Engine::Log::Error("Error occurred when tryng to save data to file: " + FullPath() + "\n" + status.Error());
        return;
    }
    OnSaved.Invoke(FullPath(), text);
}
