// Loading the settings records: defaults, the shipped content, and broken files.
#include <cstdlib>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "game/settings/SettingsLoader.h"

namespace {

// A content folder of its own per test, with a settings/ folder inside.
class SettingsFolder : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the string's own buffer, so `pattern` holds the real folder
    // name afterwards. The settings folder is made here because Write only opens a file and would
    // not create its parent.
    SettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sushi-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        _content = pattern;
        std::filesystem::create_directories(_content / "settings");
    }
    // The error_code overload reports failure through `ec`, so a folder that cannot be removed
    // does not throw out of the destructor.
    ~SettingsFolder() override {
        std::error_code ec;
        std::filesystem::remove_all(_content, ec);
    }

    // Puts the text where SettingsFile says the record T lives under this test's content folder
    // and returns that path, ready for LoadSettings. A file already there is replaced, which the
    // last test uses to break copied files.
    template <class T>
    std::filesystem::path Write(const std::string& text) {
        auto file = SettingsFile<T>(_content);
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before anyone loads it. Binary mode keeps the bytes as given, which the column numbers
        // in the errors depend on.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Root of the content folder; the record files are in settings/ below it.
    std::filesystem::path _content;
};

// ---- Defaults -----------------------------------------------------------------------------------

template <class T>
class EmptySettingsFile : public SettingsFolder {};

using Records = testing::Types<GameSettings, DebugSettings, LevelSettings, SceneSettings, ColorSettings,
                               MergeSettings, PerformanceSettings>;
// Runs the test below once for each record type in the list, so a new record is covered by adding
// it to Records.
TYPED_TEST_SUITE(EmptySettingsFile, Records);

// An empty object is a valid file. The fixture is a template here, so its members need `this->`,
// and `template` tells the compiler that the `<` after Write opens a type argument.
TYPED_TEST(EmptySettingsFile, GivesTheRecordDefaults) {
    auto load = LoadSettings<TypeParam>(this->template Write<TypeParam>("{}"));
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.Errors);
    EXPECT_TRUE(*load.Value == TypeParam{});
}

// Pins the defaults to literal values. The test above compares the loader with the record's own
// defaults, so it would still pass if one of those were changed by mistake.
TEST(SettingsDefaults, MatchTheDesignTables) {
    GameSettings game;
    EXPECT_FLOAT_EQ(game.InputSwipeMinimumDistance, 0.2f);
    EXPECT_FLOAT_EQ(game.InputDirectionThreshold, 0.9f);
    EXPECT_FLOAT_EQ(game.InputBlockTouchAreaPercent, 0.95f);
    EXPECT_EQ(game.BlockShakeVibrato, 15);
    // The two escaped bytes are the degree sign in UTF-8. The space after them also ends the hex
    // escape, which would otherwise run on into following hex digits.
    EXPECT_EQ(game.LevelTextPrefix, "Order N\xC2\xB0 ");
    EXPECT_FALSE(game.AutoSave);
    EXPECT_FLOAT_EQ(game.AutoSaveSeconds, 10.0f);
    EXPECT_EQ(game.TargetFrameRate, 60);
    EXPECT_EQ(DebugSettings{}.CustomFrameRate, 250);
    EXPECT_TRUE(SceneSettings{}.Disabled);
    EXPECT_EQ(SceneSettings{}.DebugLevelName, "DebugLevel");
    EXPECT_TRUE(LevelSettings{}.ExcludedLevelsFromReplay.empty());
    EXPECT_TRUE(MergeSettings{}.Merge.empty());
    EXPECT_EQ(ColorSettings{}.TargetTileBottomColor, Engine::Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(PerformanceSettings{}.LowPerformanceTimeThreshold, 5.0f);
    EXPECT_FLOAT_EQ(PerformanceSettings{}.LowPerformanceFPSThreshold, 25.0f);
}

TEST_F(SettingsFolder, AFileSettingSomeFieldsKeepsTheDefaultsOfTheOthers) {
    auto load = LoadSettings<GameSettings>(
        Write<GameSettings>(R"({"BlockMoveDuration": 0.25, "AutoSave": true, "LevelTextPrefix": "Table "})"));
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.Errors);
    // The expected record starts from the defaults and changes just the three fields in the file,
    // so comparing whole records also checks each field the file leaves out. 0.25 has an exact
    // float value, so exact comparison is fine.
    GameSettings expected;
    expected.BlockMoveDuration = 0.25f;
    expected.AutoSave = true;
    expected.LevelTextPrefix = "Table ";
    EXPECT_TRUE(*load.Value == expected);
}

