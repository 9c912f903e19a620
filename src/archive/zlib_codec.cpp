/*
 * Runs zlib over two whole buffers through a staging pair. RunZlib takes the shared pair, or makes
 * one for the single call, and hands it to Pack or Unpack. Their loops refill the input half once
 * zlib has used it up and empty the output half into the caller's buffer once it is full. Guards
 * end the zlib state on early returns, while the success path ends it explicitly to check the
 * result.
 */
#include "archive/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace zuk {
namespace {

constexpr size_t kStage = 16384;
constexpr int kCompressionLevel = Z_DEFAULT_COMPRESSION;

struct ZlibStaging {
  uint8_t in[kStage];
  uint8_t out[kStage];
};

// Holds null until AllocZlibBuffers has succeeded, and again after FreeZlibBuffers.
std::unique_ptr<ZlibStaging>& SharedPair() {
  static std::unique_ptr<ZlibStaging> pair;
  return pair;
}

// The nothrow form yields null when memory is short, which RunZlib and AllocZlibBuffers turn into
// false.
std::unique_ptr<ZlibStaging> NewPair() { return std::unique_ptr<ZlibStaging>(new (std::nothrow) ZlibStaging()); }

// Ends the zlib stream on every way out.
class InflateGuard {
 public:
  explicit InflateGuard(z_stream& zs) : zs_(zs) {}
  ~InflateGuard() {
    if (active_) inflateEnd(&zs_);
  }
  // Clearing the flag first keeps the destructor from ending the same stream a second time.
  int End() {
    active_ = false;
    return inflateEnd(&zs_);
  }

 private:
  z_stream& zs_;
  bool active_ = true;
};

class DeflateGuard {
 public:
  explicit DeflateGuard(z_stream& zs) : zs_(zs) {}
  ~DeflateGuard() {
    if (active_) deflateEnd(&zs_);
  }
  int End() {
    active_ = false;
    return deflateEnd(&zs_);
  }

 private:
  z_stream& zs_;
  bool active_ = true;
};

// Appends `n` staged bytes to dst (capacity `cap`, `pos` used) when they fit.
bool Append(uint8_t* dst, size_t cap, size_t& pos, const uint8_t* src, size_t n) {
  // `pos` stays at or below `cap`, so the subtraction cannot wrap, whereas `pos + n` might.
  if (n > cap - pos) return false;
  if (n) std::memcpy(dst + pos, src, n);
  pos += n;
  return true;
}

bool Unpack(ZlibStaging& st, size_t size, uint8_t* plain, const uint8_t* packed, size_t& length) {
  // `length` carries the packed size in and the plain size out, so the input value is saved before
  // it is reset.
  const size_t inLen = length;
  length = 0;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  InflateGuard guard(zs);
  size_t inPos = 0;
  size_t outPos = 0;
  zs.next_out = st.out;
  zs.avail_out = kStage;
  for (;;) {
    if (zs.avail_in == 0) {
      // For 40000 packed bytes the pieces are 16384, 16384 and 7232; after that n is 0.
      const size_t n = std::min(kStage, inLen - inPos);
      if (n) std::memcpy(st.in, packed + inPos, n);
      inPos += n;
      zs.next_in = st.in;
      zs.avail_in = static_cast<uInt>(n);
    }
    const int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR here means no progress: the input ended before the stream.
    if (rc != Z_OK) {
      length = outPos;
      return false;
    }
    if (zs.avail_out == 0) {
      if (!Append(plain, size, outPos, st.out, kStage)) {
        length = outPos;
        return false;
      }
      zs.next_out = st.out;
      zs.avail_out = kStage;
    }
  }
  // The output half is usually partly filled when the stream ends; without this last append that
  // tail would be lost.
  const bool fits = Append(plain, size, outPos, st.out, kStage - zs.avail_out);
  length = outPos;
  return guard.End() == Z_OK && fits;
}

bool Pack(ZlibStaging& st, size_t size, const uint8_t* plain, uint8_t* packed, size_t& length) {
  length = 0;
  z_stream zs{};
  if (deflateInit(&zs, kCompressionLevel) != Z_OK) return false;
  DeflateGuard guard(zs);
  size_t inPos = 0;
  size_t outPos = 0;
  int flush = Z_NO_FLUSH;
  zs.next_out = st.out;
  zs.avail_out = kStage;
  for (;;) {
    // After Z_FINISH no more input is taken, but deflate is called again until it reports the
    // stream end, as its pending output can fill the staging half several times.
    if (zs.avail_in == 0 && flush != Z_FINISH) {
      const size_t n = std::min(kStage, size - inPos);
      if (n) std::memcpy(st.in, plain + inPos, n);
      inPos += n;
      zs.next_in = st.in;
      zs.avail_in = static_cast<uInt>(n);
      // A short piece (also an empty one after a last full piece) is the end.
      if (n < kStage) flush = Z_FINISH;
    }
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_END) {
      // The limit is the plain size, so data that does not shrink to it makes packing fail. Zero
      // plain bytes fail too, since even an empty stream takes up bytes.
      const bool fits = Append(packed, size, outPos, st.out, kStage - zs.avail_out);
      length = outPos;
      return guard.End() == Z_OK && fits;
    }
    if (rc != Z_OK) {
      length = outPos;
      return false;
    }
    if (zs.avail_out == 0) {
      if (!Append(packed, size, outPos, st.out, kStage)) {
        length = outPos;
        return false;
      }
      zs.next_out = st.out;
      zs.avail_out = kStage;
    }
  }
}

}  // namespace

bool RunZlib(char mode, size_t size, uint8_t* plain, uint8_t* packed, size_t& length) {
  std::unique_ptr<ZlibStaging> own;
  ZlibStaging* st = SharedPair().get();
  if (!st) {
    own = NewPair();
    st = own.get();
  }
  if (!st) {
    length = 0;
    return false;
  }
  if (mode == 'E' || mode == 'e') return Pack(*st, size, plain, packed, length);
  return Unpack(*st, size, plain, packed, length);
}

bool AllocZlibBuffers() {
  if (SharedPair()) return true;
  SharedPair() = NewPair();
  return SharedPair() != nullptr;
}

void FreeZlibBuffers() { SharedPair().reset(); }

}  // namespace zuk
