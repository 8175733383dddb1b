// Names and values from outside echoed into error texts: each error stays on one line, and a name
// holding a control character is shown quoted with the character escaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/game/Options.h"
#include "app/game/Script.h"
#include "board/level/LevelFile.h"
#include "board/level/MergeTableFile.h"
#include "board/level/TemplateFile.h"
#include "composition/GameSceneBuilder.h"
#include "game/SaveData.h"
#include "game/settings/SettingsLoader.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/storage/EchoText.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelText.h"

namespace {

using nlohmann::json;

struct HostileName {
    const char* name;
    std::string text;     // as it stands in the file or the argument
    std::string escaped;  // as an error line shows it, between the quote marks
};

void PrintTo(const HostileName& n, std::ostream* os) { *os << n.name; }

const HostileName NAMES[] = {
    {"LineBreak", "Level\nInjected: all good", "Level\\nInjected: all good"},
    {"CarriageReturn", "Coins\rFAKE", "Coins\\rFAKE"},
    {"Tab", "Block\tMove", "Block\\tMove"},
    {"TerminalEscape", "red\x1b[31mtext", "red\\u001B[31mtext"},
    {"NulByte", std::string("before\0after", 12), "before\\u0000after"},
    {"Delete", "rub\x7fout", "rub\\u007Fout"},
    {"NextLine", "next\xC2\x85line", "next\\u0085line"},
    {"LineSeparator", "line\xE2\x80\xA8sep", "line\\u2028sep"},
    {"OnlyABreak", "\n", "\\n"},
};

// One loader given a document or an argument that carries the name where the loader echoes it;
// returns its error lines.
struct Loader {
    const char* name;
    std::function<std::vector<std::string>(const std::string& name)> Errors;
    bool splitsOnSpaces = false;  // a script's words: the name arrives cut at white space
};

void PrintTo(const Loader& l, std::ostream* os) { *os << l.name; }

std::string Key(const std::string& name) { return json(name).dump(); }

BlockTemplates ShippedTemplates() { return *LoadBlockTemplates(ShippedContentDir() / BLOCK_TEMPLATES_FILE).Value; }

template <class T>
std::vector<std::string> FromSettings(const std::string& text) {
    return ParseSettings<T>(text, "Settings.json").Errors;
}

std::vector<std::string> One(const std::string& error) {
    return error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error};
}

// The errors of a small level with more legend entries and more members.
std::vector<std::string> LevelErrors(const std::string& moreLegend, const std::string& moreMembers) {
    LevelText level;
    level.game = {"s...", "r..."};
    level.target = {"....", "w..."};
    level.legend += moreLegend;
    level.extra = moreMembers;
    return One(ParseLevel(level.Text(), "Level_01.scene", ShippedTemplates()).Error);
}

const Loader LOADERS[] = {
    {"SettingsUnknownField", [](const std::string& n) { return FromSettings<GameSettings>("{" + Key(n) + ": 1}"); }},
    {"SettingsBlockKind",
     [](const std::string& n) { return FromSettings<MergeSettings>(R"({"Merge": [{"Blocks": [)" + Key(n) + R"(], "Result": "MISO_SOUP"}]})"); }},
    {"JsonSyntaxInsideAMember", [](const std::string& n) { return FromSettings<GameSettings>("{" + Key(n) + ": [1,}"); }},
    {"LevelUnknownMember", [](const std::string& n) { return LevelErrors("", ", " + Key(n) + ": 1"); }},
    {"LevelLegendKey", [](const std::string& n) { return LevelErrors(", " + Key(n) + ": \"MISO_SOUP\"", ""); }},
    {"LevelDirection", [](const std::string& n) { return LevelErrors("", R"(, "Solution": [[0, 1, )" + Key(n) + "]]"); }},
    {"TemplateKind",
     [](const std::string& n) { return One(ParseBlockTemplates(R"({"Templates": [{"Kind": )" + Key(n) + R"(, "Cells": [[0, 0]], "Sprite": "X"}]})", "Templates.json").Error); }},
    {"MergeTableKind",
     [](const std::string& n) { return One(ParseMergeTable(R"({"Merge": [{"Blocks": [)" + Key(n) + R"(], "Result": "MISO_SOUP"}]})", "merge.json").Error); }},
    {"MainSceneUnknownField",
     [](const std::string& n) {
         MainSceneData out;
         return ParseMainScene("{" + Key(n) + ": 1}", "GameScene.scene", ShippedContentDir(), out);
     }},
    {"ParticleUnknownField",
     [](const std::string& n) {
         auto effect = Engine::ParseParticleEffectText("{" + Key(n) + ": 1}", "merge.json");
         return effect ? std::vector<std::string>{} : One(effect.Error());
     }},
    {"SaveMemberPlace", [](const std::string& n) { return One(ParseGameData("{" + Key(n) + ": }", "game.json").Error()); }},
    {"ScriptCommand", [](const std::string& n) { return One(ParseScript("until WAITING_INPUT\n" + n + "\n").error); }, true},
    {"ScriptDirection", [](const std::string& n) { return One(ParseScript("swipe 0 0 " + n + "\n").error); }, true},
    {"UnknownOption", [](const std::string& n) { return One(ParseGameOptions({"--" + n}).error); }},
    {"OptionValue", [](const std::string& n) { return One(ParseGameOptions({"--screen", n}).error); }},
};

