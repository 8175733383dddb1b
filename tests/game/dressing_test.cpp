// The board dressing: the layouts for a board's size, and the photo's order caption in the real
// game.
#include <string_view>

#include "GameFixture.h"
#include "platform/engine/UI.h"
#include "presentation/dressing/BoardDressing.h"

namespace {

// Looks at direct children only, not deeper ones, and returns the first with that name. A miss
// records a non-fatal failure and returns null, so the calling test runs on and must check the
// pointer itself before using it.
Engine::GameObject* Child(Engine::GameObject* parent, std::string_view name) {
    for (Engine::GameObject* child : parent->transform().Children()) {
        if (child->Name() == name) return child;
    }
    ADD_FAILURE() << "no child named " << name << " under " << parent->Name();
    return nullptr;
}

// Compares each axis on its own with an absolute tolerance of 1e-5, since sums such as 6 + 0.1 are
// not exact in floats. The checks are non-fatal, so one wrong layout reports every axis that is
// off, labelled with `what`.
void ExpectNear(Engine::Vector3 actual, Engine::Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A bare board away from the origin: every dressing is placed relative to it.
class DressingLayoutTest : public ::testing::Test {
protected:
    DressingLayoutTest() {
        Engine::Log::SetEcho(false);
        board = runtime.CreateObject("TargetBoard");
        // The offset of 8 along z makes local and world positions differ, so a dressing placed in
        // world space instead of under the board is caught. The world-space checks below add or
        // subtract this same 8.
        board->transform().SetPosition({0, 0, 8});
    }

    Engine::Runtime runtime;
    Engine::GameObject* board = nullptr;
};

// ---- BoardBottom ----------------------------------------------------------------------------------

struct BottomCase {
    // Size in cells, with height running along z. Cells are centred on whole coordinates starting
    // at 0, so the centre is (n - 1) / 2 on each axis, and the scale is n + 0.05. For 4 x 2 that
    // gives a centre of (1.5, 0, 0.5) and a scale of (4.05, 1, 2.05).
    int width, height;
    Engine::Vector3 scale, centre;
};

class BoardBottomLayout : public DressingLayoutTest, public ::testing::WithParamInterface<BottomCase> {};

TEST_P(BoardBottomLayout, CoversTheBoardWithAMarginAndTakesItsColour) {
    const BottomCase& c = GetParam();
    const Engine::Color brown{0.5f, 0.4f, 0.3f, 1};
    Engine::GameObject* underlay = AddBoardBottom(runtime, board, c.width, c.height, brown);

    ASSERT_EQ(underlay->transform().Parent(), &board->transform());
    ExpectNear(underlay->transform().LocalScale(), c.scale, "scale");
    ExpectNear(underlay->transform().LocalPosition(), c.centre, "centre");
    // Holds only because the board is neither rotated nor scaled: the world centre is then the
    // local centre plus the board's own position.
    ExpectNear(underlay->transform().Position(), c.centre + Engine::Vector3{0, 0, 8}, "world centre");
    EXPECT_EQ(underlay->GetComponent<Engine::SpriteRenderer>()->color, brown);
}

INSTANTIATE_TEST_SUITE_P(Dressing, BoardBottomLayout,
                         ::testing::Values(BottomCase{6, 6, {6.05f, 1, 6.05f}, {2.5f, 0, 2.5f}},
                                           BottomCase{4, 2, {4.05f, 1, 2.05f}, {1.5f, 0, 0.5f}},
                                           BottomCase{1, 1, {1.05f, 1, 1.05f}, {0, 0, 0}}));

// ---- BoardShadow ----------------------------------------------------------------------------------

struct ShadowCase {
    // The centre is (width - 1) / 2 and the scale is width + 0.1. The strip's z puts its upper
    // edge at -0.5, so it is -0.5 - stripHeight / 2: a height of 0.3 gives -0.65 and 0.8 gives
    // -0.9.
    int width;
    float stripHeight;  // drawn height of the strip's sprite
    float centreX, scaleX, stripZ;
};

class BoardShadowLayout : public DressingLayoutTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(BoardShadowLayout, HangsTheStripFromTheBoardsLowerEdge) {
    const ShadowCase& c = GetParam();
    Engine::GameObject* holder = AddBoardShadow(runtime, board, c.width);
    Engine::GameObject* strip = Child(holder, "Shadow");
    ASSERT_NE(strip, nullptr);
    auto* sprite = strip->GetComponent<Engine::SpriteRenderer>();
    // The drawn height is fixed by hand and Setup run again, so the expected z follows from a
    // known number and not from the sprite's own size. This also requires that Setup can be
    // repeated on a strip already laid out.
    sprite->size.y = c.stripHeight;
    holder->GetComponent<BoardShadow>()->Setup(c.width);

    ExpectNear(holder->transform().LocalPosition(), {c.centreX, 0, 0}, "strip centre on the board");
    ExpectNear(strip->transform().LocalScale(), {c.scaleX, 1, 1}, "strip scale");
    ExpectNear(strip->transform().LocalPosition(), {0, 0, c.stripZ}, "strip position");
    // The first row's cells reach down to z = -0.5: the strip's upper edge lies exactly there.
    EXPECT_NEAR(strip->transform().Position().z - 8 + c.stripHeight * 0.5f, -0.5f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Dressing, BoardShadowLayout,
                         ::testing::Values(ShadowCase{1, 0.3f, 0, 1.1f, -0.65f},
                                           ShadowCase{6, 0.3f, 2.5f, 6.1f, -0.65f},
                                           ShadowCase{3, 0.8f, 1, 3.1f, -0.9f}));

// ---- BoardPhoto -----------------------------------------------------------------------------------

struct PhotoCase {
    // The frame's scale is the board's size plus 0.1 on x and z. Positions of the strip are
    // relative to the photo's centre, so stripZ is minus half the scaled frame height minus half
    // the strip height. For 4 x 2: 1.2 * 2.1 = 2.52, and -(2.52 + 0.5) / 2 = -1.51.
    int width, height;
    float stripHeight, frameHeight;  // drawn heights of the caption strip's and the frame's sprites
    Engine::Vector3 photoCentre, frameScale;
    float stripZ;
};

class BoardPhotoLayout : public DressingLayoutTest, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(BoardPhotoLayout, FramesTheBoardAndHangsTheCaptionBelowTheFrame) {
    const PhotoCase& c = GetParam();
    Engine::GameObject* photo = AddBoardPhoto(runtime, board, c.width, c.height);
    Engine::GameObject* frame = Child(photo, "Frame");
    Engine::GameObject* strip = Child(photo, "CaptionStrip");
    Engine::GameObject* layer = Child(photo, "Caption");
    ASSERT_TRUE(frame && strip && layer);
    // Both heights are set before Setup runs again, because the strip's place depends on each of
    // them. The frame's height is multiplied by its z scale, while the strip keeps a z scale of 1
    // and counts as it is.
    frame->GetComponent<Engine::SpriteRenderer>()->size.y = c.frameHeight;
    strip->GetComponent<Engine::SpriteRenderer>()->size.y = c.stripHeight;
    photo->GetComponent<BoardPhoto>()->Setup(c.width, c.height);

    ExpectNear(photo->transform().LocalPosition(), c.photoCentre, "photo centre");
    ExpectNear(frame->transform().LocalScale(), c.frameScale, "frame scale");
    ExpectNear(strip->transform().LocalScale(), {c.frameScale.x, 1, 1}, "strip scale");
    ExpectNear(strip->transform().LocalPosition(), {0, 0, c.stripZ}, "strip position");
    // The caption layer sits 0.2 further up z than the strip's centre, whatever the strip's
    // height.
    ExpectNear(layer->transform().LocalPosition(), {0, 0, c.stripZ + 0.2f}, "caption layer position");
    // The strip's upper edge meets the frame's lower edge.
    EXPECT_NEAR(c.stripZ + c.stripHeight * 0.5f, -c.frameHeight * c.frameScale.z * 0.5f, 1e-5f);
    auto* canvas = layer->GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->mode, Engine::CanvasMode::World);
}

INSTANTIATE_TEST_SUITE_P(
    Dressing, BoardPhotoLayout,
    ::testing::Values(PhotoCase{6, 6, 0.7f, 1.0f, {2.5f, 0, 2.5f}, {6.1f, 1, 6.1f}, -3.4f},
                      PhotoCase{4, 2, 0.5f, 1.2f, {1.5f, 0, 0.5f}, {4.1f, 1, 2.1f}, -1.51f}));

// ---- The order caption in the real game -----------------------------------------------------------

class PhotoCaptionTest : public GameTest {
protected:
    // The photo on the level's target board. The level builder dresses the target board with
    // one; a level built without it gets one here, as the builder would make it.
    BoardPhoto* TargetPhoto() {
        // The grid appears only some time after Boot, hence the wait. It is an EXPECT because
        // ASSERT cannot be used in a function that returns a value; a timeout falls through to the
        // null return below.
        EXPECT_TRUE(backend.AdvanceUntil([&] { return Grid() != nullptr; }, 10));
        GridManager* grid = Grid();
        if (!grid || !grid->TargetBoard()) return nullptr;
        Engine::GameObject& target = grid->TargetBoard()->gameObject();
        // An existing photo is reused, so the board never ends up with a second one from this
        // helper.
        if (auto* photo = target.GetComponentInChildren<BoardPhoto>()) return photo;
        return AddBoardPhoto(runtime, &target, grid->Width(), grid->Height())->GetComponent<BoardPhoto>();
    }
    // Returns a reference to the live text, not a copy, so it is valid only while the photo and
    // its text component exist.
    static const std::string& Caption(BoardPhoto* photo) {
        return photo->gameObject().GetComponentInChildren<Engine::Text>()->text;
    }
};

struct CaptionCase {
    const char* saveFile;  // nullptr: a fresh install
    const char* caption;
};

class PhotoCaptionByLevel : public PhotoCaptionTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(PhotoCaptionByLevel, ShowsTheOneBasedOrderNumberFromItsFirstFrame) {
    // The save has to be on disk before Boot for the game to start at the level it names.
    if (GetParam().saveFile) WriteText(SaveFile(), GetParam().saveFile);
    Boot();
    BoardPhoto* photo = TargetPhoto();
    ASSERT_NE(photo, nullptr);
    // A single frame is enough for the caption to be written, and the game must still be loading
    // then: the number may not wait for play to begin.
    driver.Frame();
    ASSERT_TRUE(driver.InState(GameState::LOADING));
    EXPECT_TRUE(photo->IsInitialized());
    EXPECT_EQ(Caption(photo), GetParam().caption);
    UntilPlay();
    EXPECT_EQ(Caption(photo), GetParam().caption);
}

// The caption is the zero-based level index plus one: with no save the index is 0 and reads 1, and
// a saved Level of 2 reads 3.
INSTANTIATE_TEST_SUITE_P(Dressing, PhotoCaptionByLevel,
                         ::testing::Values(CaptionCase{nullptr, "Order N° 1"},
                                           CaptionCase{R"({"Level":2,"Coins":0})", "Order N° 3"}));

// Completing the level moves the index on, but the photo keeps the order it was taken for.
TEST_F(PhotoCaptionTest, LaterStatesLeaveTheCaptionAlone) {
    Boot();
    BoardPhoto* photo = TargetPhoto();
    ASSERT_NE(photo, nullptr);
    UntilPlay();
    ASSERT_EQ(Caption(photo), "Order N° 1");
    // The blank text is a marker: any later write by the photo would replace it, even one that
    // repeated the same number.
    photo->gameObject().GetComponentInChildren<Engine::Text>()->text = "";

    // The salmon slides up from (2, 0) to (2, 2), so the second swipe starts there and rolls it
    // into the rice, which completes the level.
    driver.Swipe(2, 0, SwipeDirection::UP);
    driver.Swipe(2, 2, SwipeDirection::LEFT);
    driver.Until(GameState::LEVEL_COMPLETED, "until LEVEL_COMPLETED");
    // Shows that the index really moved from 0 to 1, so a caption that followed it would now read
    // 2 instead of staying blank.
    EXPECT_EQ(Game().CurrentLevelIndex().Value(), 1);
    EXPECT_EQ(Caption(photo), "") << "the caption is written once, on the first notification";
}

// A photo destroyed mid-level no longer follows the state (a live subscription would call into
// freed memory on the next change, which the sanitizer build reports).
TEST_F(PhotoCaptionTest, ADestroyedPhotoStopsFollowingTheState) {
    Boot();
    BoardPhoto* photo = TargetPhoto();
    ASSERT_NE(photo, nullptr);
    UntilPlay();
    // The Ref tells whether the photo still exists, which the raw pointer cannot; after the
    // destroy `photo` must not be used.
    Engine::Ref<BoardPhoto> ref(photo);
    runtime.Destroy(&photo->gameObject());
    // A frame is run so the destruction has taken effect before the check below.
    driver.Frame();
    ASSERT_FALSE(ref);
    // The swipe makes the state change with the photo gone; returning to WAITING_INPUT shows that
    // play carries on.
    driver.Swipe(2, 0, SwipeDirection::UP);
    EXPECT_TRUE(backend.AdvanceUntil([&] { return driver.InState(GameState::WAITING_INPUT); }, 5));
}

} // namespace
