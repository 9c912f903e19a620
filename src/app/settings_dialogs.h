// The typing and sound settings dialogs as models: what each shows for the
// engine's current settings, and what OK writes back. The dialog backend
// draws the views (platform/settings_views.h); these functions hold every
// rule, so they are the same with any backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/romaji_preferences.h"
#include "archive/system_config.h"
#include "platform/settings_views.h"

namespace zuk {

// The typing dialog for the player's spellings: each slot's group selects
// the first item equal to its spelling ignoring case (an empty slot stands
// for its built-in spelling); no item when none matches.
platform::TypingConfigView ShowTypingDialog(const RomajiPreferences& prefs);
// OK: a group with a selected item of at most 7 letters sets its slot to
// the item in lower case; other slots keep their spelling. Then the options.
void StoreTypingDialog(const platform::TypingConfigView& view, RomajiPreferences& prefs);

// What the sound dialog starts from.
struct SoundDialogState {
  PlayerSettings::Mutes mutes;
  std::string cdAlias;
  std::vector<std::string> drives;  // the CD drives' roots, in order
  std::string directX;              // the DirectX line
};

// The sound dialog for the configuration's records (captions, hide flags,
// CD used) and the current settings; nothing when every row is hidden (the
// dialog closes at once, as Cancel).
std::optional<platform::SoundConfigView> ShowSoundDialog(const SystemConfig& config, const SoundDialogState& state);
// OK: the five mute flags from their boxes (a hidden box writes back what it
// was shown with) and the CD alias: the selected drive while the drive row
// is ticked, else empty.
void StoreSoundDialog(const platform::SoundConfigView& view, PlayerSettings::Mutes& mutes, std::string& cdAlias);

}  // namespace zuk
