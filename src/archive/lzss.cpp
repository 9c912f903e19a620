#include "archive/lzss.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace zuk {
namespace {

constexpr int kN = 4096;            // window size
constexpr int kF = 18;              // look-ahead (longest match)
constexpr int kThreshold = 2;       // matches this short are sent as literals
constexpr int kNil = kN;            // "no node" in the trees
constexpr size_t kFirstWrite = kN - kF;  // 4078

// ----------------------------------------------------------------------------
// Decoder. The window is never kept as a ring: every byte the window would
// hold at distance d behind the write position is either output byte o - d
// or, before that many bytes exist, one of the window's initial zeros. So a
// match copies inside the output buffer, and a decode costs no window set-up.

// Distance (1..4096) from the write position of output byte `o` back to
// window position `pos`; 0 would be the slot about to be written, which still
// holds the byte from 4096 positions earlier.
inline size_t MatchDistance(size_t o, size_t pos) {
  return ((kFirstWrite + o - pos - 1) & (kN - 1)) + 1;
}

// Copies a match of `len` bytes at distance `dist` to out + o, exactly.
inline void CopyMatchExact(uint8_t* out, size_t o, size_t dist, size_t len) {
  if (o >= dist) {
    const uint8_t* src = out + o - dist;
    uint8_t* dst = out + o;
    for (size_t k = 0; k < len; ++k) dst[k] = src[k];
  } else {
    for (size_t k = 0; k < len; ++k) {
      const size_t at = o + k;
      out[at] = at >= dist ? out[at - dist] : 0;
    }
  }
}

}  // namespace

LzssDecodeResult LzssDecode(const uint8_t* packed, size_t packedLen, uint8_t* out, size_t capacity) {
  LzssDecodeResult result;
  if (packedLen == 0) return result;
  const uint8_t* in = packed;
  const uint8_t* const end = packed + packedLen;
  size_t o = 0;

  // Whole groups while a group's largest input (1 + 8 * 2 bytes) and output
  // (8 * 18 bytes) surely fit, with 8 bytes more for the word-wide copies:
  // no bounds tests inside.
  constexpr size_t kGroupIn = 1 + 8 * 2 + 8;
  constexpr size_t kGroupOut = 8 * kF + 8;  // also covers a 24-byte match copy
  while (static_cast<size_t>(end - in) >= kGroupIn && capacity - o >= kGroupOut) {
    unsigned flags = *in++;
    int left = 8;
    while (left > 0) {
      if (flags & 1) {
        // A run of literals moves as one 8-byte word; the flag's unused high
        // bits are zero, so the run never passes the group's end.
        const int run = std::countr_one(flags);
        std::memcpy(out + o, in, 8);
        in += run;
        o += static_cast<size_t>(run);
        flags >>= run;
        left -= run;
        continue;
      }
      const unsigned b0 = in[0];
      const unsigned b1 = in[1];
      in += 2;
      const size_t len = (b1 & 15) + 3;
      const size_t dist = MatchDistance(o, b0 | ((b1 & 0xF0u) << 4));
      if (dist >= kF && o >= dist) {
        // Source lies wholly behind the destination: copy 18 bytes in two
        // fixed-size moves; the bytes past `len` are overwritten later (room
        // for the whole group was checked above).
        const uint8_t* src = out + o - dist;
        std::memcpy(out + o, src, 16);
        std::memcpy(out + o + 16, src + 16, 2);
      } else if (dist >= 8 && o >= dist) {
        // Overlapping, but each 8-byte step reads only bytes already written.
        uint8_t* dst = out + o;
        std::memcpy(dst, dst - dist, 8);
        std::memcpy(dst + 8, dst + 8 - dist, 8);
        std::memcpy(dst + 16, dst + 16 - dist, 8);
      } else if (o >= dist) {
        // A short period (repeated pixels): lay down 8 bytes one at a time,
        // then copy whole words from a multiple of the period that is at
        // least 8 back; every such word is already written.
        uint8_t* dst = out + o;
        for (int k = 0; k < 8; ++k) dst[k] = dst[k - static_cast<ptrdiff_t>(dist)];
        const size_t period = dist * ((8 + dist - 1) / dist);
        std::memcpy(dst + 8, dst + 8 - period, 8);
        std::memcpy(dst + 16, dst + 16 - period, 8);
      } else {
        CopyMatchExact(out, o, dist, len);
      }
      o += len;
      flags >>= 1;
      --left;
    }
  }

  // The tail, item by item with every bound tested. It starts on a group
  // boundary, so the flag register starts empty.
  unsigned flags = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in == end) break;
      flags = *in++ | 0xFF00u;
    }
    if (flags & 1) {
      if (in == end) break;
      if (o == capacity) {
        result.overflow = true;
        break;
      }
      out[o++] = *in++;
    } else {
      const size_t left = static_cast<size_t>(end - in);
      if (left < 2) {
        result.truncated = left == 1;
        break;
      }
      const unsigned b0 = in[0];
      const unsigned b1 = in[1];
      in += 2;
      const size_t len = (b1 & 15) + 3;
      const size_t dist = MatchDistance(o, b0 | ((b1 & 0xF0u) << 4));
      const size_t n = std::min(len, capacity - o);
      CopyMatchExact(out, o, dist, n);
      o += n;
      if (n < len) {
        result.overflow = true;
        break;
      }
    }
  }
  result.produced = o;
  return result;
}

