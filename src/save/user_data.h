// The per-game user-data files of the save folder: their paths, the
// scrambler of their bodies, and the use-counter table ("Pck.aks" when the
// game runs from the archive, "Nopck.aks" from loose files) that counts how
// often each data file of the game was used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"

namespace zuk::save {

inline constexpr char kAccessFileArchive[] = "Pck.aks";
inline constexpr char kAccessFileLoose[] = "Nopck.aks";
inline constexpr char kReadFlagFile[] = "_trf.aks";

// The folder of the save-file path, then the game file name and `suffix`.
// Empty when the save-file path is empty or the game name is not a safe
// file name.
std::string BuildUserDataPath(std::string_view savePath, std::string_view gameName, std::string_view suffix);

// Scrambles or unscrambles (the same operation) the first `byteCount / 4`
// 32-bit words of `bytes` in place, with a stream drawn from `seed` (the
// game id). Bytes after the last whole word are not touched. Seed 0 leaves
// the bytes as they are: the generator would take a clock seed for it, and
// a file scrambled so could never be read back.
void ScrambleUserData(uint8_t* bytes, size_t byteCount, uint32_t seed);

// The use-counter table: a 32-byte head (24 zero bytes, capacity, count),
// then rows of 16 bytes (archive: file reference, counter at 12) or 44 bytes
// (loose files: reference, name without extension in 32 bytes, counter at
// 40). The held bytes are the file's, unscrambled.
class AccessTable {
 public:
  static constexpr size_t kHeadSize = 32;
  static constexpr uint32_t kGrowRows = 16;
  static size_t RowSize(bool archiveMode) { return archiveMode ? 16 : 44; }

  explicit AccessTable(bool archiveMode) : archiveMode_(archiveMode) { Init(); }
  bool archiveMode() const { return archiveMode_; }

  // A new empty table of capacity 16.
  void Init();
  // Takes a file's bytes (still scrambled with `seed`). False, with an empty
  // table held instead, when they are not a valid table.
  bool LoadFileBytes(std::vector<uint8_t> bytes, uint32_t seed);
  // The file's bytes: capacity = count, scrambled.
  std::vector<uint8_t> FileBytes(uint32_t seed) const;

  uint32_t capacity() const;
  uint32_t count() const;
  // The counter of a file, 0 when it has no row.
  uint32_t GetAccessCount(const PackFileRef& ref, std::string_view name) const;
  // counter = b + a x counter on a found row (a counter with all bits set
  // stays with a = 1); a new row with counter b unless no-insert is set.
  void UpdateAccessCount(const PackFileRef& ref, std::string_view name, uint32_t a, uint32_t b, bool noInsert);
  void IncrementAccessCount(const PackFileRef& ref, std::string_view name, bool noInsert) {
    UpdateAccessCount(ref, name, 1, 1, noInsert);
  }
  void ResetAccessCount(const PackFileRef& ref, std::string_view name, bool noInsert) {
    UpdateAccessCount(ref, name, 0, 0, noInsert);
  }
  void RegisterAccessEntry(const PackFileRef& ref, std::string_view name, bool noInsert) {
    UpdateAccessCount(ref, name, 1, 0, noInsert);
  }

  // A table's bytes are valid when their size is 32 + capacity x row size
  // and capacity >= count.
  static bool ValidateAccessTable(std::span<const uint8_t> bytes, bool archiveMode);

 private:
  std::optional<size_t> FindRow(const PackFileRef& ref, std::string_view stem) const;
  bool archiveMode_;
  std::vector<uint8_t> bytes_;
};

// The name as the loose-file rows keep it: without its extension, at most
// 31 bytes.
std::string AccessRowName(std::string_view name);

}  // namespace zuk::save