// Both rules name the same two kinds in opposite order with different results, so a loader that
// sorted the pair or dropped the second rule would fail here. It also shows that loading accepts a
// repeated pair; the test of the shipped table is what forbids one there.
TEST_F(SettingsFolder, MergeRulesKeepTheirOrder) {
    auto load = LoadSettings<MergeSettings>(Write<MergeSettings>(R"({"Merge":[
        {"Blocks":["HOSSOMAKI_TUNA","HOSSOMAKI_AVOCADO"],"Result":"HOSSOMAKI_TUNA_AVOCADO"},
        {"Blocks":["HOSSOMAKI_AVOCADO","HOSSOMAKI_TUNA"],"Result":"MISO_SOUP"}]})"));
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.Errors);
    const std::vector<Merge> expected = {
        {{BlockType::HOSSOMAKI_TUNA, BlockType::HOSSOMAKI_AVOCADO}, BlockType::HOSSOMAKI_TUNA_AVOCADO},
        {{BlockType::HOSSOMAKI_AVOCADO, BlockType::HOSSOMAKI_TUNA}, BlockType::MISO_SOUP},
    };
    EXPECT_EQ(load.Value->Merge, expected);
}

// ---- Broken files -------------------------------------------------------------------------------

struct BrokenFile {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* label;
    // Writes the text as the record's file in the content folder and loads it: file and errors.
    std::pair<std::filesystem::path, std::vector<std::string>> (*writeAndLoad)(const std::filesystem::path& content,
                                                                               const std::string& text);
    // The whole content of the settings file, which may be empty or not JSON at all.
    const char* text;
    const char* error;  // the line after "<file>: "
    // True where the message ends in the JSON parser's own words, so that only the part before
    // them is compared.
    bool errorIsPrefix = false;
};

// Hides the record type behind one plain function signature, so that cases for different records
// can share a table. It takes the content folder as an argument because a plain function pointer
// cannot carry the fixture with it.
template <class T>
std::pair<std::filesystem::path, std::vector<std::string>> WriteAndLoad(const std::filesystem::path& content,
                                                                        const std::string& text) {
    auto file = SettingsFile<T>(content);
    std::ofstream(file, std::ios::binary) << text;
    // Errors and a value together break the loader's contract. That is turned into a single
    // made-up error, which passes the count check in the test but then fails the comparison of the
    // text, and so shows up as the reason.
    SettingsLoad<T> load = LoadSettings<T>(file);
    // No half-loaded record: an error means no value at all.
    if (!load.Errors.empty() && load.Value) return {file, {"a record came back despite errors"}};
    return {file, load.Errors};
}

// T is named once for each case and picks the WriteAndLoad to store; it appears nowhere in the
// resulting BrokenFile, which has the same type for all records.
template <class T>
BrokenFile Case(const char* label, const char* text, const char* error, bool errorIsPrefix = false) {
    return {label, &WriteAndLoad<T>, text, error, errorIsPrefix};
}

void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.label; }

// Takes the temporary folder from SettingsFolder and the case from WithParamInterface.
// TestWithParam would not do, as it brings in testing::Test a second time.
class BrokenSettingsFile : public SettingsFolder, public testing::WithParamInterface<BrokenFile> {};

// Each file has one fault, so exactly one error is expected: a fault must neither go unnoticed nor
// be reported again as a consequence of itself.
TEST_P(BrokenSettingsFile, GivesOneErrorNamingFileAndField) {
    const BrokenFile& c = GetParam();
    auto [file, errors] = c.writeAndLoad(_content, c.text);
    // This has to be an ASSERT, since errors[0] is read below and would not exist in an empty
    // list.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    const std::string expected = file.string() + ": " + c.error;
    // substr copes with a message shorter than the expected text: it returns what there is and the
    // comparison fails with both shown.
    if (c.errorIsPrefix) {
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
    } else {
        EXPECT_EQ(errors[0], expected);
    }
}

