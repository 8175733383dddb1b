// The save file: what reads as which record, the exact bytes written, and the dictionary.
#include "GameFixture.h"
#include "game/SaveData.h"

namespace {

// Exercises FileDataHandler and GameData in a temporary folder, without starting the game. The
// table drives reading: a row's text is written to disk, loaded, and compared with the expected
// record and log. The write tests go the other way and check exact bytes, a missing folder and a
// blocked path. The dictionary is tested purely in memory, through the key and value lists it is
// serialized as.
struct ReadCase {
    const char* name;
    const char* text;  // nullptr: no file
    bool loads;
    int level, coins;
};

class SaveReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SaveReadTest, FileReadsAsRecord) {
    const ReadCase& c = GetParam();
    Engine::Log::SetEcho(false);
    TempFolder dir("save");
    // A null text writes nothing, which is how the missing file is set up.
    if (c.text) WriteText(dir.Path() / "game.json", c.text);
    FileDataHandler handler(dir.Path().string(), "game.json");
    Engine::LogCapture log;
    std::optional<GameData> record = handler.Load<GameData>();
    // Stops here on a mismatch, as the fields below mean nothing if the load itself went wrong.
    ASSERT_EQ(record.has_value(), c.loads);
    if (record) {
        EXPECT_EQ(record->Level, c.level);
        EXPECT_EQ(record->Coins, c.coins);
    }
    // A missing file is a normal first start: no record and no error. Truncated has text but does
    // not load, so there the error is required.
    bool reportsError = c.text && !c.loads;
    EXPECT_EQ(log.ContainsError("Error occurred when tryng to loada data from file: " + handler.FullPath()), reportsError);
}

// Absent fields fall back to 0 and unknown ones are ignored, as OnlyLevel and ReorderedWithExtra
// show. A value of the wrong type, or one too large for an int such as 99999999999, rejects the
// whole record.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveReadTest,
    ::testing::Values(ReadCase{"Missing", nullptr, false, 0, 0},
                      ReadCase{"Complete", R"({"Level":5,"Coins":120})", true, 5, 120},
                      ReadCase{"OnlyLevel", R"({"Level":7})", true, 7, 0},
                      ReadCase{"ReorderedWithExtra", R"({"Coins":3,"Level":2,"Theme":"dark"})", true, 2, 3},
                      ReadCase{"NotJson", "Level=3", false, 0, 0},
                      ReadCase{"Truncated", R"({"Level":3,"Coi)", false, 0, 0},
                      ReadCase{"WrongType", R"({"Level":"three"})", false, 0, 0},
                      ReadCase{"OutOfRange", R"({"Level":99999999999})", false, 0, 0},
                      ReadCase{"NotAnObject", "[1,2]", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveWrite, WritesCompactBytesAtomicallyAndCreatesTheFolder) {
    TempFolder dir("save");
    // The folder "Game" does not exist yet, so the save has to create it.
    FileDataHandler handler((dir.Path() / "Game").string(), "game.json");
    handler.Save(GameData(5, 120));
    std::string text = ReadText(dir.Path() / "Game" / "game.json");
    EXPECT_EQ(text, R"({"Level":5,"Coins":120})");
    // The 23 bytes leave no room for spaces or a final newline.
    EXPECT_EQ(text.size(), 23u);
    // Nothing but the file is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "Game"), fs::directory_iterator{}), 1);
}

TEST(SaveWrite, FailedWriteReportsThePathAndKeepsTheOldFile) {
    Engine::Log::SetEcho(false);
    TempFolder dir("save");
    // This file has two roles: it must survive unchanged, and it blocks the write, since the path
    // below runs through it and a regular file cannot contain a folder.
    WriteText(dir.Path() / "game.json", R"({"Level":4,"Coins":1})");
    // A folder where the temporary file would go makes every write fail.
    FileDataHandler blocked((dir.Path() / "game.json" / "sub").string(), "x.json");
    Engine::LogCapture log;
    // The failure comes back through the log, not as an exception; a throw would fail the test
    // here.
    blocked.Save(GameData(9, 9));
    EXPECT_TRUE(log.ContainsError("Error occurred when tryng to save data to file: " + blocked.FullPath()));
    EXPECT_EQ(ReadText(dir.Path() / "game.json"), R"({"Level":4,"Coins":1})");
}

TEST(SerializableDictionaryTest, RoundTripsAndReportsMismatchedLists) {
    SerializableDictionary<std::string, int> d;
    d["a"] = 1, d["b"] = 2, d["c"] = 3;
    // Copies the entries into _keys and _values, which the second dictionary then takes over and
    // rebuilds itself from.
    d.OnBeforeSerialize();
    SerializableDictionary<std::string, int> back;
    back._keys = d._keys;
    back._values = d._values;
    back.OnAfterDeserialize();
    EXPECT_EQ(back, d);

    Engine::LogCapture log;
    // The dictionary still holds a, b and c at this point. The final size of 2 shows that they are
    // replaced: x gets 7, y gets 8, and z has no value.
    back._keys = {"x", "y", "z"};
    back._values = {7, 8};
    back.OnAfterDeserialize();
    EXPECT_TRUE(log.ContainsError("Tried to deserialize a SerializableDictionary with 3 keys and 2 values"));
    EXPECT_EQ(back.size(), 2u) << "pairs before the shortfall are kept, the key without a value dropped";
}

} // namespace
