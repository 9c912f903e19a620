// The LZSS format of the game data (archive entries, picture rows, part
// animations, telop blocks): a 4096-byte window that starts as zero bytes
// with the first write at position 4078, matches of 3 to 18 bytes, flag bytes
// whose bits (lowest first) mark literals (set) or matches (clear). A match
// is b0 b1: window position b0 + 256 * (b1 >> 4), length (b1 & 15) + 3. The
// stream has no end marker and no length: it ends where its input ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A streaming encoder for packing large data (the archive tool): the same
// stream format, with matches found through hash chains of the earlier
// positions that start with the same three bytes (a bounded number tried,
// the first 18-byte match ends the search). Input comes in pieces of any
// size; each finished group (flag byte and its items) goes to the sink at
// once, so memory stays at the window and one piece. Its streams decode
// with LzssDecode; they are not LzssEncode's (which searches the whole
// window and also matches the window's initial zeros).
class LzssStreamEncoder {
 public:
  // The sink returns false to stop the encode.
  using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;
  explicit LzssStreamEncoder(Sink sink);
  // False once the sink has stopped it.
  bool Feed(std::span<const uint8_t> plain);
  // Encodes what is left and hands over the last group.
  bool Finish();
  // Stream bytes handed to the sink so far.
  uint64_t streamBytes() const { return streamBytes_; }

 private:
  bool Run(bool finishing);
  void Insert(uint64_t position);
  bool Emit();

  Sink sink_;
  std::vector<uint8_t> buffer_;  // input from absolute position base_ on
  uint64_t base_ = 0, next_ = 0;  // next_: the first byte not yet encoded
  std::vector<int64_t> head_, previous_;
  uint8_t group_[17] = {};
  size_t groupLength_ = 1;
  unsigned mask_ = 1;
  uint64_t streamBytes_ = 0;
  bool stopped_ = false;
};

// A streaming decoder for unpacking large data: the stream in pieces of any
// size, the output handed to the sink a piece at a time through a window of
// its own; at most `capacity` bytes come out.
class LzssStreamDecoder {
 public:
  using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;
  LzssStreamDecoder(uint64_t capacity, Sink sink);
  // False once the output passed the capacity or the sink stopped.
  bool Feed(std::span<const uint8_t> packed);
  // Hands over the rest; false when the stream ended inside a match (its
  // second byte missing) or anything failed before.
  bool Finish();
  uint64_t produced() const { return produced_; }

 private:
  bool Put(uint8_t c);
  bool Flush();
  Sink sink_;
  uint64_t capacity_, produced_ = 0;
  std::vector<uint8_t> window_, out_;
  size_t write_;
  unsigned flags_ = 0;
  int first_ = -1;  // the first byte of a match whose second has not come
  bool failed_ = false;
};

// The whole of `plain` through LzssStreamEncoder.
std::vector<uint8_t> LzssStreamEncode(std::span<const uint8_t> plain);

}  // namespace zuk
