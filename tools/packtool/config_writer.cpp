/*
 * Fills a fixed-size configuration record from names and text values, then hands it over for
 * storing. A record starts in NewSystemConfig, takes any number of SetConfigField calls, and goes
 * through WriteConfigBin, which first checks that its key text can be stored. SetConfigField looks
 * a name up among the numbers, then the texts, then the key, and last the names that end in an
 * index. A rejected value leaves the record as it was.
 */
#include "packtool/config_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zuk::tools {

SystemConfig NewSystemConfig() {
  SystemConfig c;
  // Clears the record as raw bytes, padding included, so unset texts are empty and equal settings
  // give equal bytes.
  std::memset(&c, 0, sizeof c);
  c.mark = kSystemConfigMark;
  return c;
}

namespace {

// Reads the whole text as one number within lo to hi, and changes out only on success. Base 0 lets
// the prefix choose the base: 0x1F is 31 and 010 is 8.
bool ParseNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  // A string_view need not end in a NUL, which strtoll relies on.
  const std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 0);
  // Text left over, as in "12px", fails through *end; a value too large for long long fails
  // through errno.
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
  out = v;
  return true;
}

// One byte is kept for the NUL, so a field of 32 takes at most 31 bytes. Clearing the field first
// removes the tail of a longer earlier text, and a text that does not fit changes nothing.
bool SetText(char* field, size_t size, std::string_view value) {
  if (value.size() >= size) return false;
  std::memset(field, 0, size);
  std::memcpy(field, value.data(), value.size());
  return true;
}

}  // namespace

