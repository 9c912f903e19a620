// Script user files (opcode 168): files a game's scripts create, write and
// read in the save folder, beside the save file, to keep data of their own
// outside the save slots. A file starts with an 8-byte header ("Vf", a u16
// record count, a u32 seed); its records are masked with a pool of 32 words
// drawn from the seed and carry check words, so that a damaged or foreign
// record is noticed (the constants make the file unplain; they are no
// protection). One file is open at a time, created for writing or opened for
// reading; records are read back in the order they were written. Every
// operation leaves a status that the script reads.
//
// The name comes from the script: it must be one plain file name inside the
// save folder (no separators, "..", drive or absolute path), else the file
// is taken as missing or as one that cannot be created; and a user file is
// never created over the engine's own files there (the save file, its
// thumbnails, the use counters, read flags, message logs, the emergency
// dump). Every write replaces the whole file through a temporary file that
// is flushed and renamed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/zuk_script.h"

namespace zuk {

// Status codes of the user-file operations.
enum UserFileStatus : int32_t {
  kUserFileDone = 30,
  kUserFileMissing = 12545,
  kUserFileNotCreated = 12546,
  kUserFileNotReplaced = 12547,  // the file to be created exists and cannot go
  kUserFileNotOpened = 12548,
  kUserFileWriteFailed = 12549,
  kUserFileShortRead = 12550,
  kUserFileBadCheck = 12551,
  kUserFileBadHeader = 12552,
  kUserFileWrongMode = 12553,
  kUserFileNoMemory = 12554,
};

inline constexpr size_t kUserFileHeaderSize = 8;
inline constexpr size_t kUserFilePoolSize = 32;
// The fixed check and mask constants; files are read back only with these.
inline constexpr uint32_t kUserFileCheck32 = 0x5A3CC3A5u;
inline constexpr uint16_t kUserFileCheck16 = 0x6B29u;
inline constexpr uint8_t kUserFileMask8 = 0xA7u;

using UserFilePool = std::array<uint32_t, kUserFilePoolSize>;

// The state of the one open user file.
struct UserFileState {
  int mode = 0;  // 0 none, 1 created (records may be written), 2 opened (records may be read)
  int32_t status = 0;
  uint64_t position = 0;      // offset of the next record
  uint32_t recordCounter = 0;  // pool steps used so far
  uint32_t seed = 0;
  std::string path;
  UserFilePool pool{};
};

// The 32 pool words of a seed (the subtractive generator seeded with it).
UserFilePool BuildUserFileMask(uint32_t seed);
// XORs byte j with the low byte of pool word j mod 32 and the 8-bit
// constant; its own inverse.
void MaskUserFileBytes(std::span<uint8_t> bytes, const UserFilePool& pool);
// The 8-byte header.
std::array<uint8_t, kUserFileHeaderSize> UserFileHeader(uint16_t recordCount, uint32_t seed);
// True when `bytes` begin with a header of "Vf" and this seed.
bool CheckUserFileHeader(std::span<const uint8_t> bytes, uint32_t seed);
// True for the names of the engine's own files in the save folder: the save
// file `saveFileName`, "<stem>.snp", and for the game `game` "<game>.snp",
// "<game>Pck.aks", "<game>Nopck.aks", "<game>_trf.aks", "<game>_<n>.lgb"
// and "em_<game>.Emd" (ASCII case ignored).
bool IsEngineSaveFolderFile(std::string_view name, std::string_view saveFileName, std::string_view game);
// n value records of 8 bytes starting at pool step k.
std::vector<uint8_t> EncodeUserFileValues(const UserFilePool& pool, uint32_t k, std::span<const int32_t> values);
// A string record at pool step k: the 4-byte head and the text padded with
// zeros to a multiple of 4 (a text of 8 bytes carries no NUL), masked.
std::vector<uint8_t> EncodeUserFileString(const UserFilePool& pool, uint32_t k, std::string_view text);

class UserFileCommands {
 public:
  explicit UserFileCommands(ZUKScript& script) : script_(script) {}
  UserFileCommands(const UserFileCommands&) = delete;
  UserFileCommands& operator=(const UserFileCommands&) = delete;

  // Installs the handler of opcode 168.
  void Install();
  int32_t UserFileCommand(const uint8_t* cmd);

  // Opens (`open`) or creates the file `name` in the save folder; the
  // status goes into `variable`. Returns what storing it returns.
  int32_t OpenUserFile(bool open, std::string_view name, uint16_t variable);
  // Reads into or writes from the variables whose references follow at
  // 8, 10, ... (count in byte 6; references past the command's end are
  // not used).
  void TransferUserFileValues(bool read, const uint8_t* cmd);
  // Reads into or writes from one string variable: the operand with its
  // immediate flag, as the string commands select a variable.
  void TransferUserFileString(bool read, uint16_t operand, bool immediate);

  const UserFileState& state() const { return state_; }
  // The folder user files live in: the save file's folder; empty while the
  // save-file path is unknown.
  std::string SaveFolder() const;

  // The seed source of new files (the run time's generator by default).
  void SetSeedSource(uint32_t (*source)()) { seedSource_ = source; }

 private:
  // The bytes of the open file after the checks common to reading and
  // writing; false with the status set.
  bool LoadOpenFile(bool read, std::vector<uint8_t>& bytes);

  ZUKScript& script_;
  UserFileState state_;
  uint32_t (*seedSource_)() = nullptr;
};

}  // namespace zuk