std::vector<uint8_t> LzssDecodeToVector(const uint8_t* packed, size_t packedLen, size_t capacity,
                                        LzssDecodeResult* result) {
  std::vector<uint8_t> out(capacity);
  const LzssDecodeResult r = LzssDecode(packed, packedLen, out.data(), capacity);
  out.resize(r.produced);
  if (result) *result = r;
  return out;
}

// ----------------------------------------------------------------------------
// Encoder: binary search trees over the window, one tree per first byte.

namespace {

struct LzssWorkSet {
  // The window plus copies of its first kF - 1 bytes after the end, so that
  // comparisons of kF bytes never wrap.
  uint8_t ring[kN + kF - 1];
  uint16_t parent[kN + 1];
  uint16_t left[kN + 1];
  uint16_t right[kN + 257];  // entries kN + 1 + c are the roots of the trees
};

std::unique_ptr<LzssWorkSet>& SharedSet() {
  static std::unique_ptr<LzssWorkSet> set;
  return set;
}

std::unique_ptr<LzssWorkSet> NewWorkSet() {
  return std::unique_ptr<LzssWorkSet>(new (std::nothrow) LzssWorkSet());
}

class TreeEncoder {
 public:
  explicit TreeEncoder(LzssWorkSet& w) : ring_(w.ring), dad_(w.parent), lson_(w.left), rson_(w.right) {}

