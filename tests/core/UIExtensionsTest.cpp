// The largest sort order among active layers, folded from 0.
#include <gtest/gtest.h>

#include "core/UIExtensions.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

TEST(UIExtensionsTest, LargestOrderOfActiveLayersNeverBelowZero) {
    struct Case {
        std::vector<int> orders;
        int inactiveOrder;  // a hidden layer that must not count
        int expected;
    };
    // The hidden layer's order is above every active one in each case, so counting it would change
    // the result. {-5, -2} gives 0 and not -2, and {7, 7, 2} shows that a tie changes nothing.
    for (const Case& c : {Case{{}, 50, 0}, Case{{-5, -2}, 50, 0}, Case{{3, 7}, 50, 7}, Case{{7, 7, 2}, 90, 7}}) {
        // A new runtime per case keeps earlier layers out of the maximum.
        Engine::Runtime runtime;
        Engine::HeadlessBackend backend(runtime);
        for (int order : c.orders) runtime.CreateObject("layer")->AddComponent<Engine::Canvas>()->sortingOrder = order;
        Engine::GameObject* hidden = runtime.CreateObject("hidden");
        hidden->AddComponent<Engine::Canvas>()->sortingOrder = c.inactiveOrder;
        hidden->SetActive(false);
        EXPECT_EQ(NuvraGameKit::Extensions::UIExtensions::GetLargerSortOrderInScene(runtime), c.expected);
    }
}

} // namespace
