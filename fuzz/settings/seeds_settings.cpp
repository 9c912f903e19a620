/*
 * Registers two settings files as seeds, one written by Serialize and one typed by hand with
 * comments, mixed line ends and escapes.
 */
#include <string>

#include "platform/settings_store.h"
#include "seeds.h"

namespace {

const bool registered = zuk::fuzz::RegisterSeeds("fuzz_settings_parse", [] {
  std::vector<zuk::fuzz::SeedFile> seeds;
  zuk::platform::SettingsDocument doc;
  doc.Set("sample", "SaveDataPath", "/home/p/Documents/sample.dat");
  doc.Set("sample", "FormLeft", "-20");
  doc.Set("sample", "CD_Alias", " quoted\tvalue\x01");
  doc.Set("Rome_Table", "ktbl_si", "shi");
  // The value ends in byte 0x5C, which is also the ASCII backslash.
  doc.Set("\x83\x5D\x83\x93", "key", "\x83\x5C");
  seeds.push_back(doc.Serialize());
  const std::string hand = "; notes\r\n[a]\r\nk = v \r\n# c\r\n[A]\nx=\"\\x41\\n\"\n";
  seeds.push_back(zuk::fuzz::SeedFile(hand.begin(), hand.end()));
  return seeds;
});

}  // namespace
