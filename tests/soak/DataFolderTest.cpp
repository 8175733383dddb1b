// The data folder stays small over a long run with ads: every record file starts anew past its
// cap, so what the game keeps for itself is bounded however long it plays.
#include <cstdio>

#include "platform/storage/JsonLines.h"
#include "tests/soak/SoakFixture.h"

namespace {

// The whole folder: three record files and their older halves, the crash log, save, preferences.
constexpr uintmax_t MAX_DATA_FOLDER_BYTES = 4 * 1024 * 1024;

// Before, the record files grew for ever: 39.6 MB after 57,266 levels, ads.jsonl 29.6 MB of it.
TEST_F(SoakTest, TheDataFolderStaysUnderItsBound) {
    Play(LevelsToPlay(), nullptr);
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data.Path())) {
        if (!entry.is_regular_file()) continue;
        uintmax_t size = entry.file_size();
        total += size;
        std::printf("data folder: %-24s %10ju bytes\n", entry.path().filename().c_str(), size);
        EXPECT_LE(size, Engine::Storage::MAX_RECORD_FILE_BYTES) << entry.path() << " grew past its cap";
    }
    std::printf("data folder: %ju bytes after %d levels\n", total, LevelsToPlay());
    EXPECT_GT(total, 0u) << "nothing was recorded; the test proves nothing";
    EXPECT_LT(total, MAX_DATA_FOLDER_BYTES);
}

} // namespace
