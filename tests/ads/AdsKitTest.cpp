// The facade's getters and rewarded units, the settings' choice of unit ids by platform, and the
// records built from the network's reports.
#include "AdsFixture.h"

namespace AdsTesting {
namespace {

// Covers the gap between the kit's start and the end of the network's initialisation, 0.1 s later.
// A task asked for in that gap stays pending and finishes by itself, while the plain getter
// answers null.
TEST_F(AdsTest, AGetterBeforeTheNetworkIsReadyFinishesOnceTheWrappersExist) {
    Start();
    Engine::Task<std::shared_ptr<InterstitialAd>> early;
    bool asked = false;
    // One step lets the kit run a frame yet stays short of the 0.1 s initialisation, so the getter
    // is called while no wrapper exists.
    backend.Advance(1);
    early = kit->GetInterstitialAdAsync();
    asked = true;
    EXPECT_FALSE(early.IsCompleted());
    EXPECT_EQ(kit->BannerAd(), nullptr);
    Seconds(0.3);
    ASSERT_TRUE(asked && early.IsCompleted());
    // The awaited result is the very wrapper the plain getter returns, not a second one with its
    // own ad.
    EXPECT_EQ(early.Result(), kit->InterstitialAd());
    // After initialisation a getter finishes at once, without yielding.
    auto late = kit->GetBannerAdAsync();
    EXPECT_TRUE(late.IsCompleted());
    EXPECT_NE(kit->InterstitialAdSecondary(), kit->InterstitialAd());
}

TEST_F(AdsTest, AdapterStatesAreLoggedInTheNetworksOrder) {
    // The adapter that is not ready comes first, so the expected lines also show that the report
    // does not put ready adapters ahead.
    config.Adapters = {{"First", {Engine::Ads::AdapterState::NotReady, ""}}, {"Second", {Engine::Ads::AdapterState::Ready, ""}}};
    std::vector<std::string> lines;
    // The sink has to be in place before the start, because the adapter lines are logged during
    // it. It captures the local vector by reference and so is removed again before the test ends.
    int sink = Engine::Log::AddSink([&](Engine::LogLevel, std::string_view t) {
        if (t.rfind("Adapter: ", 0) == 0) lines.emplace_back(t);
    });
    StartReady();
    Engine::Log::RemoveSink(sink);
    EXPECT_EQ(lines, (std::vector<std::string>{"Adapter: First not ready.", "Adapter: Second is initialized."}));
    // Two adapters, yet one consent call: it is made for the network as a whole, not for each
    // adapter.
    EXPECT_EQ(CountRecords("call", "mediation_consent"), 1);
}

TEST_F(AdsTest, NoRewardedUnitsGiveAnEmptyDictionary) {
    // Replaces the fixture's settings, which hold a "Test" unit. This must come before the start,
    // when the kit builds its rewarded wrappers.
    AdsKitSettings::SetInstance(std::make_unique<AdsKitSettings>());
    StartReady();
    auto units = kit->GetRewardedAdAsync();
    ASSERT_TRUE(units.IsCompleted());
    // The result is a dictionary without entries, not null, so a caller can search it without a
    // check of its own.
    EXPECT_TRUE(units.Result()->empty());
}

TEST_F(AdsTest, DuplicateRewardedIdsKeepTheLaterUnit) {
    AdsKitSettings::OverridePlatform(AdsPlatform::Android);
    auto settings = std::make_unique<AdsKitSettings>();
    // Three entries under two names: "Coins" appears first and last, with "Other" between them, so
    // the position of a created ad tells which entry it came from.
    settings->RewardedVideoUnits = {{"Coins", "first", "x"}, {"Other", "o", "o"}, {"Coins", "second", "y"}};
    AdsKitSettings::SetInstance(std::move(settings));
    StartReady();
    auto units = kit->RewardedAds();
    ASSERT_EQ(units->size(), 2u);
    // Both resolve through the first matching entry, so tell the wrappers apart by their ads: the
    // one the dictionary holds shows the ad created last.
    std::vector<int> created;
    for (const auto& r : sdk->Records())
        if (r.value("call", "") == "create" && r.value("format", "") == "Rewarded") created.push_back(r["ad"].get<int>());
    // A wrapper is built for each entry, the replaced one included, and each has created one ad in
    // the order of the entries: created[0] is the first "Coins", created[1] is "Other" and
    // created[2] the second "Coins".
    ASSERT_EQ(created.size(), 3u);
    units->at("Coins")->ShowRewardedVideo();
    int shown = -1;
    // Takes the ad of the last show record; -1 stays if nothing was shown.
    for (const auto& r : sdk->Records())
        if (r.value("call", "") == "show") shown = r["ad"].get<int>();
    EXPECT_EQ(shown, created[2]);
}

// One platform with the ids it should yield. An absent optional means the lookup finds no id for
// that name, which is not the same as an id that is an empty string.
struct UnitCase {
    const char* name;
    AdsPlatform platform;
    std::string banner;
    std::optional<std::string> rewardedTest;
    std::optional<std::string> rewardedUnknown;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitIdTest : public ::testing::TestWithParam<UnitCase> {
protected:
    // The platform override and the resource folder are static state that outlives a test. This
    // fixture does not derive from AdsTest, so it has to restore them itself.
    ~UnitIdTest() override {
        AdsKitSettings::OverridePlatform(std::nullopt);
        AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
    }
};

TEST_P(UnitIdTest, EachPlatformGetsItsOwnIdsAndTheRestTheSamples) {
    const UnitCase& c = GetParam();
    auto settings = std::make_unique<AdsKitSettings>();
    // Only the iOS banner id is filled in. Android must then give its empty id, which shows that
    // the samples are chosen by platform and not because an id is empty.
    settings->adMobIOSBannerAdUnitId = "ios-banner";
    // The lookup by name takes the first match, so "Test" gives "a" on Android and "b" on iOS,
    // never the "later" ids. The kit's dictionary of wrappers goes the other way and keeps the
    // last duplicate.
    settings->RewardedVideoUnits = {{"Test", "a", "b"}, {"Test", "later-a", "later-b"}};
    AdsKitSettings::SetInstance(std::move(settings));
    AdsKitSettings::OverridePlatform(c.platform);
    EXPECT_EQ(AdsKitSettings::AdMobBannerAdUnitId(), c.banner);
    EXPECT_EQ(AdsKitSettings::Instance()->AdMobRewardedVideoAdUnitId("Test"), c.rewardedTest);
    // An unknown name gives no id on Android and iOS, but the sample id on any other platform.
    EXPECT_EQ(AdsKitSettings::Instance()->AdMobRewardedVideoAdUnitId("Nope"), c.rewardedUnknown);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, UnitIdTest,
    ::testing::Values(UnitCase{"AndroidEvenWhenEmpty", AdsPlatform::Android, "", "a", std::nullopt},
                      UnitCase{"IOS", AdsPlatform::IOS, "ios-banner", "b", std::nullopt},
                      UnitCase{"DesktopGetsTheSamples", AdsPlatform::Other, "ca-app-pub-3940256099942544/6300978111",
                               "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/5224354917"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsKitSettingsTest, TheShippedAssetLoadsAndADamagedOneIsNoneWithItsPlace) {
    AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
    ASSERT_NE(AdsKitSettings::Instance(), nullptr);
    EXPECT_FALSE(AdsKitSettings::Instance()->RewardedVideoUnits.empty());
    TempFolder folder("adssettings");
    std::filesystem::create_directories(folder.Path() / "settings");
    // A number stands where the id's text belongs, so the JSON parses but does not fit the
    // settings.
    WriteText(folder.Path() / "settings" / "AdsKitSettings.json", R"({"RewardedVideoUnits": [{"Id": 5}]})");
    std::vector<std::string> errors;
    int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view t) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(t);
    });
    // Settings were loaded just above, so a change of folder has to drop them for the damaged file
    // to be looked at.
    AdsKitSettings::SetResourceFolder(folder.Path());
    EXPECT_EQ(AdsKitSettings::Instance(), nullptr);
    Engine::Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    // The error names the path to the bad value, down to the index in the list.
    EXPECT_NE(errors[0].find("RewardedVideoUnits[0].Id"), std::string::npos) << errors[0];
    // The temporary folder belongs to this test, so the static setting must not go on pointing at
    // it.
    AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
}

// A miss is looked at again once the file changes, and only then: before, the first miss was
// kept for ever, so settings that appeared later were never found.
TEST(AdsKitSettingsTest, AMissIsLookedAtAgainWhenTheFileChanges) {
    TempFolder folder("adssettings");
    std::filesystem::create_directories(folder.Path() / "settings");
    std::filesystem::path file = folder.Path() / "settings" / "AdsKitSettings.json";
    Engine::LogCapture log;
    AdsKitSettings::SetResourceFolder(folder.Path());
    EXPECT_EQ(AdsKitSettings::Instance(), nullptr);
    // LastLookup tells about the latest lookup, so Instance() has to be called before it is read.
    EXPECT_EQ(AdsKitSettings::LastLookup(), AdsKitSettings::Lookup::Absent);
    EXPECT_TRUE(log.Errors().empty()) << "an absent asset is none without a line";

    // The file now exists, but holds a string where the list of units belongs: the lookup must
    // move from absent to damaged without a new call to SetResourceFolder.
    WriteText(file, R"({"RewardedVideoUnits": "Coins"})");
    EXPECT_EQ(AdsKitSettings::Instance(), nullptr);
    EXPECT_EQ(AdsKitSettings::Instance(), nullptr);
    EXPECT_EQ(AdsKitSettings::LastLookup(), AdsKitSettings::Lookup::Damaged);
    EXPECT_EQ(log.Errors().size(), 1u) << "an unchanged damaged file is read (and reported) once";

    // The second unit has a name and no ad unit ids. That does not count as damage, so both
    // entries load.
    WriteText(file, R"({"RewardedVideoUnits": [{"Id": "Coins", "AndroidAdUnitId": "a", "IOSAdUnitId": "b"}, {"Id": "Test"}]})");
    ASSERT_NE(AdsKitSettings::Instance(), nullptr);
    EXPECT_EQ(AdsKitSettings::Instance()->RewardedVideoUnits.size(), 2u);
    EXPECT_EQ(AdsKitSettings::LastLookup(), AdsKitSettings::Lookup::Loaded);
    AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
}

TEST(AdsKitSettingsTest, ASetterWithNoSettingsSaysSoAndAReaderGetsEmpty) {
    TempFolder folder("adssettings");
    AdsKitSettings::SetResourceFolder(folder.Path());
    Engine::LogCapture log;
    // There is no settings object to write to, so the setter logs an error and changes nothing;
    // the reader below then gives an empty string.
    AdsKitSettings::SetAdMobAndroidBannerAdUnitId("ca-app-pub-1/2");
    EXPECT_TRUE(log.ContainsError("AdMobAndroidBannerAdUnitId is not set")) << (log.Errors().empty() ? "" : log.Errors()[0]);
    EXPECT_EQ(AdsKitSettings::AdMobAndroidBannerAdUnitId(), "");
    AdsKitSettings::SetResourceFolder(SUSHI_CONTENT_DIR);
}

// The kit's start says why it set up no rewarded units: missing only when there is no file.
TEST_F(AdsTest, AFileThatDoesNotLoadIsNotCalledMissing) {
    TempFolder content("adssettings");
    std::filesystem::create_directories(content.Path() / "settings");
    // The key is misspelt on purpose: one unknown key is enough to reject the whole file, and the
    // error names it.
    WriteText(content.Path() / "settings" / "AdsKitSettings.json", R"({"adMobAndroidBanerAdUnitId": ""})");
    // Also drops the settings the fixture installed; otherwise the kit would start with their
    // "Test" unit.
    AdsKitSettings::SetResourceFolder(content.Path());
    Engine::LogCapture log;
    StartReady();
    EXPECT_TRUE(log.ContainsError("adMobAndroidBanerAdUnitId"));
    EXPECT_TRUE(log.ContainsError("the settings asset could not be read"));
    EXPECT_FALSE(log.ContainsError("missing"));
    // Unreadable settings cost only the rewarded units: StartReady has already checked that the
    // interstitial exists.
    EXPECT_TRUE(kit->RewardedAds()->empty());
}

// Codes 0 to 3 have a meaning of their own; a code on either side of that range, such as 4 or -1,
// becomes Unknown instead of being cast to an enum value that does not exist.
TEST(AdRecordsTest, PrecisionCodes) {
    for (auto [code, expected] : std::vector<std::pair<int, PrecisionType>>{{0, PrecisionType::Unknown},
                                                                           {1, PrecisionType::Estimated},
                                                                           {2, PrecisionType::PublisherProvided},
                                                                           {3, PrecisionType::Precise},
                                                                           {4, PrecisionType::Unknown},
                                                                           {-1, PrecisionType::Unknown}}) {
        EXPECT_EQ(PrecisionFromCode(code), expected) << "code " << code;
    }
}

} // namespace
} // namespace AdsTesting