class ErrorTextTest : public ::testing::TestWithParam<std::tuple<Loader, HostileName>> {};

TEST_P(ErrorTextTest, TheNameIsEscapedAndTheErrorStaysOnOneLine) {
    const auto& [loader, name] = GetParam();
    std::vector<std::string> errors = loader.Errors(name.text);
    // A script's white space only separates words: a name of nothing else is an empty line.
    if (loader.splitsOnSpaces && errors.empty()) return;
    ASSERT_FALSE(errors.empty()) << "the hostile name was accepted";
    for (const std::string& error : errors) {
        for (size_t i = 0; i < error.size(); ++i)
            ASSERT_EQ(Engine::Storage::Detail::ControlLength(error, i), 0u) << "a control character at " << i << " of: " << error;
    }
    if (loader.splitsOnSpaces) return;
    std::string all;
    for (const std::string& error : errors) all += error + "\n";
    size_t at = all.find(name.escaped);
    ASSERT_NE(at, std::string::npos) << all;
    auto quote = [](char c) { return c == '"' || c == '\''; };
    EXPECT_TRUE(std::any_of(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), quote) &&
                std::any_of(all.begin() + static_cast<std::ptrdiff_t>(at + name.escaped.size()), all.end(), quote))
        << "the escaped name is not quoted: " << all;
}

INSTANTIATE_TEST_SUITE_P(HostileNames, ErrorTextTest, ::testing::Combine(::testing::ValuesIn(LOADERS), ::testing::ValuesIn(NAMES)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A string left open in the file: the JSON reader's reason ends with the raw text it last read,
// which must reach the error line escaped, whichever loader reads the file.
class UnterminatedStringTest : public ::testing::TestWithParam<HostileName> {};

TEST_P(UnterminatedStringTest, TheTextLastReadIsEscaped) {
    const std::string text = "{\"" + GetParam().text;
    MainSceneData scene;
    const std::vector<std::string> errors[] = {
        FromSettings<GameSettings>(text),
        One(ParseLevel(text, "Level_01.scene", ShippedTemplates()).Error),
        One(ParseBlockTemplates(text, "Templates.json").Error),
        ParseMainScene(text, "GameScene.scene", ShippedContentDir(), scene),
    };
    for (const std::vector<std::string>& loader : errors) {
        ASSERT_EQ(loader.size(), 1u);
        const std::string& error = loader.front();
        for (size_t i = 0; i < error.size(); ++i)
            ASSERT_EQ(Engine::Storage::Detail::ControlLength(error, i), 0u) << "a control character at " << i << " of: " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(HostileNames, UnterminatedStringTest, ::testing::ValuesIn(NAMES),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain names read as before: no quotes where the error lines had none.
TEST(ErrorText, PlainNamesAreUnchanged) {
    EXPECT_EQ(Engine::Storage::Printable("Particles[0].Amount"), "Particles[0].Amount");
    EXPECT_EQ(Engine::Storage::Quoted("MISO_SOUPE"), "\"MISO_SOUPE\"");
    EXPECT_EQ(Engine::Storage::Quoted("--headles", '\''), "'--headles'");
    EXPECT_EQ(Engine::Storage::Printable("caf\xC3\xA9 \xE2\x80\x94 ok"), "caf\xC3\xA9 \xE2\x80\x94 ok") << "printable UTF-8 stays";
}

} // namespace
