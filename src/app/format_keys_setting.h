// Where a player or author puts the format keys of games made with other
// values: "format_keys.txt" in the engine's settings folder
// ($XDG_CONFIG_HOME/zukengine, else ~/.config/zukengine).
#pragma once

#include <string>

namespace zuk {

// The settings folder of the engine (not created).
std::string EngineSettingsFolder();

// Loads the format-keys file when there is one and makes its values the
// active ones. False (with the reason in *error) when the file exists but is
// malformed; the compiled-in values then stay in force.
bool ApplyFormatKeysSetting(std::string* error);

}  // namespace zuk
