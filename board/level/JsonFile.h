// Reading JSON data files with errors that name the file and the place: the parse error's line
// and column, or the member's path (e.g. "Templates[3].Cells").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "board/level/LoadResult.h"
#include "platform/storage/EchoText.h"

// The text of a regular file of at most MAX_CONTENT_BYTES, or "<file>: cannot read the file (why)".
LoadResult<std::string> ReadTextFile(const std::filesystem::path& file);

// The parsed document, or "<file>: line L, column C: malformed JSON (...)".
LoadResult<nlohmann::json> ParseJson(std::string_view text, std::string_view fileName);

// A failed check while reading a document: where, and what. Readers throw it and the loader's
// entry point turns it into the one error line, so no half-built value ever escapes.
struct DataError {
    std::string Place;
    std::string What;
};

// Typed access that throws DataError naming `place`.
const nlohmann::json& Member(const nlohmann::json& object, std::string_view key, const std::string& place);
const nlohmann::json* OptionalMember(const nlohmann::json& object, std::string_view key);
void ExpectObject(const nlohmann::json& v, const std::string& place);
void ExpectArray(const nlohmann::json& v, const std::string& place);
int ReadInt(const nlohmann::json& v, const std::string& place);
float ReadFloat(const nlohmann::json& v, const std::string& place);
std::string ReadString(const nlohmann::json& v, const std::string& place);
// Rejects members other than `known`, so a misspelt key is an error rather than ignored.
void ExpectOnlyMembers(const nlohmann::json& object, std::initializer_list<std::string_view> known, const std::string& place);

std::string Join(const std::string& place, std::string_view member);
std::string Index(const std::string& place, std::size_t i);
