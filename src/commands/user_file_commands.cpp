/*
 * Lets a script keep numbers and strings in a file of its own in the save folder, masked with a
 * pool of words made from a seed. Opening or creating the file sets the mode, position, record
 * counter, seed and pool that later transfers use. Each transfer loads the whole file again,
 * checks that its header still carries the seed, and works at the position; a write then replaces
 * the file as a whole. Position and counter move on only after success, and the outcome is kept as
 * a status the script can ask for.
 */
#include "commands/user_file_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/knuth_random.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "platform/files.h"

namespace zuk {

namespace {

// The index is 64 bits wide so that a record counter plus an offset cannot wrap before the
// remainder is taken. Past the end the pool starts again at word 0.
uint32_t PoolWord(const UserFilePool& pool, uint64_t j) { return pool[static_cast<size_t>(j % kUserFilePoolSize)]; }

// Four values of the run time's generator, each taken modulo 255, as the
// bytes from the highest to the lowest.
uint32_t RuntimeSeed() {
  uint32_t seed = 0;
  for (int i = 0; i < 4; ++i) seed = (seed << 8) | static_cast<uint32_t>(std::rand() % 255);
  return seed;
}

// A name that cannot be converted is used byte for byte.
std::string DiskName(std::string_view cp932Name) {
  if (auto utf8 = cp932::ToUtf8(cp932Name)) return *utf8;
  return std::string(cp932Name);
}

}  // namespace

// Letter case is ignored throughout. With a save file "data.sav", both "DATA.SAV" and "data.snp"
// are refused to scripts.
bool IsEngineSaveFolderFile(std::string_view name, std::string_view saveFileName, std::string_view game) {
  auto is = [name](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    return cp932::EqualsIgnoreCase(name, std::string(a) + std::string(b) + std::string(c));
  };
  if (!saveFileName.empty()) {
    if (is(saveFileName)) return true;
    const size_t dot = saveFileName.find_last_of('.');
    // Without a dot, `dot` is npos and substr takes the whole name, so ".snp" is simply added.
    if (is(saveFileName.substr(0, dot), ".snp")) return true;
  }
  if (game.empty()) return false;
  if (is(game, ".snp") || is(game, "Pck.aks") || is(game, "Nopck.aks") || is(game, "_trf.aks") ||
      is("em_", game, ".Emd"))
    return true;
  // "<game>_<n>.lgb"
  const std::string upper = cp932::UpperAscii(name), head = cp932::UpperAscii(std::string(game) + "_");
  // The size must exceed the head and the extension by at least one character, which keeps front()
  // below valid. For the game "abc", "abc_12.lgb" leaves "12" as the number.
  if (upper.size() <= head.size() + 4 || upper.compare(0, head.size(), head) != 0 ||
      upper.compare(upper.size() - 4, 4, ".LGB") != 0)
    return false;
  const std::string_view number = std::string_view(upper).substr(head.size(), upper.size() - head.size() - 4);
  // One leading minus is allowed before digits. A lone "-" goes on to the last test, which rejects
  // it.
  if (number.front() == '-' && number.size() > 1) return number.find_first_not_of("0123456789", 1) == std::string_view::npos;
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// The same nonzero seed gives the same pool, so the file needs to hold only the seed.
UserFilePool BuildUserFileMask(uint32_t seed) {
  KnuthRandom generator;
  SeedSubtractiveRandom(generator, static_cast<int32_t>(seed));
  UserFilePool pool{};
  for (uint32_t& word : pool) word = static_cast<uint32_t>(NextKnuthRandom(generator));
  return pool;
}

// Masking is an exclusive or, so a second call with the same pool restores the bytes. The index
// counts from the start of the span, not of the file, so a string can be unmasked without knowing
// where it stood.
void MaskUserFileBytes(std::span<uint8_t> bytes, const UserFilePool& pool) {
  for (size_t j = 0; j < bytes.size(); ++j)
    bytes[j] ^= static_cast<uint8_t>((PoolWord(pool, j) & 0xFF) ^ kUserFileMask8);
}

std::array<uint8_t, kUserFileHeaderSize> UserFileHeader(uint16_t recordCount, uint32_t seed) {
  std::array<uint8_t, kUserFileHeaderSize> h{'V', 'f'};
  StoreLE16(h.data() + 2, recordCount);
  StoreLE32(h.data() + 4, seed);
  return h;
}

// The record count is left out of the comparison because each write changes it.
bool CheckUserFileHeader(std::span<const uint8_t> bytes, uint32_t seed) {
  return bytes.size() >= kUserFileHeaderSize && bytes[0] == 'V' && bytes[1] == 'f' && LoadLE32(bytes.data() + 4) == seed;
}

// Each value takes 8 bytes: a check word, then the value, both masked with pool word k + i. The
// check word depends on the record's number and not on its value, so a reader that is out of step
// finds a mismatch.
std::vector<uint8_t> EncodeUserFileValues(const UserFilePool& pool, uint32_t k, std::span<const int32_t> values) {
  std::vector<uint8_t> out(values.size() * 8);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint32_t p = PoolWord(pool, uint64_t{k} + i);
    StoreLE32(out.data() + 8 * i, p ^ kUserFileCheck32);
    StoreLE32(out.data() + 8 * i + 4, static_cast<uint32_t>(values[i]) ^ p);
  }
  return out;
}

std::vector<uint8_t> EncodeUserFileString(const UserFilePool& pool, uint32_t k, std::string_view text) {
  // Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8. The added bytes are zero before
  // masking, and the reader finds the end of the text by them.
  const size_t length = (text.size() + 3) & ~size_t{3};
  std::vector<uint8_t> out(4 + length, 0);
  StoreLE16(out.data(), static_cast<uint16_t>((PoolWord(pool, k) & 0xFFFF) ^ kUserFileCheck16));
  StoreLE16(out.data() + 2, static_cast<uint16_t>(length));
  std::memcpy(out.data() + 4, text.data(), text.size());
  MaskUserFileBytes(std::span<uint8_t>(out.data() + 4, length), pool);
  return out;
}

void UserFileCommands::Install() {
  script_.SetCommandHandler(
      168, [](ZUKScript&, const uint8_t* cmd, void* self) { return static_cast<UserFileCommands*>(self)->UserFileCommand(cmd); },
      this);
}

// "/a/b.sav" gives "/a" and "/b.sav" gives "/". A path without a slash gives an empty string,
// which the caller treats as no usable folder.
std::string UserFileCommands::SaveFolder() const {
  const auto& p = script_.params().savePath;
  const std::string path(p.data(), strnlen(p.data(), p.size()));
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int32_t UserFileCommands::UserFileCommand(const uint8_t* cmd) {
  const uint32_t length = cmd[0];
  // Bit 0 is the direction, set for opening or reading and clear for creating or writing. The
  // switch masks it off, so each pair of sub-ops shares a case.
  const bool direction = (cmd[5] & 1) != 0;
  switch (cmd[5] & 0xFE) {
    case 0: {
      if (length < 10) return 0;
      // The name runs from byte 10 to its NUL, never past the command.
      std::string name;
      for (uint32_t k = 10; k < length && cmd[k] != 0; ++k) name.push_back(static_cast<char>(cmd[k]));
      return OpenUserFile(direction, name, LoadBE16(cmd + 8));
    }
    case 2:
      TransferUserFileValues(direction, cmd);
      return 0;
    case 4:
      if (length < 12) return 0;
      TransferUserFileString(direction, LoadBE16(cmd + 10), (cmd[6] & 1) != 0);
      return 0;
    case 254:
      return script_.SetScriptVariable(LoadBE16(cmd + 6), state_.status);
    default:
      return 0;
  }
}

// A failed open or create changes only the status: mode, path and position stay, so a file opened
// before remains the current one.
int32_t UserFileCommands::OpenUserFile(bool open, std::string_view name, uint16_t variable) {
  const std::string folder = SaveFolder();
  // A name that would leave the save folder names no file there.
  const bool usable = !folder.empty() && files::IsSafeComponent(name);
  const std::optional<std::string> found = usable ? files::FindInFolder(folder, name) : std::nullopt;
  // Each way out goes through here, so the kept status and the script's variable agree.
  auto finish = [&](int32_t status) {
    state_.status = status;
    return script_.SetScriptVariable(variable, status);
  };
  if (open) {
    if (!found) return finish(kUserFileMissing);
    if (!files::IsRegularFile(*found)) return finish(kUserFileNotOpened);
    const auto bytes = files::ReadWholeFile(*found);
    if (!bytes) return finish(kUserFileNotOpened);
    if (bytes->size() < kUserFileHeaderSize) return finish(kUserFileBadHeader);
    // A file that is not a user file opens nothing, and says so.
    if ((*bytes)[0] != 'V' || (*bytes)[1] != 'f') return finish(kUserFileBadHeader);
    // The state is changed only once every check has passed. Mode 2 is reading and 1 is writing.
    state_.mode = 2;
    state_.position = kUserFileHeaderSize;
    state_.recordCounter = 0;
    state_.seed = LoadLE32(bytes->data() + 4);
    state_.path = *found;
    state_.pool = BuildUserFileMask(state_.seed);
    return finish(kUserFileDone);
  }
  if (!usable) return finish(kUserFileNotCreated);
  // A script's file never replaces the save data.
  const auto& p = script_.params().savePath;
  const std::string savePath(p.data(), strnlen(p.data(), p.size()));
  if (IsEngineSaveFolderFile(name, savePath.substr(savePath.find_last_of('/') + 1), script_.hosts().run->GameShortName()))
    return finish(kUserFileNotCreated);
  // Something of that name that is not a regular file, such as a directory, is left alone.
  if (found && !files::IsRegularFile(*found)) return finish(kUserFileNotReplaced);
  const std::string path = found ? *found : folder + (folder == "/" ? "" : "/") + DiskName(name);
  uint32_t seed = seedSource_ ? seedSource_() : RuntimeSeed();
  // Seed 0 would make the generator take a clock seed: the file could
  // never be read back.
  while (seed == 0) seed = RuntimeSeed();
  // Creating writes a bare header at once, so the records of an older file of the same name are
  // gone even if nothing is written afterwards.
  const auto header = UserFileHeader(0, seed);
  if (!files::AtomicWriteFile(path, header)) return finish(kUserFileNotCreated);
  state_.mode = 1;
  state_.position = kUserFileHeaderSize;
  state_.recordCounter = 0;
  state_.seed = seed;
  state_.path = path;
  state_.pool = BuildUserFileMask(seed);
  return finish(kUserFileDone);
}

// On failure the status is set here and `bytes` is left untouched; on success the status is left
// for the caller to set.
bool UserFileCommands::LoadOpenFile(bool read, std::vector<uint8_t>& bytes) {
  if (state_.mode != (read ? 2 : 1)) {
    state_.status = kUserFileWrongMode;
    return false;
  }
  if (!files::IsRegularFile(state_.path)) {
    state_.status = kUserFileMissing;
    return false;
  }
  auto loaded = files::ReadWholeFile(state_.path);
  if (!loaded) {
    state_.status = kUserFileNotOpened;
    return false;
  }
  // Another file put in its place is not read or written as this one.
  if (!CheckUserFileHeader(*loaded, state_.seed)) {
    state_.status = kUserFileBadHeader;
    return false;
  }
  bytes = std::move(*loaded);
  return true;
}

void UserFileCommands::TransferUserFileValues(bool read, const uint8_t* cmd) {
  const uint32_t length = cmd[0];
  // The count is the smaller of byte 6 and the words that fit: length 14 holds (14 - 8) / 2 = 3,
  // even if byte 6 says 5. Lengths under 8 are caught first because the unsigned subtraction would
  // wrap.
  const uint32_t n = length >= 8 ? std::min<uint32_t>(cmd[6], (length - 8) / 2) : 0;
  std::vector<uint8_t> bytes;
  if (!LoadOpenFile(read, bytes)) return;
  const uint64_t pos = state_.position;
  const uint32_t k = state_.recordCounter;
  if (read) {
    // All the records must be there before the first variable is set, so a short file changes no
    // variable.
    if (pos + 8ull * n > bytes.size()) {
      state_.status = kUserFileShortRead;
      return;
    }
    state_.status = kUserFileDone;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* record = bytes.data() + pos + 8 * i;
      const uint32_t p = PoolWord(state_.pool, uint64_t{k} + i);
      if (LoadLE32(record) != (p ^ kUserFileCheck32)) {
        // Variables set from the records before this one keep their new values, but the position
        // does not move, so the next read begins at the same first record.
        state_.status = kUserFileBadCheck;
        return;
      }
      script_.SetScriptVariable(LoadBE16(cmd + 8 + 2 * i), static_cast<int32_t>(LoadLE32(record + 4) ^ p));
    }
    state_.position += 8ull * n;
    state_.recordCounter += n;
    return;
  }
  // A file that has shrunk below the position is refused, as writing there would leave a gap of
  // zeros.
  if (pos > bytes.size()) {
    state_.status = kUserFileWriteFailed;
    return;
  }
  std::vector<int32_t> values(n);
  for (uint32_t i = 0; i < n; ++i) values[i] = script_.GetVariable(LoadBE16(cmd + 8 + 2 * i));
  const std::vector<uint8_t> records = EncodeUserFileValues(state_.pool, k, values);
  // The file grows only by what does not fit: 16 bytes at position 24 of a 32-byte file make it
  // 40.
  bytes.resize(std::max<size_t>(bytes.size(), pos + records.size()));
  std::copy(records.begin(), records.end(), bytes.begin() + static_cast<ptrdiff_t>(pos));
  StoreLE16(bytes.data() + 2, static_cast<uint16_t>(LoadLE16(bytes.data() + 2) + n));
  if (!files::AtomicWriteFile(state_.path, bytes)) {
    state_.status = kUserFileWriteFailed;
    return;
  }
  state_.position += records.size();
  state_.recordCounter += n;
  state_.status = kUserFileDone;
}

void UserFileCommands::TransferUserFileString(bool read, uint16_t operand, bool immediate) {
  const int number = script_.SelectStringVariable(operand, false, immediate);
  std::vector<uint8_t> bytes;
  if (!LoadOpenFile(read, bytes)) return;
  const uint64_t pos = state_.position;
  const uint32_t k = state_.recordCounter;
  if (read) {
    // The 4 bytes of check and length are tested for first, and the text is tested for below once
    // its length is known.
    if (pos + 4 > bytes.size()) {
      state_.status = kUserFileShortRead;
      return;
    }
    const uint8_t* head = bytes.data() + pos;
    if (LoadLE16(head) != ((PoolWord(state_.pool, k) & 0xFFFF) ^ kUserFileCheck16)) {
      state_.status = kUserFileBadCheck;
      return;
    }
    const uint16_t length = LoadLE16(head + 2);
    if (pos + 4 + length > bytes.size()) {
      state_.status = kUserFileShortRead;
      return;
    }
    std::vector<uint8_t> text(head + 4, head + 4 + length);
    MaskUserFileBytes(text, state_.pool);
    // "abcde" is stored as 8 bytes, and the first NUL gives the end at 5. When the text fills its
    // length there is no NUL, and the whole of it is taken.
    const size_t end = static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin());
    script_.SetStringVariable(number, std::string_view(reinterpret_cast<const char*>(text.data()), end));
    // The step covers the padded length, 4 + 8 = 12 in that example, so the next record is met at
    // its start.
    state_.position += 4u + length;
    // A string counts as one record whatever its length. The writer does the same, which keeps
    // both sides on the same pool word.
    state_.recordCounter += 1;
    state_.status = kUserFileDone;
    return;
  }
  if (pos > bytes.size()) {
    state_.status = kUserFileWriteFailed;
    return;
  }
  const std::vector<uint8_t> record = EncodeUserFileString(state_.pool, k, script_.stringVariable(number).view());
  bytes.resize(std::max<size_t>(bytes.size(), pos + record.size()));
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<ptrdiff_t>(pos));
  StoreLE16(bytes.data() + 2, static_cast<uint16_t>(LoadLE16(bytes.data() + 2) + 1));
  if (!files::AtomicWriteFile(state_.path, bytes)) {
    state_.status = kUserFileWriteFailed;
    return;
  }
  // Reached only after the file has been replaced, so a failed write can be repeated at the same
  // place with the same pool word.
  state_.position += record.size();
  state_.recordCounter += 1;
  state_.status = kUserFileDone;
}

}  // namespace zuk
