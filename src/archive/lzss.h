// The LZSS format of the game data (archive entries, picture rows, part
// animations, telop blocks): a 4096-byte window that starts as zero bytes
// with the first write at position 4078, matches of 3 to 18 bytes, flag bytes
// whose bits (lowest first) mark literals (set) or matches (clear). A match
// is b0 b1: window position b0 + 256 * (b1 >> 4), length (b1 & 15) + 3. The
// stream has no end marker and no length: it ends where its input ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zuk {

struct LzssDecodeResult {
  size_t produced = 0;     // bytes written to the output
  bool overflow = false;   // the stream holds more than the capacity; output stops there
  bool truncated = false;  // the input ends inside a match (its second byte is missing)
};

// Decodes packedLen bytes into out, writing at most capacity bytes. Because
// the format has no end marker, input that ends after a flag byte, or where a
// flag bit promises an item that never comes, is a normal end; only a match
// cut after its first byte counts as truncated. Callers that know the unpacked
// size compare it with `produced`. Bytes of out between `produced` and
// `capacity` may be overwritten (the decoder copies matches in whole words).
// Window positions not yet written read as zero, so a stream decodes the same
// whatever ran before. Needs no work buffers and is reentrant.
LzssDecodeResult LzssDecode(const uint8_t* packed, size_t packedLen, uint8_t* out, size_t capacity);

// Decodes into a vector of at most `capacity` bytes, sized to what was
// produced; *result (when given) receives the details.
std::vector<uint8_t> LzssDecodeToVector(const uint8_t* packed, size_t packedLen, size_t capacity,
                                        LzssDecodeResult* result = nullptr);

// Encodes with the binary-tree matcher (window 4096, look-ahead 18, matches
// of 3 or more), the whole stream without a size limit. The same input always
// gives the same stream. Uses the shared work set when it is allocated.
std::vector<uint8_t> LzssEncode(std::span<const uint8_t> plain);

// The codec's memory form.
// Mode 'E' or 'e': encodes `size` bytes of plain into packed, which takes at
//   most size - 1 bytes; false when the stream would reach `size` bytes (it
//   does not pay off), length = packed bytes on success, 0 on failure.
// Any other mode: decodes `length` bytes of packed into plain, which holds
//   `size` bytes; length = bytes produced; false when the stream is truncated
//   or holds more than `size` bytes.
bool RunLzss(char mode, size_t size, uint8_t* plain, uint8_t* packed, size_t& length);

// The encoder's work set (window copy and match trees), shared by every call
// once allocated so that repeated calls do not allocate. Allocating is done
// once (later calls return true); freeing releases it. Not thread-safe: the
// engine calls the codec from the window thread only.
bool AllocLzssBuffers();
void FreeLzssBuffers();

}  // namespace zuk
