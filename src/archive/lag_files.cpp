// The picture decoder's file entry: reads the picture's bytes and decodes
// them in memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/lag_decode.h"

namespace zuk {
namespace {

// Clips the range to the file's end, so the result can be shorter than asked, and it is empty
// rather than nullopt when position equals the file size; callers needing a minimum must check the
// size.
std::optional<std::vector<uint8_t>> ReadRange(const std::string& path, uint64_t position, uint64_t length) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> result;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && position <= static_cast<uint64_t>(st.st_size)) {
    uint64_t left = static_cast<uint64_t>(st.st_size) - position;
    // In a 100-byte file, position 90 with length 32 gives 10 bytes, and so does length 0.
    if (length == 0 || length > left) length = left;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(position + done));
      // pread may return less than asked, so the loop goes on from done; an error or early end
      // leaves done short and the result nullopt.
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (done == bytes.size()) result = std::move(bytes);
  }
  ::close(fd);
  return result;
}

}  // namespace

bool LagHasCellRecord(const std::string& path, uint64_t position) {
  std::optional<std::vector<uint8_t>> head = ReadRange(path, position, kLagHeaderSize);
  return head && LagHasCellRecord(*head);
}

bool TLADGDecode::DecodeLagFile(const std::string& path, uint64_t position, bool flag32, std::string_view key,
                                bool wantMask, uint64_t length, std::string* error) {
  // With a total length in the header, read just that much.
  std::optional<std::vector<uint8_t>> head = ReadRange(path, position, kLagHeaderSize);
  // A file that ends inside the header yields a short vector, not nullopt, hence the size test.
  if (!head || head->size() < kLagHeaderSize) {
    if (error) *error = "cannot read the picture header";
    return false;
  }
  std::optional<LagHeader> h = ParseLagHeader(*head);
  uint64_t want = length;
  // The smaller nonzero limit wins: length 5000 with a total of 3000 reads 3000 bytes. If both are
  // 0, want stays 0 and ReadRange reads to the file's end.
  if (h && h->totalLength != 0 && (want == 0 || h->totalLength < want)) want = h->totalLength;
  std::optional<std::vector<uint8_t>> bytes = ReadRange(path, position, want);
  if (!bytes) {
    if (error) *error = "cannot read the picture";
    return false;
  }
  // The bytes are already cut to the limit, so length goes on as 0, meaning all of them.
  return DecodeLag(*bytes, position, flag32, key, wantMask, 0, error);
}

}  // namespace zuk