  // Runs the whole encode, handing each finished group (flag byte first) to
  // emit(const uint8_t*, size_t), which returns false to stop. Returns false
  // when emit stopped it.
  template <class Emit>
  bool Encode(const uint8_t* in, size_t inLen, Emit&& emit) {
    for (int i = kN + 1; i <= kN + 256; ++i) rson_[i] = kNil;
    for (int i = 0; i < kN; ++i) dad_[i] = kNil;
    // The whole window, not only the first 4078 bytes: comparisons near the
    // end of input read window bytes past the look-ahead, and leftovers of an
    // earlier call would make the stream depend on history.
    std::memset(ring_, 0, sizeof(LzssWorkSet::ring));

    const uint8_t* const inEnd = in + inLen;
    int s = 0;
    int r = kN - kF;
    int len = 0;
    while (len < kF && in != inEnd) ring_[r + len++] = *in++;
    if (len == 0) return true;
    for (int i = 1; i <= kF; ++i) InsertNode(r - i);
    InsertNode(r);

    uint8_t group[17];
    group[0] = 0;
    size_t groupLen = 1;
    unsigned mask = 1;
    do {
      if (matchLength_ > len) matchLength_ = len;
      if (matchLength_ <= kThreshold) {
        matchLength_ = 1;
        group[0] |= static_cast<uint8_t>(mask);
        group[groupLen++] = ring_[r];
      } else {
        group[groupLen++] = static_cast<uint8_t>(matchPosition_);
        group[groupLen++] =
            static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (kThreshold + 1)));
      }
      mask <<= 1;
      if (mask == 0x100) {
        if (!emit(group, groupLen)) return false;
        group[0] = 0;
        groupLen = 1;
        mask = 1;
      }
      const int lastMatchLength = matchLength_;
      int i = 0;
      for (; i < lastMatchLength && in != inEnd; ++i) {
        const uint8_t c = *in++;
        DeleteNode(s);
        ring_[s] = c;
        if (s < kF - 1) ring_[s + kN] = c;
        s = (s + 1) & (kN - 1);
        r = (r + 1) & (kN - 1);
        InsertNode(r);
      }
      for (; i < lastMatchLength; ++i) {
        DeleteNode(s);
        s = (s + 1) & (kN - 1);
        r = (r + 1) & (kN - 1);
        if (--len) InsertNode(r);
      }
    } while (len > 0);
    if (groupLen > 1 && !emit(group, groupLen)) return false;
    return true;
  }

 private:
  void InsertNode(int r) {
    const uint8_t* key = &ring_[r];
    int cmp = 1;
    int p = kN + 1 + key[0];
    rson_[r] = lson_[r] = kNil;
    matchLength_ = 0;
    for (;;) {
      if (cmp >= 0) {
        if (rson_[p] != kNil) {
          p = rson_[p];
        } else {
          rson_[p] = static_cast<uint16_t>(r);
          dad_[r] = static_cast<uint16_t>(p);
          return;
        }
      } else {
        if (lson_[p] != kNil) {
          p = lson_[p];
        } else {
          lson_[p] = static_cast<uint16_t>(r);
          dad_[r] = static_cast<uint16_t>(p);
          return;
        }
      }
      const uint8_t* other = &ring_[p];
      int i = 1;
      for (; i < kF; ++i) {
        cmp = key[i] - other[i];
        if (cmp != 0) break;
      }
      if (i > matchLength_) {
        matchPosition_ = p;
        matchLength_ = i;
        if (i >= kF) break;
      }
    }
    // A full-length match: the new string replaces the old node.
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    dad_[lson_[p]] = static_cast<uint16_t>(r);
    dad_[rson_[p]] = static_cast<uint16_t>(r);
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = static_cast<uint16_t>(r);
    } else {
      lson_[dad_[p]] = static_cast<uint16_t>(r);
    }
    dad_[p] = kNil;
  }

  void DeleteNode(int p) {
    if (dad_[p] == kNil) return;
    int q;
    if (rson_[p] == kNil) {
      q = lson_[p];
    } else if (lson_[p] == kNil) {
      q = rson_[p];
    } else {
      q = lson_[p];
      if (rson_[q] != kNil) {
        do {
          q = rson_[q];
        } while (rson_[q] != kNil);
        rson_[dad_[q]] = lson_[q];
        dad_[lson_[q]] = dad_[q];
        lson_[q] = lson_[p];
        dad_[lson_[p]] = static_cast<uint16_t>(q);
      }
      rson_[q] = rson_[p];
      dad_[rson_[p]] = static_cast<uint16_t>(q);
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p) {
      rson_[dad_[p]] = static_cast<uint16_t>(q);
    } else {
      lson_[dad_[p]] = static_cast<uint16_t>(q);
    }
    dad_[p] = kNil;
  }

  uint8_t* ring_;
  uint16_t* dad_;
  uint16_t* lson_;
  uint16_t* rson_;
  int matchPosition_ = 0;
  int matchLength_ = 0;
};

// The shared set when allocated, else one for this call (held by `own`).
LzssWorkSet* TakeWorkSet(std::unique_ptr<LzssWorkSet>& own) {
  if (SharedSet()) return SharedSet().get();
  own = NewWorkSet();
  return own.get();
}

}  // namespace

