// The save records, the file handler that reads and writes one record as JSON, and a
// dictionary the record serialiser can write.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Result.h"

class GameManager;

// The content of the save file: {"Level":<int>,"Coins":<int>}, compact, UTF-8, no BOM.
struct GameData {
    int Level = 0;
    int Coins = 0;

    GameData() = default;
    GameData(int level, int coins) : Level(level), Coins(coins) {}
    explicit GameData(GameManager& gameManager);
};

// Members are matched by name; a missing member keeps its default and others are ignored.
// A member of the wrong type (or out of the 32-bit range) makes the whole file unusable.
void to_json(nlohmann::ordered_json& j, const GameData& d);
void from_json(const nlohmann::json& j, GameData& d);

// The save's text as a record, or why it is unusable (never throws). `fileName` names the file
// in the error only.
Engine::Storage::Result<GameData> ParseGameData(std::string_view text, const std::string& fileName);

// The highest level index the game plays to ("Order N° 1000000"): far beyond any real progress,
// and small enough that no sum over a level index or its number can overflow.
inline constexpr int MAX_LEVEL_INDEX = 999999;

// The index after `level`, held at MAX_LEVEL_INDEX.
inline int NextLevelIndex(int level) { return level >= MAX_LEVEL_INDEX ? MAX_LEVEL_INDEX : (level < 0 ? 0 : level + 1); }

// A sum of coins held to the 32-bit range instead of overflowing.
int AddCoinsSaturated(int coins, int more);

// The record published to the game.
struct Data {
    GameData Game;
    Data() = default;
    explicit Data(GameData game) : Game(game) {}
};

// Reads and writes one file as text. Writes are atomic: a temporary file in the same folder
// is written, flushed to disk and renamed over the old one, so a crash or a full disk mid-save
// leaves the previous progress intact.
class FileDataHandler {
public:
    FileDataHandler(std::string dirPath, std::string fileName);

    std::string FullPath() const;

    // Raised after every successful save with the file's path and exact text (the playtest
    // trace records saves through it).
    static inline Engine::Event<const std::string&, const std::string&> OnSaved;

    // None when there is no file. None, with an error line naming the path, when it can't be
    // read or decoded (a link to nothing or a link loop included). Such a damaged file stays
    // where it is until this handler's next save, which first moves it aside to
    // "<file>.corrupt-<n>" so that nothing a player might recover is overwritten.
    template <class T>
    std::optional<T> Load() const {
        std::optional<std::string> text = ReadText();
        if (!text) return std::nullopt;
        nlohmann::json document;
        std::string error;
        if (!Engine::Storage::ParseJsonText(*text, FullPath(), document, error)) {
            MarkDamaged(error);
            return std::nullopt;
        }
        try {
            return document.get<T>();
        } catch (const std::exception& e) {
            MarkDamaged(e.what());
            return std::nullopt;
        }
    }

    // Writes the record; a failure is logged with the path, returns false and, when asked,
    // gives its reason.
    template <class T>
    bool Save(const T& data, std::string* error = nullptr) const {
        return WriteText(nlohmann::ordered_json(data).dump(), error);
    }

private:
    std::optional<std::string> ReadText() const;
    bool WriteText(const std::string& text, std::string* error) const;
    void ReportLoadError(const std::string& what) const;
    // Reports the load error and remembers to keep the file aside before the next save.
    void MarkDamaged(const std::string& what) const;
    void KeepDamagedFileAside() const;

    std::string _dirPath;
    std::string _fileName;
    mutable bool _damaged = false;
};

// A dictionary that the record serialiser writes as two parallel lists.
template <class K, class V>
class SerializableDictionary : public std::map<K, V> {
public:
    std::vector<K> _keys;
    std::vector<V> _values;

    void OnBeforeSerialize() {
        _keys.clear();
        _values.clear();
        for (const auto& [k, v] : *this) {
            _keys.push_back(k);
            _values.push_back(v);
        }
    }

    // Keys without a value (a shorter value list) are dropped after the error line.
    void OnAfterDeserialize() {
        this->clear();
        if (_keys.size() != _values.size()) {
            Engine::Log::Error("Tried to deserialize a SerializableDictionary with " + std::to_string(_keys.size()) +
                               " keys and " + std::to_string(_values.size()) + " values");
        }
        for (size_t i = 0; i < _keys.size() && i < _values.size(); ++i) this->emplace(_keys[i], _values[i]);
    }
};
