/*
 * Keeps script files in a map keyed by kind and upper-cased name, and answers reads from it with
 * the same result codes as a real source.
 */
#include "script/script_data.h"

#include "base/cp932.h"

namespace zuk {

void MemoryScriptData::Put(uint8_t kind, std::string name, std::vector<uint8_t> bytes, bool damaged, bool packed) {
  // Putting a name again replaces the earlier entry.
  files_[{kind, cp932::UpperAscii(name)}] = Entry{std::move(bytes), damaged, packed};
}

void MemoryScriptData::Remove(uint8_t kind, std::string_view name) { files_.erase({kind, cp932::UpperAscii(name)}); }

const MemoryScriptData::Entry* MemoryScriptData::Find(uint8_t kind, std::string_view name) const {
  auto it = files_.find({kind, cp932::UpperAscii(name)});
  return it == files_.end() ? nullptr : &it->second;
}

bool MemoryScriptData::DataFileExists(uint8_t kind, const PackFileRef*, std::string_view name) {
  return Find(kind, name) != nullptr;
}

int MemoryScriptData::ReadDataBytes(uint8_t kind, PackFileRef*, std::string_view name, size_t limit,
                                    std::vector<uint8_t>& out) {
  // Counted before the lookup, so failed reads count too.
  ++reads_;
  out.clear();
  const Entry* e = Find(kind, name);
  if (!e) return kReadOpenFailed;
  if (e->damaged) return kReadUnpackFailed;
  // With limit 4, a 10-byte entry returns 4 bytes, or all 10 when packed.
  const size_t n = e->packed ? e->bytes.size() : std::min(limit, e->bytes.size());
  out.assign(e->bytes.begin(), e->bytes.begin() + static_cast<ptrdiff_t>(n));
  return kReadOk;
}

}  // namespace zuk
