// The records the ad wrappers publish: loading statuses, the display statuses of each format,
// how a rewarded ad closed, the kit's error record and the precision of paid events.
//
// Each family is a marker base; each case is a record type of its own scoped under it, so
// InterstitialAdStatus::AdClosed and AppOpenAdStatus::AdClosed are different types of the same
// shape. Streams carry std::shared_ptr<const Family>, and a subscriber tells the cases apart by
// type: dynamic_cast<const RewardedAdStatus::AdClosed*>(status.get()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/ads_sdk/AdsTypes.h"

namespace NuvraGameKit::Ads {

enum class PrecisionType : int32_t { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };

// Codes 1 to 3 keep their meaning; every other code is Unknown.
PrecisionType PrecisionFromCode(int code);

class AdError {
public:
    // The last two arguments come in the opposite order to the fields.
    AdError(int32_t code, std::string domain, std::string message, std::optional<std::string> responseId,
            std::optional<std::string> mediationAdapterClassName)
        : Code(code), Domain(std::move(domain)), Message(std::move(message)),
          MediationAdapterClassName(std::move(mediationAdapterClassName)), ResponseId(std::move(responseId)) {}

    static AdError FromLoadError(const Engine::Ads::LoadError& error);
    // A show failure has no response: both response fields are none.
    static AdError FromShowError(const Engine::Ads::ShowError& error);

    const int32_t Code;
    const std::string Domain;
    const std::string Message;
    const std::optional<std::string> MediationAdapterClassName;
    const std::optional<std::string> ResponseId;
};

namespace Detail {

using AdErrorRecord = ::NuvraGameKit::Ads::AdError;
struct ErrorField {
    explicit ErrorField(AdErrorRecord adError) : AdError(std::move(adError)) {}
    AdErrorRecord AdError;
};

struct PaidFields {
    PaidFields(PrecisionType precision, int64_t value, std::string currencyCode)
        : Precision(precision), Value(value), CurrencyCode(std::move(currencyCode)) {}
    PrecisionType Precision;
    int64_t Value;
    std::string CurrencyCode;
};

// How a rewarded show ended: Closed, or ClosedWithReward with the reward.
template <class Tag>
class ClosedStatusFamily {
public:
    virtual ~ClosedStatusFamily() = default;
    struct Closed;
    struct ClosedWithReward;

protected:
    ClosedStatusFamily() = default;
};

template <class Tag>
struct ClosedStatusFamily<Tag>::Closed final : ClosedStatusFamily<Tag> {};

template <class Tag>
struct ClosedStatusFamily<Tag>::ClosedWithReward final : ClosedStatusFamily<Tag> {
    ClosedWithReward(std::string type, double amount) : Type(std::move(type)), Amount(amount) {}
    const std::string Type;
    const double Amount;
};

struct NoClosedStatus {};

// The field of AdClosed: the closed status for the rewarded families, nothing for the others.
template <class C>
struct ClosedFields {
    explicit ClosedFields(std::shared_ptr<const C> status) : Status(std::move(status)) {}
    const std::shared_ptr<const C> Status;  // never none
};
template <>
struct ClosedFields<NoClosedStatus> {};

// The seven display statuses of a full-screen format.
template <class Tag, class ClosedStatus = NoClosedStatus>
class FullScreenStatusFamily {
public:
    virtual ~FullScreenStatusFamily() = default;
    struct AdAlreadyRunning;
    struct AdNotReady;
    struct AdOpening;
    struct AdClosed;
    struct AdFailedToShow;
    struct AdRecordImpression;
    struct PaidEvent;
    using ClosedStatusType = ClosedStatus;

protected:
    FullScreenStatusFamily() = default;
};

template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdAlreadyRunning final : FullScreenStatusFamily<T, C> {};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdNotReady final : FullScreenStatusFamily<T, C> {};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdOpening final : FullScreenStatusFamily<T, C> {};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdClosed final : FullScreenStatusFamily<T, C>, ClosedFields<C> {
    using ClosedFields<C>::ClosedFields;
};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdFailedToShow final : FullScreenStatusFamily<T, C>, ErrorField {
    using ErrorField::ErrorField;
};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::AdRecordImpression final : FullScreenStatusFamily<T, C> {};
template <class T, class C>
struct FullScreenStatusFamily<T, C>::PaidEvent final : FullScreenStatusFamily<T, C>, PaidFields {
    using PaidFields::PaidFields;
};

struct InterstitialTag;
struct RewardedTag;
struct RewardedInterstitialTag;
struct AppOpenTag;

} // namespace Detail

// ---- Loading -------------------------------------------------------------------------------------

class AdLoadingStatus {
public:
    virtual ~AdLoadingStatus() = default;
    struct AdLoading;
    struct AdLoaded;
    struct AdFailedToLoad;

protected:
    AdLoadingStatus() = default;
};
struct AdLoadingStatus::AdLoading final : AdLoadingStatus {};
struct AdLoadingStatus::AdLoaded final : AdLoadingStatus {};
struct AdLoadingStatus::AdFailedToLoad final : AdLoadingStatus, Detail::ErrorField {
    using ErrorField::ErrorField;
};

// ---- Display families ----------------------------------------------------------------------------

using RewardedAdClosedStatus = Detail::ClosedStatusFamily<Detail::RewardedTag>;
using RewardedInterstitialAdClosedStatus = Detail::ClosedStatusFamily<Detail::RewardedInterstitialTag>;

using InterstitialAdStatus = Detail::FullScreenStatusFamily<Detail::InterstitialTag>;
using RewardedAdStatus = Detail::FullScreenStatusFamily<Detail::RewardedTag, RewardedAdClosedStatus>;
using RewardedInterstitialAdStatus =
    Detail::FullScreenStatusFamily<Detail::RewardedInterstitialTag, RewardedInterstitialAdClosedStatus>;
using AppOpenAdStatus = Detail::FullScreenStatusFamily<Detail::AppOpenTag>;

class BannerAdStatus {
public:
    virtual ~BannerAdStatus() = default;
    struct AdOpening;
    struct AdClosed;
    struct PaidEvent;

protected:
    BannerAdStatus() = default;
};
struct BannerAdStatus::AdOpening final : BannerAdStatus {};
struct BannerAdStatus::AdClosed final : BannerAdStatus {};
struct BannerAdStatus::PaidEvent final : BannerAdStatus, Detail::PaidFields {
    using PaidFields::PaidFields;
};

// What a stream of each family carries.
template <class Family>
using StatusPtr = std::shared_ptr<const Family>;

} // namespace NuvraGameKit::Ads