bool SetConfigField(SystemConfig& c, std::string_view name, std::string_view value, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string(name) + ": " + why;
    return false;
  };
  int64_t n = 0;
  // The limits must match the type each setter casts to, since the range check is what keeps the
  // cast from cutting a value.
  struct Number {
    const char* name;
    int64_t lo, hi;
    void (*set)(SystemConfig&, int64_t);
  };
  static const Number numbers[] = {
      {"stage_width", 0, 65535, [](SystemConfig& c, int64_t v) { c.stageWidth = static_cast<uint16_t>(v); }},
      {"stage_height", 0, 65535, [](SystemConfig& c, int64_t v) { c.stageHeight = static_cast<uint16_t>(v); }},
      {"flags", 0, 255, [](SystemConfig& c, int64_t v) { c.flags = static_cast<uint8_t>(v); }},
      {"thumb_width", 0, 65535, [](SystemConfig& c, int64_t v) { c.thumbWidth = static_cast<uint16_t>(v); }},
      {"thumb_height", 0, 65535, [](SystemConfig& c, int64_t v) { c.thumbHeight = static_cast<uint16_t>(v); }},
      {"game_id", 0, 0xFFFFFFFFll, [](SystemConfig& c, int64_t v) { c.gameId = static_cast<uint32_t>(v); }},
      {"save_slots", 0, 255, [](SystemConfig& c, int64_t v) { c.saveSlotCount = static_cast<uint8_t>(v); }},
      {"use_ini", 0, 255, [](SystemConfig& c, int64_t v) { c.useIniFile = static_cast<uint8_t>(v); }},
      {"no_romaji", 0, 255, [](SystemConfig& c, int64_t v) { c.noRomajiSettings = static_cast<uint8_t>(v); }},
      {"save_in_documents", 0, 255, [](SystemConfig& c, int64_t v) { c.saveInDocuments = static_cast<uint8_t>(v); }},
      {"animation_buffer", 0, 0xFFFFFFFFll, [](SystemConfig& c, int64_t v) { c.animationBufferSize = static_cast<uint32_t>(v); }},
      {"message_log_size", 0, 0xFFFFFFFFll, [](SystemConfig& c, int64_t v) { c.messageLogSize = static_cast<uint32_t>(v); }},
      {"stream_line_buffer", INT32_MIN, INT32_MAX, [](SystemConfig& c, int64_t v) { c.streamLineBufferSize = static_cast<int32_t>(v); }},
      {"font_extract_bits", 0, 255, [](SystemConfig& c, int64_t v) { c.fontExtractBits = static_cast<uint8_t>(v); }},
      {"ignore_font_failure", 0, 255, [](SystemConfig& c, int64_t v) { c.ignoreFontFailure = static_cast<uint8_t>(v); }},
  };
  for (const auto& f : numbers) {
    if (name != f.name) continue;
    if (!ParseNumber(value, f.lo, f.hi, n)) return fail("not a number in range");
    f.set(c, n);
    return true;
  }
  struct Text {
    const char* name;
    char* field;
    size_t size;
  };
  // Unlike the number table, this one cannot be static: it holds pointers into the record of this
  // call.
  const Text texts[] = {
      {"cd_label", c.cdVolumeLabel, sizeof c.cdVolumeLabel}, {"title", c.gameTitle, sizeof c.gameTitle},
      {"short_name", c.shortName, sizeof c.shortName},       {"maker", c.makerName, sizeof c.makerName},
      {"folder1", c.folderKind1, sizeof c.folderKind1},      {"folder2", c.folderKind2, sizeof c.folderKind2},
      {"folder3", c.folderKind3, sizeof c.folderKind3},      {"folder5", c.folderKind5, sizeof c.folderKind5},
      {"folder6", c.folderKind6, sizeof c.folderKind6},      {"folder7", c.folderKind7, sizeof c.folderKind7},
      {"save_subfolder", c.saveSubfolder, sizeof c.saveSubfolder},
  };
  for (const auto& t : texts) {
    if (name != t.name) continue;
    return SetText(t.field, t.size, value) ? true : fail("text too long for its field");
  }
  if (name == "key_text") {
    // A key may fill all 16 bytes with no NUL after it, so SetText, which insists on one, is not
    // used here.
    if (value.size() > 16) return fail("at most 16 bytes");
    std::memset(c.keyText, 0, sizeof c.keyText);
    std::memcpy(c.keyText, value.data(), value.size());
    return true;
  }
  // Gives the index after the prefix, or -1 when the prefix differs or the rest is not a number
  // below count. So "sound_hide8" matches nothing and ends as an unknown field.
  auto indexed = [&](std::string_view prefix, int count) -> int {
    if (name.substr(0, prefix.size()) != prefix) return -1;
    int64_t i = 0;
    if (!ParseNumber(name.substr(prefix.size()), 0, count - 1, i)) return -1;
    return static_cast<int>(i);
  };
  if (int i = indexed("sound_caption", 8); i >= 0)
    return SetText(c.soundCaptions[i].caption, sizeof c.soundCaptions[i].caption, value) ? true : fail("text too long");
  if (int i = indexed("sound_hide", 8); i >= 0) {
    if (!ParseNumber(value, 0, 255, n)) return fail("not a byte");
    c.soundCaptions[i].hide = static_cast<uint8_t>(n);
    return true;
  }
  if (int i = indexed("font", static_cast<int>(kMaxGameFonts)); i >= 0) {
    if (!SetText(c.fontNames[i], sizeof c.fontNames[i], value)) return fail("text too long");
    // The count only grows: setting font4 makes it 5, and setting font1 afterwards leaves it at 5.
    if (c.fontCount < i + 1) c.fontCount = static_cast<uint8_t>(i + 1);
    return true;
  }
  return fail("unknown field");
}

std::optional<std::array<uint8_t, kSystemConfigSize>> WriteConfigBin(const SystemConfig& config,
                                                                     const FormatKeys& keys, std::string* error) {
  // Only the bytes in use are compared, up to the first zero or all 16: a two-byte key is checked
  // at places 0 and 1.
  for (size_t i = 0; i < 16 && config.keyText[i] != 0; ++i) {
    if (config.keyText[i] == keys.configKeyText[i]) {
      if (error) *error = "key_text byte " + std::to_string(i) + " equals the format key's byte and cannot be stored";
      return std::nullopt;
    }
  }
  return StoreConfigRecord(config, keys);
}

}  // namespace zuk::tools
