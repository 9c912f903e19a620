// Where compiled scripts and the variable-name file come from. The engine
// binds this to ZUKFile (ZukFileScriptData); tests use an in-memory source.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/zuk_file.h"

namespace zuk {

// Results of ReadDataBytes (the script reader's codes).
inline constexpr int kReadOk = 0;
inline constexpr int kReadOpenFailed = -1;
inline constexpr int kReadNoBuffer = -2;
inline constexpr int kReadShort = -3;
inline constexpr int kReadUnpackFailed = -4;

class ScriptDataFiles {
 public:
  virtual ~ScriptDataFiles() = default;
  virtual bool DataFileExists(uint8_t kind, const PackFileRef* ref, std::string_view name) = 0;
  // Reads at most `limit` stored bytes of a file and unpacks a compressed
  // archive entry. Returns one of the kRead codes; `out` holds the bytes.
  // A found directory index is cached into `ref` when it is not null.
  virtual int ReadDataBytes(uint8_t kind, PackFileRef* ref, std::string_view name, size_t limit,
                            std::vector<uint8_t>& out) = 0;
};

// Over the game's ZUKFile.
class ZukFileScriptData : public ScriptDataFiles {
 public:
  explicit ZukFileScriptData(ZUKFile& files) : files_(files) {}
  bool DataFileExists(uint8_t kind, const PackFileRef* ref, std::string_view name) override;
  int ReadDataBytes(uint8_t kind, PackFileRef* ref, std::string_view name, size_t limit,
                    std::vector<uint8_t>& out) override;

 private:
  ZUKFile& files_;
};

// In memory, for tests and tools: files by kind and name (ASCII case
// ignored); a file marked damaged fails as a broken archive entry would, one
// marked packed stands for a compressed entry (the read limit applies to its
// stored bytes, so its unpacked bytes come back whole).
class MemoryScriptData : public ScriptDataFiles {
 public:
  void Put(uint8_t kind, std::string name, std::vector<uint8_t> bytes, bool damaged = false, bool packed = false);
  void Remove(uint8_t kind, std::string_view name);
  bool DataFileExists(uint8_t kind, const PackFileRef* ref, std::string_view name) override;
  int ReadDataBytes(uint8_t kind, PackFileRef* ref, std::string_view name, size_t limit,
                    std::vector<uint8_t>& out) override;
  int reads() const { return reads_; }

 private:
  struct Entry {
    std::vector<uint8_t> bytes;
    bool damaged = false;
    bool packed = false;
  };
  const Entry* Find(uint8_t kind, std::string_view name) const;
  std::map<std::pair<uint8_t, std::string>, Entry> files_;
  int reads_ = 0;
};

}  // namespace zuk
