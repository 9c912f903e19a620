// A game's data as one description that can be written as a loose "Top"
// tree or packed into an archive, so that tests and the demo builder get both
// forms of the same game; and the reverse, reading a loose tree or an archive
// back into the description (the zukpack tool).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/format_keys.h"
#include "archive/system_config.h"
#include "packtool/pack_writer.h"

namespace zuk::tools {

struct GameFile {
  uint8_t kind = 0;  // 0-8; kind 8 is "Ex_data" beside Top in the loose form
  std::string name;  // Shift-JIS, no folder
  std::vector<uint8_t> data;
  EntryStorage storage = EntryStorage::kAuto;
  // When set, the bytes are this file's (`sourceSize` of them), read only
  // when they are packed; `data` is then empty.
  std::string sourcePath = {};
  uint64_t sourceSize = 0;
};

struct GameTree {
  SystemConfig config{};
  std::vector<GameFile> files;
  std::string startupText;  // "Splash.msg" in the loose form
  uint16_t splashWidth = 0, splashHeight = 0;
  std::vector<uint8_t> splashData;
  std::vector<uint8_t> dissolveTable;  // stored form of block 2
  std::array<uint32_t, kPackKinds> scrambleBase{};
  bool packBlocks = true;
};

// The folder of a kind below the Top folder in the loose form, as a CP932
// relative path ("" for Top itself, "..\Ex_data" for kind 8).
std::string LooseKindFolder(const SystemConfig& config, uint8_t kind);

// Writes `root`/Top (and `root`/Ex_data for kind 8): Config.bin, every file
// in its kind's folder (names stored as UTF-8), "Splash.msg" when there is a
// start-up text. False with a reason in *error.
bool WriteLooseTree(const GameTree& tree, const std::string& root, const FormatKeys& keys, std::string* error);

// The archive of the tree. Header buffer sizes come from the files as the
// engine would size them in loose mode.
std::optional<std::vector<uint8_t>> BuildArchive(const GameTree& tree, const FormatKeys& keys, std::string* error);
// The same archive written to `archivePath` as it is packed (through a
// temporary renamed into place once it is whole and synced): files given by
// their path are read one at a time, so memory stays small whatever the
// tree's size.
bool WriteArchiveFile(const GameTree& tree, const FormatKeys& keys, const std::string& archivePath,
                      std::string* error);

// Reads a loose Top folder (with "Ex_data" beside it) into a tree. With
// `byPath` the files are only listed (path and size), not read.
std::optional<GameTree> ReadLooseTree(const std::string& topFolder, const FormatKeys& keys, std::string* error,
                                      bool byPath = false);

// Reads an archive back into a tree (entries unpacked).
std::optional<GameTree> ReadArchiveTree(const std::string& archivePath, const FormatKeys& keys, std::string* error);

// Unpacks an archive into a loose tree below `root` (as WriteLooseTree
// writes it), one entry at a time and a piece at a time, so memory stays
// small whatever the entries' sizes. Every file goes through a temporary
// renamed into place; the output is synced once at the end, before success
// is reported. *count (when given) receives the number of entries written.
bool ExtractArchive(const std::string& archivePath, const std::string& root, const FormatKeys& keys,
                    size_t* count, std::string* error);

}  // namespace zuk::tools
