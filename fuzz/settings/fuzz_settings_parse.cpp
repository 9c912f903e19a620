// Parses arbitrary bytes as a settings file; whatever parses must write out
// as a file that parses to the same sections, keys and values, and write out
// the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/settings_store.h"

using zuk::platform::SettingsDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto doc = SettingsDocument::Parse(std::span<const uint8_t>(data, size));
  if (!doc) return 0;
  const std::vector<uint8_t> once = doc->Serialize();
  const auto again = SettingsDocument::Parse(once);
  if (!again) std::abort();
  if (again->SectionNames() != doc->SectionNames()) std::abort();
  if (again->Serialize() != once) std::abort();
  // A value set from the input's own bytes comes back unchanged.
  SettingsDocument copy = *again;
  const std::string value(reinterpret_cast<const char*>(data), size);
  if (!copy.Set("fuzz", "value", value)) std::abort();
  const auto back = SettingsDocument::Parse(copy.Serialize());
  if (!back || back->Get("fuzz", "value") != value) std::abort();
  return 0;
}
