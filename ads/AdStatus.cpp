// Building the kit's records from the network's reports, and describing them.
#include "ads/AdStatusNote.h"

namespace NuvraGameKit::Ads {

PrecisionType PrecisionFromCode(int code) {
    // The range is checked before the cast, since a cast alone would turn a code such as 7 into a
    // value that no enumerator names.
    return code >= 1 && code <= 3 ? static_cast<PrecisionType>(code) : PrecisionType::Unknown;
}

AdError AdError::FromLoadError(const Engine::Ads::LoadError& error) {
    // The response id goes before the adapter name, as the constructor expects. Both parameters
    // have the same type, so swapping them would compile unnoticed.
    return AdError(error.Code, error.Domain, error.Message, error.Response.ResponseId,
                   error.Response.MediationAdapterClassName);
}

AdError AdError::FromShowError(const Engine::Ads::ShowError& error) {
    return AdError(error.Code, error.Domain, error.Message, std::nullopt, std::nullopt);
}

nlohmann::ordered_json ErrorFields(const AdError& error) {
    nlohmann::ordered_json f = {{"code", error.Code}, {"domain", error.Domain}, {"message", error.Message}};
    // A missing value is written as JSON null, so both keys are present in every error record.
    f["responseId"] = error.ResponseId ? nlohmann::ordered_json(*error.ResponseId) : nlohmann::ordered_json();
    f["adapter"] = error.MediationAdapterClassName ? nlohmann::ordered_json(*error.MediationAdapterClassName)
                                                   : nlohmann::ordered_json();
    return f;
}

nlohmann::ordered_json PaidFields(const Detail::PaidFields& paid) {
    return {{"precision", static_cast<int>(paid.Precision)}, {"value", paid.Value}, {"currency", paid.CurrencyCode}};
}

AdStatusNote Describe(const AdLoadingStatus& status) {
    AdStatusNote note;
    // The cases are final and separate, so at most one of these casts succeeds. Format and
    // Placement stay empty here; WrapperCore::Raise fills them in before the note goes out.
    if (dynamic_cast<const AdLoadingStatus::AdLoading*>(&status)) note.Status = "AdLoading";
    if (dynamic_cast<const AdLoadingStatus::AdLoaded*>(&status)) note.Status = "AdLoaded";
    if (auto* failed = dynamic_cast<const AdLoadingStatus::AdFailedToLoad*>(&status)) {
        note.Status = "AdFailedToLoad";
        note.Fields = ErrorFields(failed->AdError);
    }
    return note;
}

AdStatusNote Describe(const BannerAdStatus& status) {
    AdStatusNote note;
    if (dynamic_cast<const BannerAdStatus::AdOpening*>(&status)) note.Status = "AdOpening";
    if (dynamic_cast<const BannerAdStatus::AdClosed*>(&status)) note.Status = "AdClosed";
    if (auto* paid = dynamic_cast<const BannerAdStatus::PaidEvent*>(&status)) {
        note.Status = "PaidEvent";
        // The event derives from Detail::PaidFields, so it binds directly to the parameter of the
        // function of the same name. The other two cases leave Fields as an empty object.
        note.Fields = PaidFields(*paid);
    }
    return note;
}

} // namespace NuvraGameKit::Ads