// Positions in list errors count from 0: in [1, "two"] the text is at [1], and 1.5 as the fourth
// colour number is at position 3. Line and column count from 1: the truncated text is 26
// characters long, so its error is at column 27, just past the end, while 1e400 fills columns 23
// to 27 and is reported at its last character. A suggestion is expected only where a known name is
// close, so HOSSOMAKI_SALMN gets one and CALIFORNIA_ROLL does not.
INSTANTIATE_TEST_SUITE_P(
    Settings, BrokenSettingsFile,
    testing::Values(
        Case<GameSettings>("Truncated", R"({"BlockMoveDuration": 0.5,)", "line 1, column 27: malformed JSON: ",
                           true),
        Case<GameSettings>("Empty", "", "line 1, column 1: malformed JSON: ", true),
        Case<GameSettings>("NotAnObject", "[0.5]", "expected an object of GameSettings fields, got an array"),
        Case<GameSettings>("TextForFloat", R"({"BlockMoveDuration": "fast"})",
                           "BlockMoveDuration: expected a number, got a string"),
        Case<GameSettings>("FractionForInteger", R"({"BlockShakeVibrato": 15.5})",
                           "BlockShakeVibrato: expected an integer, got a number"),
        Case<GameSettings>("NumberForBoolean", R"({"AutoSave": 1})", "AutoSave: expected a boolean, got an integer"),
        Case<GameSettings>("NumberForText", R"({"LevelTextPrefix": 7})",
                           "LevelTextPrefix: expected a string, got an integer"),
        Case<GameSettings>("MisspeltField", R"({"BlockMoveDurration": 0.5})",
                           "BlockMoveDurration: unknown field (did you mean BlockMoveDuration?)"),
        Case<GameSettings>("NegativeDuration", R"({"BlockShakeDuration": -0.3})",
                           "BlockShakeDuration: a duration must not be negative, got -0.3"),
        Case<GameSettings>("ZeroAutoSavePeriod", R"({"AutoSaveSeconds": 0})",
                           "AutoSaveSeconds: a period must be longer than 0 seconds, got 0"),
        Case<GameSettings>("OneBadFieldAmongGoodOnes", R"({"BlockMoveDuration": 0.3, "TargetFrameRate": null})",
                           "TargetFrameRate: expected an integer, got null"),
        Case<DebugSettings>("IntegerOutOfRange", R"({"CustomFrameRate": 3000000000})",
                            "CustomFrameRate: the integer is out of range for 32 bits"),
        Case<LevelSettings>("TextInIntegerList", R"({"ExcludedLevelsFromReplay": [1, "two"]})",
                            "ExcludedLevelsFromReplay[1]: expected an integer, got a string"),
        Case<LevelSettings>("NumberForList", R"({"ExcludedLevelsFromReplay": 3})",
                            "ExcludedLevelsFromReplay: expected an array, got an integer"),
        Case<SceneSettings>("TextForBoolean", R"({"UseDebugLevel": "true"})",
                            "UseDebugLevel: expected a boolean, got a string"),
        Case<ColorSettings>("ColourOfThree", R"({"GameTileColorPrimary": [1, 0.5, 0]})",
                            "GameTileColorPrimary: expected a colour of 4 numbers from 0 to 1 [r, g, b, a], got 3 values"),
        Case<ColorSettings>("ColourAboveOne", R"({"TargetTileBottomColor": [1, 0.5, 0, 1.5]})",
                            "TargetTileBottomColor: expected a colour of 4 numbers from 0 to 1 [r, g, b, a], got 1.5 "
                            "at position 3"),
        Case<ColorSettings>("ColourBelowZero", R"({"GameTileBottomColor": [-0.1, 0.5, 0, 1]})",
                            "GameTileBottomColor: expected a colour of 4 numbers from 0 to 1 [r, g, b, a], got -0.1 "
                            "at position 0"),
        Case<ColorSettings>("ColourAsText", R"({"GameTileBottomColor": "#aa8844"})",
                            "GameTileBottomColor: expected a colour of 4 numbers from 0 to 1 [r, g, b, a], got a string"),
        Case<MergeSettings>("UnknownBlockKind",
                            R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_SALMN"], "Result": "HOSSOMAKI_WITH_SALMON"}]})",
                            "Merge[0].Blocks[1]: unknown block kind \"HOSSOMAKI_SALMN\" (did you mean HOSSOMAKI_SALMON?)"),
        Case<MergeSettings>("UnknownResultKind",
                            R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_SALMON"], "Result": "CALIFORNIA_ROLL"}]})",
                            "Merge[0].Result: unknown block kind \"CALIFORNIA_ROLL\""),
        Case<MergeSettings>("ThreeKindsInARule",
                            R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_TUNA", "HOSSOMAKI_AVOCADO"],
                                           "Result": "HOSSOMAKI_WITH_TUNA_AVOCADO"}]})",
                            "Merge[0].Blocks: a rule needs exactly two different block kinds, got 3"),
        Case<MergeSettings>("SameKindTwice",
                            R"({"Merge": [{"Blocks": ["MISO_SOUP", "MISO_SOUP"], "Result": "MISO_SOUP"}]})",
                            "Merge[0].Blocks: a rule needs exactly two different block kinds, got 2 of the same kind"),
        Case<MergeSettings>("RuleWithoutResult", R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_TUNA"]}]})",
                            "Merge[0].Result: missing; a rule needs the kind the pair becomes"),
        Case<MergeSettings>("UnknownRuleMember",
                            R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_TUNA"], "Result": "HOSSOMAKI_WITH_TUNA",
                                           "Note": "tekka maki"}]})",
                            "Merge[0].Note: unknown field"),
        Case<MergeSettings>("SecondRuleBroken",
                            R"({"Merge": [{"Blocks": ["HOSSOMAKI_RICE", "HOSSOMAKI_TUNA"], "Result": "HOSSOMAKI_WITH_TUNA"},
                                          {"Blocks": "HOSSOMAKI_RICE", "Result": "HOSSOMAKI_WITH_TUNA"}]})",
                            "Merge[1].Blocks: expected an array of two block kinds, got a string"),
        Case<MergeSettings>("TableNotAList", R"({"Merge": {}})", "Merge: expected an array of rules, got an object"),
        Case<PerformanceSettings>("NegativeTimeThreshold", R"({"LowPerformanceTimeThreshold": -5})",
                                  "LowPerformanceTimeThreshold: a duration must not be negative, got -5"),
        // Values that load but break the game are held to a working range, named in the error.
        Case<GameSettings>("EndlessSlide", R"({"BlockMoveDuration": 1e30})",
                           "BlockMoveDuration: must be from 0.01 to 5, got 1e+30"),
        Case<GameSettings>("CameraFarAway", R"({"CameraBorderOffset": 3e38})",
                           "CameraBorderOffset: must be from 0 to 20, got 3e+38"),
        Case<GameSettings>("ToolbarTallerThanTheScreen", R"({"CameraToolbarHeighPercent": 1e30})",
                           "CameraToolbarHeighPercent: must be from 0 to 0.5, got 1e+30"),
        Case<GameSettings>("NoSwipeCanPass", R"({"InputDirectionThreshold": 1.2})",
                           "InputDirectionThreshold: must be from 0.71 to 0.99, got 1.2"),
        Case<GameSettings>("EnormousShakePath", R"({"BlockShakeVibrato": 2000000000})",
                           "BlockShakeVibrato: must be from 0 to 100, got 2000000000"),
        Case<GameSettings>("NoFrameRate", R"({"TargetFrameRate": 0})", "TargetFrameRate: must be from 1 to 1000, got 0"),
        Case<GameSettings>("AutoSaveOnceADecade", R"({"AutoSaveSeconds": 3e8})",
                           "AutoSaveSeconds: must be from 0.1 to 3600, got 3e+08"),
        Case<GameSettings>("NumberTooLargeForADouble", R"({"BlockMoveDuration": 1e400})",
                           "line 1, column 27: malformed JSON: number overflow parsing '1e400' (in BlockMoveDuration)"),
        Case<SceneSettings>("SceneNameAsLongAsABook", R"({"DebugLevelName": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
                            "DebugLevelName: must be at most 64 bytes long, got 100"),
        Case<PerformanceSettings>("ThresholdAboveAnyFrameRate", R"({"LowPerformanceFPSThreshold": 1e9})",
                                  "LowPerformanceFPSThreshold: must be from 0 to 1000, got 1e+09")),
    [](const testing::TestParamInfo<BrokenFile>& info) { return info.param.label; });

