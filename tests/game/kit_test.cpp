// The kit's module table, installed modules, settings asset and version rules, and the
// app-tracking front on a platform without the prompt.
#include "tests/game/GameFixture.h"

#include <algorithm>

#include "services/kit/Module.h"
#include "services/kit/NuvraGameKitSettings.h"
#include "services/tracking/AppTrackingTrasparencyKit.h"

namespace {

using NuvraGameKit::Module;
using NuvraGameKit::ModuleHelper;
using NuvraGameKit::NuvraGameKitSettings;

// A parameterized table checks module names and folders, and temporary folders check which modules
// count as installed. The settings tests boot the game on a private copy of its content with the
// settings file replaced or removed, then read the version through static calls backed by one
// cached instance. The tracking test steps frame by frame through the launch routine and checks
// that nothing is ever reported.
struct ModuleCase {
    Module module;
    const char* name;
    const char* folder;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.folder; }

class ModuleTableTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleTableTest, NamesAndFoldersFollowTheTable) {
    EXPECT_EQ(ModuleHelper::GetName(GetParam().module), GetParam().name);
    // Crashlytics, for example, must give "Assets/NuvraGameKit/Firebase/Crashlytics", a folder
    // nested in another module's.
    EXPECT_EQ(ModuleHelper::GetPath(GetParam().module), std::string("Assets/NuvraGameKit/") + GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ModuleTableTest,
    ::testing::Values(ModuleCase{Module::Core, "Core", "Core"},
                      ModuleCase{Module::AppTrackingTrasparency, "App Tracking Transparency", "AppTrackingTransparency"},
                      ModuleCase{Module::Ads, "Ads", "Ads"},
                      ModuleCase{Module::FirebaseAnalytics, "Firebase Analytics", "Firebase"},
                      ModuleCase{Module::FacebookAnalytics, "Facebook Analytics", "Facebook"},
                      ModuleCase{Module::RemoteConfig, "Remote Config", "Firebase/RemoteConfig"},
                      ModuleCase{Module::Messaging, "Messaging", "Firebase/Messaging"},
                      ModuleCase{Module::Crashlytics, "Crashlytics", "Firebase/Crashlytics"},
                      ModuleCase{Module::Rating, "Rating", "Rating"},
                      ModuleCase{Module::Offline, "Offline", "Offline"},
                      ModuleCase{Module::UI, "UI", "UI"}),
    [](const auto& info) {
        // Test names may not contain a slash, so "Firebase/RemoteConfig" at index 5 becomes
        // "5_Firebase_RemoteConfig". The index keeps names distinct.
        std::string name = std::to_string(info.index) + "_" + info.param.folder;
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });

TEST(ModuleHelperTest, AValueOutsideTheTableLogsAndGivesNothing) {
    for (int value : {11, -1}) {
        // A fresh capture for each value, so the messages of the first do not count towards the
        // second.
        Engine::LogCapture log;
        EXPECT_EQ(ModuleHelper::GetName(static_cast<Module>(value)), "");
        EXPECT_EQ(ModuleHelper::GetPath(static_cast<Module>(value)), "");
        // One error from each of the two calls above.
        EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Handled module case!", "Handled module case!"}));
    }
}

TEST(ModuleHelperTest, InstalledModulesAreThePresentFoldersInTableOrder) {
    TempFolder root("kit");
    // Ads is created before Core, yet the result must list Core first: the order comes from the
    // table, not from the disk.
    fs::create_directories(root.Path() / "Assets/NuvraGameKit/Ads");
    fs::create_directories(root.Path() / "Assets/NuvraGameKit/Core");
    // A file where a module folder would be, and a nested module without its parent's own.
    WriteText(root.Path() / "Assets/NuvraGameKit/Offline", "not a folder");
    EXPECT_EQ(ModuleHelper::GetInstalledModules(root.Path()), (std::vector<Module>{Module::Core, Module::Ads}));
    // This creates the parent Firebase folder as well, which is why both FirebaseAnalytics and
    // Crashlytics appear in the next result.
    fs::create_directories(root.Path() / "Assets/NuvraGameKit/Firebase/Crashlytics");
    EXPECT_EQ(ModuleHelper::GetInstalledModules(root.Path()),
              (std::vector<Module>{Module::Core, Module::Ads, Module::FirebaseAnalytics, Module::Crashlytics}));
    // A root that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(ModuleHelper::GetInstalledModules(root.Path() / "nowhere").empty());
}

struct VersionCase {
    const char* name;
    std::string stored;
    std::string read;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class KitSettingsTest : public GameTest {
protected:
    // The loaded settings are cached in a static, which outlives a test. Clearing it makes the
    // next test load its own file instead of seeing this one's.
    ~KitSettingsTest() override { NuvraGameKitSettings::instance = nullptr; }
    // Boots a copy of the shipped content with this settings file text (none: no file).
    void BootWithSettings(const std::optional<std::string>& text) {
        content.emplace("content");
        // The whole content is copied because the boot needs more than the settings, and the edit
        // below must not touch the shipped files.
        fs::copy(ShippedContentDir(), content->Path(), fs::copy_options::recursive);
        fs::path file = content->Path() / "settings" / "NuvraGameKitSettings.json";
        if (text)
            WriteText(file, *text);
        else
            fs::remove(file);
        // The result is kept rather than checked here, since one test expects the boot to fail and
        // reads its errors.
        boot = BootGame(runtime, {content->Path(), data.Path(), false, true});
    }
    BootResult boot;
};

class KitVersionTest : public KitSettingsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(KitVersionTest, ReadsTheStoredVersionOrUnknown) {
    // Building the text with the JSON library escapes the tab and newline cases correctly.
    BootWithSettings(nlohmann::json{{"version", GetParam().stored}}.dump());
    ASSERT_TRUE(boot.Ok());
    EXPECT_EQ(NuvraGameKitSettings::Version(), GetParam().read);
}

// Blank means empty or whitespace alone. A version with other characters is returned untrimmed, so
// " 1.2 " keeps its spaces.
INSTANTIATE_TEST_SUITE_P(Kit, KitVersionTest,
                         ::testing::Values(VersionCase{"plain", "2.3.0", "2.3.0"}, VersionCase{"empty", "", "unknown"},
                                           VersionCase{"two_spaces", "  ", "unknown"},
                                           VersionCase{"tab_and_newline", "\t\n", "unknown"},
                                           VersionCase{"spaces_around_a_number", " 1.2 ", " 1.2 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitSettingsTest, ShippedSettingsCarryAVersion) {
    Boot();
    EXPECT_NE(NuvraGameKitSettings::Version(), NuvraGameKitSettings::DefaultVersion());
    // Without this check the comparison below would also pass for two null pointers.
    ASSERT_NE(NuvraGameKitSettings::Instance(), nullptr);
    EXPECT_EQ(NuvraGameKitSettings::Instance(), NuvraGameKitSettings::Instance()) << "loaded once and cached";
}

TEST_F(KitSettingsTest, WithoutTheResourceTheVersionIsUnknownAndTheSetterIsSafe) {
    BootWithSettings(std::nullopt);
    ASSERT_TRUE(boot.Ok());
    EXPECT_EQ(NuvraGameKitSettings::Instance(), nullptr);
    // With no asset loaded there is nothing to hold the value, so it is dropped and the version
    // still reads "unknown".
    NuvraGameKitSettings::SetVersion("9.9");
    EXPECT_EQ(NuvraGameKitSettings::Version(), "unknown");
}

TEST_F(KitSettingsTest, TheSetterChangesOnlyTheLoadedAsset) {
    BootWithSettings(R"({"version": "1.0"})");
    NuvraGameKitSettings::SetVersion("1.1");
    EXPECT_EQ(NuvraGameKitSettings::Version(), "1.1");
    // The file must still contain 1.0: the setter changes the asset in memory and writes nothing
    // back.
    EXPECT_NE(ReadText(content->Path() / "settings" / "NuvraGameKitSettings.json").find("1.0"), std::string::npos);
}

TEST_F(KitSettingsTest, ABadSettingsFileStopsTheBootNamingTheFileAndField) {
    // The version is a number where a string is expected, and the first error must name both the
    // file and that field.
    BootWithSettings(R"({"version": 3, "Version": "x"})");
    ASSERT_FALSE(boot.Ok());
    EXPECT_NE(boot.errors.front().find("NuvraGameKitSettings.json: version"), std::string::npos) << boot.errors.front();
}

class TrackingTest : public GameTest {};

TEST_F(TrackingTest, ThePromptIsUnsupportedBeforeAndAfterTheLaunchRoutineAndNeverResolves) {
    using NuvraGameKit::AppTrackingTrasparency::AppTrackingTrasparencyKit;
    Boot();
    driver.Frame();  // the kit is created
    AppTrackingTrasparencyKit* kit = AppTrackingTrasparencyKit::Instance();
    ASSERT_NE(kit, nullptr);
    int resolved = 0;
    kit->OnAppTrackingTrasparencyResolved.Add([&resolved] { ++resolved; });
    // A lambda, so the three answers are asked for anew at each check, before the launch routine
    // ends and after the explicit request.
    auto allFalse = [kit] {
        return !kit->IsAppTrackingTrasparencySupported() && !kit->IsAppTrackingTrasparencyPermissionGranted() &&
               !kit->IsAppTrackingTrasparencyPermissionAlreadyAsked();
    };
    EXPECT_TRUE(allFalse());
    EXPECT_TRUE(kit->AskPermissionOnLaunch);
    EXPECT_FALSE(kit->LaunchRoutineDone()) << "it started on the first frame and waits one frame";
    driver.Frame();
    EXPECT_TRUE(kit->LaunchRoutineDone());
    // Asks once more by hand, so the zero count below covers this path as well as the launch
    // routine.
    kit->AskPermission();
    // Leaves a second for a late callback to arrive before the count is read.
    driver.AdvanceSeconds(1);
    EXPECT_TRUE(allFalse());
    EXPECT_EQ(resolved, 0);
}

} // namespace
