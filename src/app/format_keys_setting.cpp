/*
 * Loads the format keys from an optional file in the user's settings folder; a missing file counts
 * as success and leaves the active keys alone.
 */
#include "app/format_keys_setting.h"

#include <cstdlib>

#include "archive/format_keys.h"
#include "platform/files.h"

namespace zuk {

std::string EngineSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path here is passed over; with HOME unset or empty too, "./.config/zukengine"
  // results.
  if (config && *config == '/') return std::string(config) + "/zukengine";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/zukengine";
}

bool ApplyFormatKeysSetting(std::string* error) {
  const std::string path = EngineSettingsFolder() + "/format_keys.txt";
  if (!files::IsRegularFile(path)) return true;
  const auto keys = LoadFormatKeys(path, error);
  if (!keys) return false;
  SetActiveFormatKeys(*keys);
  return true;
}

}  // namespace zuk