std::vector<uint8_t> LzssEncode(std::span<const uint8_t> plain) {
  std::unique_ptr<LzssWorkSet> own;
  LzssWorkSet* w = TakeWorkSet(own);
  std::vector<uint8_t> packed;
  if (!w) return packed;
  packed.reserve(plain.size() / 2 + 64);
  TreeEncoder(*w).Encode(plain.data(), plain.size(), [&](const uint8_t* g, size_t n) {
    packed.insert(packed.end(), g, g + n);
    return true;
  });
  return packed;
}

bool RunLzss(char mode, size_t size, uint8_t* plain, uint8_t* packed, size_t& length) {
  if (mode == 'E' || mode == 'e') {
    length = 0;
    std::unique_ptr<LzssWorkSet> own;
    LzssWorkSet* w = TakeWorkSet(own);
    if (!w) return false;
    size_t written = 0;
    const bool ok = TreeEncoder(*w).Encode(plain, size, [&](const uint8_t* g, size_t n) {
      // Packing pays off only below the plain size: at most size - 1 bytes.
      if (n > size - 1 - written) return false;
      std::memcpy(packed + written, g, n);
      written += n;
      return true;
    });
    if (ok) length = written;
    return ok;
  }
  const LzssDecodeResult r = LzssDecode(packed, length, plain, size);
  length = r.produced;
  return !r.truncated && !r.overflow;
}

bool AllocLzssBuffers() {
  if (SharedSet()) return true;
  SharedSet() = NewWorkSet();
  return SharedSet() != nullptr;
}

void FreeLzssBuffers() { SharedSet().reset(); }

// ----------------------------------------------------------------------------
// Streaming encoder with hash chains.

namespace {

constexpr int kHashBits = 15;
constexpr int kChainTries = 48;
// Matches reach at most this far back: as far as the classic encoder's
// window reaches behind its look-ahead.
constexpr uint64_t kMaxDistance = kN - kF;
// Input kept in the buffer behind the next byte before it is compacted.
constexpr size_t kCompactAt = size_t{1} << 20;

inline uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

LzssStreamEncoder::LzssStreamEncoder(Sink sink)
    : sink_(std::move(sink)), head_(size_t{1} << kHashBits, -1), previous_(kN, -1) {}

void LzssStreamEncoder::Insert(uint64_t position) {
  if (position + 3 > base_ + buffer_.size()) return;
  const uint32_t h = Hash3(&buffer_[position - base_]);
  previous_[position & (kN - 1)] = head_[h];
  head_[h] = static_cast<int64_t>(position);
}

bool LzssStreamEncoder::Emit() {
  if (groupLength_ > 1) {
    if (!sink_(group_, groupLength_)) stopped_ = true;
    streamBytes_ += groupLength_;
  }
  group_[0] = 0;
  groupLength_ = 1;
  mask_ = 1;
  return !stopped_;
}

bool LzssStreamEncoder::Run(bool finishing) {
  const uint64_t end = base_ + buffer_.size();
  // Without the end in sight a whole look-ahead (and the hash of its last
  // byte) must be there.
  while (!stopped_ && next_ < end && (finishing || end - next_ >= kF + 2)) {
    const uint64_t pos = next_;
    const uint8_t* here = &buffer_[pos - base_];
    const size_t avail = static_cast<size_t>(std::min<uint64_t>(kF, end - pos));
    size_t best = 0;
    uint64_t bestFrom = 0;
    if (avail >= 3) {
      int64_t candidate = head_[Hash3(here)];
      for (int tries = 0; candidate >= 0 && tries < kChainTries; ++tries) {
        const uint64_t from = static_cast<uint64_t>(candidate);
        if (pos - from > kMaxDistance) break;
        const uint8_t* there = &buffer_[from - base_];
        if (there[best] == here[best]) {
          size_t n = 0;
          while (n < avail && there[n] == here[n]) ++n;
          if (n > best) {
            best = n;
            bestFrom = from;
            if (n == avail) break;
          }
        }
        const int64_t older = previous_[from & (kN - 1)];
        if (older >= candidate) break;  // the slot was taken by a newer position
        candidate = older;
      }
    }
    if (best > static_cast<size_t>(kThreshold)) {
      const size_t window = (kFirstWrite + bestFrom) & (kN - 1);
      group_[groupLength_++] = static_cast<uint8_t>(window);
      group_[groupLength_++] = static_cast<uint8_t>(((window >> 4) & 0xF0) | (best - (kThreshold + 1)));
    } else {
      best = 1;
      group_[0] |= static_cast<uint8_t>(mask_);
      group_[groupLength_++] = *here;
    }
    for (size_t k = 0; k < best; ++k) Insert(pos + k);
    next_ = pos + best;
    mask_ <<= 1;
    if (mask_ == 0x100 && !Emit()) return false;
  }
  // Keep only the window behind the next byte.
  if (next_ - base_ > kCompactAt + kN) {
    const size_t drop = static_cast<size_t>(next_ - base_ - kN);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(drop));
    base_ += drop;
  }
  return !stopped_;
}

