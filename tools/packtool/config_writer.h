// Builds "Config.bin" records by field name, for game authors and tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/format_keys.h"
#include "archive/system_config.h"

namespace zuk::tools {

// A record with the mark set and everything else zero.
SystemConfig NewSystemConfig();

// Sets one field by name. Numbers are decimal or 0x hex; texts are CP932
// bytes and must fit their field with a NUL. Names: stage_width,
// stage_height, flags, cd_label, thumb_width, thumb_height, game_id,
// save_slots, title, short_name, maker, folder1, folder2, folder3, folder5,
// folder6, folder7, key_text, use_ini, no_romaji, save_in_documents,
// save_subfolder, sound_caption0..7, sound_hide0..7, animation_buffer,
// message_log_size, stream_line_buffer, font_extract_bits,
// ignore_font_failure, font0..font24 (font count follows the highest set).
// False with a reason in *error for an unknown name or a bad value.
bool SetConfigField(SystemConfig& config, std::string_view name, std::string_view value, std::string* error);

// The file form of the record; nullopt when the key text cannot be stored
// (a byte equal to the format key's byte at its place would scramble to 0
// and cut the key short when read back).
std::optional<std::array<uint8_t, kSystemConfigSize>> WriteConfigBin(const SystemConfig& config,
                                                                     const FormatKeys& keys, std::string* error);

}  // namespace zuk::tools
