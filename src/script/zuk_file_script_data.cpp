// The binding of the script loaders to the game's file API. Kept in its own
// unit so that programs using only the in-memory source do not link ZUKFile.
#include "script/script_data.h"

namespace zuk {

bool ZukFileScriptData::DataFileExists(uint8_t kind, const PackFileRef* ref, std::string_view name) {
  return files_.DataFileExists(kind, ref, nullptr, nullptr, name);
}

int ZukFileScriptData::ReadDataBytes(uint8_t kind, PackFileRef* ref, std::string_view name, size_t limit,
                                     std::vector<uint8_t>& out) {
  out.clear();
  const int32_t handle = files_.OpenDataFile(kind, ref, kOpenRead, name);
  if (handle < 0) return kReadOpenFailed;
  int64_t size = files_.SeekDataFile(handle, 0, 2);
  files_.SeekDataFile(handle, 0, 0);
  if (size < 0) size = 0;
  if (static_cast<uint64_t>(size) > limit) size = static_cast<int64_t>(limit);
  int result = kReadOk;
  int filler = 0;
  const bool compressed = files_.archiveMode() && files_.IsEntryCompressed(handle, &filler);
  std::vector<uint8_t> stored(static_cast<size_t>(size));
  const int32_t got = files_.ReadDataFile(handle, stored.data(), static_cast<int32_t>(size));
  if (got != size) {
    result = kReadShort;
  } else if (compressed) {
    auto unpacked = ZUKFile::UnpackEntryBuffer(stored, filler, files_.GetEntryUnpackedSize(handle));
    if (unpacked)
      out = std::move(*unpacked);
    else
      result = kReadUnpackFailed;
  } else {
    out = std::move(stored);
  }
  files_.CloseDataFile(handle);
  return result;
}

}  // namespace zuk