// ---- All records at once ------------------------------------------------------------------------

TEST(ShippedSettings, AllLoadWithACulinaryMergeTable) {
    // Loads the real content, not a test folder, so editing the shipped settings files can make
    // this test fail.
    auto load = LoadAllSettings(DefaultContentFolder());
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.Errors);
    // A reference into `load`, which has to stay alive while the table is used.
    const std::vector<Merge>& table = load.Value->Merge.Merge;

    // Matches a pair in either order and returns the first rule that fits, or nullopt if the two
    // kinds do not merge.
    auto resultOf = [&](BlockType a, BlockType b) -> std::optional<BlockType> {
        for (const Merge& rule : table) {
            if ((rule.Blocks[0] == a && rule.Blocks[1] == b) || (rule.Blocks[0] == b && rule.Blocks[1] == a)) {
                return rule.Result;
            }
        }
        return std::nullopt;
    };
    EXPECT_EQ(resultOf(BlockType::HOSSOMAKI_RICE, BlockType::HOSSOMAKI_SALMON), BlockType::HOSSOMAKI_WITH_SALMON);
    // The first ingredient is itself the result of a merge, so this checks that a dish can be
    // built up in more than one step.
    EXPECT_EQ(resultOf(BlockType::HOSSOMAKI_WITH_TUNA, BlockType::HOSSOMAKI_AVOCADO),
              BlockType::HOSSOMAKI_WITH_TUNA_AVOCADO);
    EXPECT_EQ(resultOf(BlockType::NIGIRI_RICE_VERTICAL, BlockType::NIGIRI_SHRIMP_VERTICAL),
              BlockType::NIGIRI_WITH_SHRIMP_VERTICAL);
    // A horizontal piece does not fit a vertical bed of rice.
    EXPECT_EQ(resultOf(BlockType::NIGIRI_RICE_VERTICAL, BlockType::NIGIRI_SALMON_HORIZONTAL), std::nullopt);

    // Holds each pair with the smaller kind first, so that the order in which a rule names its two
    // kinds makes no difference.
    std::set<std::pair<BlockType, BlockType>> pairs;
    for (const Merge& rule : table) {
        // Miso soup must not be an ingredient in the shipped table, on either side of a rule.
        EXPECT_NE(rule.Blocks[0], BlockType::MISO_SOUP);
        EXPECT_NE(rule.Blocks[1], BlockType::MISO_SOUP);
        // A second rule for the same pair, in either order, could never apply.
        auto pair = std::minmax(rule.Blocks[0], rule.Blocks[1]);
        // insert reports false if the pair is already there. Rules for tuna + avocado and avocado
        // + tuna both become the same ordered pair, so the second would fail. The pair holds
        // references into the rule, which is valid here because the loop takes the rule by
        // reference from the table.
        EXPECT_TRUE(pairs.insert(pair).second) << BlockTypeName(pair.first).value_or("?") << " + "
                                               << BlockTypeName(pair.second).value_or("?");
    }
    // With equal colours the primary and secondary game tiles could not be told apart.
    EXPECT_NE(load.Value->Color.GameTileColorPrimary, load.Value->Color.GameTileColorSecondary);
}

