// The offline pop-up as scene content: its words come from a template file, its look is the
// game's cards and buttons, and it carries the OfflinePopUp and OfflineController the kit needs.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Template.h"
#include "platform/storage/Result.h"

namespace NuvraGameKit::Offline {

// The playtest name of the pop-up's retry button.
inline constexpr const char* BUTTON_OFFLINE_RETRY = "offline_retry";

// The longest texts the card shows (a few lines of the message, one of the title and button);
// a longer one is an error naming the member and the limit.
inline constexpr size_t MAX_TITLE_BYTES = 80;
inline constexpr size_t MAX_MESSAGE_BYTES = 600;
inline constexpr size_t MAX_BUTTON_BYTES = 32;

// The template file's members, all optional strings:
//   {"Title": "...", "Message": "...", "Retry": "..."}
struct OfflinePopUpText {
    std::string Title = "No connection";
    std::string Message = "Check your Wi-Fi or mobile data, then tap Retry.";
    std::string Retry = "Retry";
};

// Reads a template file; an unknown member or a wrong type is an error naming file and member.
Engine::Storage::Result<OfflinePopUpText> LoadOfflinePopUpText(const std::filesystem::path& file);
// A template that builds the pop-up: a full-screen layer with a dimmed backdrop that takes every
// press, and a card with the title, the message and the retry button.
Engine::ObjectTemplate OfflinePopUpTemplate(const OfflinePopUpText& text);

} // namespace NuvraGameKit::Offline