bool LzssStreamEncoder::Feed(std::span<const uint8_t> plain) {
  // In pieces of at most the compaction size, so the buffer stays bounded
  // whatever one call hands over.
  while (!plain.empty() && !stopped_) {
    const size_t n = std::min(plain.size(), kCompactAt);
    buffer_.insert(buffer_.end(), plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
    plain = plain.subspan(n);
    if (!Run(false)) return false;
  }
  return !stopped_;
}

bool LzssStreamEncoder::Finish() {
  if (!Run(true)) return false;
  return Emit();
}

std::vector<uint8_t> LzssStreamEncode(std::span<const uint8_t> plain) {
  std::vector<uint8_t> out;
  out.reserve(plain.size() / 2 + 64);
  LzssStreamEncoder encoder([&](const uint8_t* bytes, size_t n) {
    out.insert(out.end(), bytes, bytes + n);
    return true;
  });
  encoder.Feed(plain);
  encoder.Finish();
  return out;
}

// ----------------------------------------------------------------------------
// Streaming decoder: the classic ring window.

LzssStreamDecoder::LzssStreamDecoder(uint64_t capacity, Sink sink)
    : sink_(std::move(sink)), capacity_(capacity), window_(kN, 0), write_(kFirstWrite) {
  out_.reserve(size_t{1} << 16);
}

bool LzssStreamDecoder::Flush() {
  if (!out_.empty() && !failed_ && !sink_(out_.data(), out_.size())) failed_ = true;
  out_.clear();
  return !failed_;
}

bool LzssStreamDecoder::Put(uint8_t c) {
  if (produced_ == capacity_) {
    failed_ = true;
    return false;
  }
  ++produced_;
  window_[write_] = c;
  write_ = (write_ + 1) & (kN - 1);
  out_.push_back(c);
  return out_.size() < out_.capacity() || Flush();
}

bool LzssStreamDecoder::Feed(std::span<const uint8_t> packed) {
  for (const uint8_t c : packed) {
    if (failed_) return false;
    if ((flags_ & 0x100) == 0) {
      flags_ = c | 0xFF00u;
      continue;
    }
    if (flags_ & 1) {
      if (!Put(c)) return false;
    } else if (first_ < 0) {
      first_ = c;
      continue;
    } else {
      const size_t from = static_cast<size_t>(first_) | ((c & 0xF0u) << 4);
      const size_t len = (c & 15u) + 3;
      first_ = -1;
      // Each byte is read before the slot it may share is written, as the
      // window decoder always did.
      for (size_t k = 0; k < len; ++k)
        if (!Put(window_[(from + k) & (kN - 1)])) return false;
    }
    flags_ >>= 1;
  }
  return !failed_;
}

bool LzssStreamDecoder::Finish() {
  if (first_ >= 0) failed_ = true;
  return Flush();
}

}  // namespace zuk
