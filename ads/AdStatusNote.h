// A plain description of a published ad status (its format, its case name and its fields), for
// the playtest trace and the example screen's log; and the feed on which every wrapper raises
// one for each status it publishes.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdStatus.h"
#include "platform/engine/Event.h"

namespace NuvraGameKit::Ads {

struct AdStatusNote {
    std::string Format;     // "Banner", "Interstitial", "Rewarded", "RewardedInterstitial", "AppOpen"
    std::string Placement;  // empty, "Secondary", or the key of a rewarded unit
    std::string Status;  // the case: "AdLoading", "AdClosed", ...
    nlohmann::ordered_json Fields = nlohmann::ordered_json::object();
};

nlohmann::ordered_json ErrorFields(const AdError& error);
nlohmann::ordered_json PaidFields(const Detail::PaidFields& paid);

AdStatusNote Describe(const AdLoadingStatus& status);
AdStatusNote Describe(const BannerAdStatus& status);

// The closed status of a rewarded close: "Closed", or "ClosedWithReward" with its reward.
template <class Tag>
void DescribeClosed(const Detail::ClosedStatusFamily<Tag>* closed, nlohmann::ordered_json& fields) {
    using Family = Detail::ClosedStatusFamily<Tag>;
    if (auto* reward = dynamic_cast<const typename Family::ClosedWithReward*>(closed)) {
        fields["closed"] = "ClosedWithReward";
        fields["rewardType"] = reward->Type;
        fields["rewardAmount"] = reward->Amount;
    } else {
        fields["closed"] = "Closed";
    }
}

template <class Tag, class C>
AdStatusNote Describe(const Detail::FullScreenStatusFamily<Tag, C>& status) {
    using F = Detail::FullScreenStatusFamily<Tag, C>;
    AdStatusNote note;
    const F* s = &status;
    if (dynamic_cast<const typename F::AdAlreadyRunning*>(s)) note.Status = "AdAlreadyRunning";
    if (dynamic_cast<const typename F::AdNotReady*>(s)) note.Status = "AdNotReady";
    if (dynamic_cast<const typename F::AdOpening*>(s)) note.Status = "AdOpening";
    if (dynamic_cast<const typename F::AdRecordImpression*>(s)) note.Status = "AdRecordImpression";
    if (auto* closed = dynamic_cast<const typename F::AdClosed*>(s)) {
        note.Status = "AdClosed";
        if constexpr (!std::is_same_v<C, Detail::NoClosedStatus>) DescribeClosed(closed->Status.get(), note.Fields);
    }
    if (auto* failed = dynamic_cast<const typename F::AdFailedToShow*>(s)) {
        note.Status = "AdFailedToShow";
        note.Fields = ErrorFields(failed->AdError);
    }
    if (auto* paid = dynamic_cast<const typename F::PaidEvent*>(s)) {
        note.Status = "PaidEvent";
        note.Fields = PaidFields(*paid);
    }
    return note;
}

// Raised on the main thread for every status a wrapper publishes.
inline Engine::Event<const AdStatusNote&> AdStatusFeed;

} // namespace NuvraGameKit::Ads