// One broken file must not hide the faults of the others: a single load has to report them all.
TEST_F(SettingsFolder, AllRecordsLoadOrNoneWithTheErrorsOfEveryFile) {
    // Starts from a copy of the shipped files, so that the test can damage them without touching
    // the real content.
    for (const auto& entry : std::filesystem::directory_iterator(DefaultContentFolder() / "settings")) {
        std::filesystem::copy_file(entry.path(), _content / "settings" / entry.path().filename());
    }
    // Shows that the copy loads as it is, so the errors below can come only from the three changes
    // that follow.
    ASSERT_TRUE(LoadAllSettings(_content).Ok());

    // Three different kinds of fault follow: a wrong type, a colour value of 2 where 1 is the
    // highest allowed, and a file that is gone.
    Write<GameSettings>(R"({"BlockMoveDuration": "slow"})");
    Write<ColorSettings>(R"({"GameTileColorPrimary": [2, 0, 0, 1]})");
    std::filesystem::remove(SettingsFile<PerformanceSettings>(_content));

    auto load = LoadAllSettings(_content);
    EXPECT_FALSE(load.Ok());
    // Three files with one fault each give three errors; the ASSERT also guards the indexing
    // below.
    ASSERT_EQ(load.Errors.size(), 3u) << testing::PrintToString(load.Errors);
    // The order of the errors is part of the check: game, then colour, then performance. The first
    // two are compared only up to the field name, as the full wording is covered by the
    // broken-file cases.
    EXPECT_EQ(load.Errors[0].rfind(SettingsFile<GameSettings>(_content).string() + ": BlockMoveDuration:", 0), 0u);
    EXPECT_EQ(load.Errors[1].rfind(SettingsFile<ColorSettings>(_content).string() + ": GameTileColorPrimary:", 0), 0u);
    // A missing file is an error and does not fall back to the defaults, unlike a file that holds
    // just "{}".
    EXPECT_EQ(load.Errors[2], SettingsFile<PerformanceSettings>(_content).string() + ": cannot open the settings file");
}

} // namespace
