// Parses arbitrary bytes as "Config.bin" and reads every text field.
#include <cstdint>
#include <span>

#include "archive/system_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuk::SystemConfig config;
  // A refused record ends the run here, so the text fields are read only from a config the loader
  // accepted.
  if (!zuk::LoadConfigRecord(std::span(data, size), config, zuk::DefaultFormatKeys())) return 0;
  size_t total = zuk::ConfigText(config.gameTitle).size() + zuk::ConfigText(config.shortName).size() +
                 zuk::ConfigKeyText(config).size() + zuk::MessageLogDropSize(config.messageLogSize);
  for (size_t i = 0; i < zuk::GameFontCount(config); ++i) total += zuk::ConfigText(config.fontNames[i]).size();
  // Using the sum in the result keeps the reads above from being dropped as unused; for any
  // realistic total this returns 0.
  return total == static_cast<size_t>(-1);
}
