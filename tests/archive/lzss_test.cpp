/*
 * Tests the LZSS decoder and encoder in their three forms: whole buffers, streams fed in pieces,
 * and the RunLzss entry point that picks its direction by a letter. Hand-made streams fix the
 * format, and ReferenceDecode, a direct model of the 4096-byte window, checks the decoder on
 * random ones. Encoders are judged by decoding their output, and ParseItems shows which matches
 * they chose. Many cases concern the ends: input that stops inside a match, output that reaches
 * its capacity, and sinks that refuse more data.
 */
#include "archive/lzss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zuk {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Decode(const Bytes& packed, size_t capacity, LzssDecodeResult* r) {
  return LzssDecodeToVector(packed.data(), packed.size(), capacity, r);
}

// Items of a stream, for checking which choices the encoder made.
struct Item {
  bool literal;
  unsigned position;  // matches only
  unsigned length;
};
// Reads a flag byte and then up to eight items, lowest bit first, where a set bit means a literal.
// No window is kept, since only the choice of items matters.
std::vector<Item> ParseItems(const Bytes& s) {
  std::vector<Item> items;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned flags = s[i++];
    for (int bit = 0; bit < 8 && i < s.size(); ++bit) {
      if (flags & (1u << bit)) {
        items.push_back({true, 0, 1});
        ++i;
      } else {
        // A match with only its first byte left is dropped, and the items so far are returned.
        if (i + 1 >= s.size()) return items;
        // The first byte holds the low eight bits of the position; the high nibble of the second
        // holds the other four and its low nibble the length less 3. So 0xEE 0xF3 is position
        // 0xFEE = 4078 and length 6.
        items.push_back({false, s[i] | ((s[i + 1] & 0xF0u) << 4), (s[i + 1] & 15u) + 3});
        i += 2;
      }
    }
  }
  return items;
}

TEST(LzssDecode, ExamplesOfTheFormat) {
  struct Case {
    const char* name;
    Bytes packed;
    Bytes plain;
  } cases[] = {
      // Match at 4077 (zeroed window) of 3: one zero from the window, two just written.
      {"match into zero window", {0x00, 0xED, 0xF0}, Bytes(3, 0)},
      // Literal at 4078, then a match of 5 at 4078 that copies its own output.
      {"overlapping match", {0x01, 0x61, 0xEE, 0xF2}, Bytes(6, 0x61)},
      {"ends after flag byte", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"only a flag byte", {0xFF}, {}},
      {"empty", {}, {}},
      {"flag promises more items", {0x03, 0x41}, {0x41}},
      // Slot 4078 + 4096 - 1 = the byte about to be overwritten: still zero.
      {"match at the write position", {0x01, 0x61, 0xEF, 0xF0}, {0x61, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LzssDecodeResult r;
    EXPECT_EQ(Decode(c.packed, 64, &r), c.plain);
    EXPECT_EQ(r.produced, c.plain.size());
    // Input that ends between two items is a normal end, even right after a flag byte or when flag
    // bits promise more items.
    EXPECT_FALSE(r.truncated);
    EXPECT_FALSE(r.overflow);
  }
}

// The decoder written the plain way, with a 4096-byte window.
Bytes ReferenceDecode(const Bytes& in, size_t capacity) {
  uint8_t ring[4096] = {};
  unsigned r = 4078;
  Bytes out;
  size_t i = 0;
  unsigned flags = 0;
  for (;;) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (i == in.size()) break;
      // The ones above the eight flag bits count the items. Each round shifts one out, and after
      // eight shifts bit 8 is 0, which asks for the next flag byte without a separate counter.
      flags = in[i++] | 0xFF00u;
    }
    if (flags & 1) {
      if (i == in.size() || out.size() == capacity) break;
      out.push_back(in[i]);
      ring[r] = in[i++];
      r = (r + 1) & 4095;
    } else {
      // Both bytes of a match must be there before anything is copied.
      if (i + 2 > in.size()) break;
      const unsigned pos = in[i] | ((in[i + 1] & 0xF0u) << 4);
      const unsigned len = (in[i + 1] & 15u) + 3;
      i += 2;
      for (unsigned k = 0; k < len; ++k) {
        if (out.size() == capacity) return out;
        // Each byte is read just before one is written, so a match can copy its own output.
        // Fetching the whole match first would break runs such as a match at distance 1.
        const uint8_t c = ring[(pos + k) & 4095];
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & 4095;
      }
    }
  }
  return out;
}

TEST(LzssDecode, AgreesWithPlainWindowDecoderOnArbitraryStreams) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    Bytes in(rng() % 6000);
    // Mostly matches, so that the output grows well past the window.
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    // A flag byte with eight matches takes 17 bytes. The AND with a second random byte clears bits
    // at that spacing, which turns literals into matches when the groups line up.
    for (size_t k = 0; k < in.size(); k += 17) in[k] &= static_cast<uint8_t>(rng());
    // Every third round may run out of room. The others have 1 MiB, which 6000 bytes of input
    // cannot fill, since 17 bytes yield at most 8 * 18 = 144.
    const size_t capacity = round % 3 == 0 ? rng() % 20000 : 1 << 20;
    SCOPED_TRACE(round);
    LzssDecodeResult r;
    ASSERT_EQ(Decode(in, capacity, &r), ReferenceDecode(in, capacity));
  }
}

// Streams built item by item with short match distances (repeated pixels),
// distances reaching before the first byte, and the write slot itself.
TEST(LzssDecode, AgreesWithPlainWindowDecoderOnShortDistances) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    Bytes in;
    // Counts the bytes the stream produces, because the slot of the next write is (4078 + o) &
    // 4095 and positions are derived from it.
    size_t o = 0;
    const int groups = static_cast<int>(rng() % 200);
    for (int g = 0; g < groups; ++g) {
      const uint8_t flags = static_cast<uint8_t>(rng() & rng());  // mostly matches
      in.push_back(flags);
      for (int bit = 0; bit < 8; ++bit) {
        if (flags & (1u << bit)) {
          in.push_back(static_cast<uint8_t>(rng()));
          ++o;
          continue;
        }
        const unsigned pick = rng() % 10;
        // Six in ten matches reach back 1 to 9 bytes, two in ten 9 to 28 and the rest up to the
        // whole window.
        const size_t dist = pick < 6 ? 1 + rng() % 9 : pick < 8 ? 9 + rng() % 20 : 1 + rng() % 4096;
        const unsigned len = 3 + rng() % 16;
        // Turns a distance into a window slot. With o = 0 and dist = 4096 the subtraction wraps
        // below zero, but the mask still gives 4078, the slot about to be written.
        const unsigned pos = static_cast<unsigned>((4078 + o - dist) & 4095);
        in.push_back(static_cast<uint8_t>(pos));
        // Moves bits 8 to 11 of the position into the high nibble: 0xFEE >> 4 is 0xFE, and the
        // mask leaves 0xF0.
        in.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (len - 3)));
        o += len;
      }
    }
    // Every fourth round has at most o bytes of room and may stop inside a match; the others have
    // room for everything.
    const size_t capacity = round % 4 == 0 ? rng() % (o + 1) : o + rng() % 200;
    SCOPED_TRACE(round);
    LzssDecodeResult r;
    ASSERT_EQ(Decode(in, capacity, &r), ReferenceDecode(in, capacity));
  }
}

TEST(LzssDecode, MatchCutAfterFirstByteIsTruncated) {
  LzssDecodeResult r;
  EXPECT_EQ(Decode({0x01, 0x61, 0xEE}, 64, &r), Bytes{0x61});
  EXPECT_TRUE(r.truncated);
  EXPECT_FALSE(r.overflow);

  // The length passed to RunLzss is used both ways: packed size on entry, bytes produced on
  // return. After this failure it still reports the one literal that was decoded.
  size_t length = 3;
  Bytes packed = {0x01, 0x61, 0xEE};
  Bytes plain(16);
  EXPECT_FALSE(RunLzss('D', plain.size(), plain.data(), packed.data(), length));
  EXPECT_EQ(length, 1u);
}

// Overflow means that input was left when the room ran out. In the last case the flags promise a
// second literal but the input is over, so a full buffer alone is no overflow. A match that fits
// only in part is written up to the capacity.
TEST(LzssDecode, StopsAtCapacityAndReportsOverflow) {
  struct Case {
    const char* name;
    Bytes packed;
    size_t capacity;
    size_t produced;
    bool overflow;
  } cases[] = {
      {"match fits exactly", {0x00, 0xED, 0xF0}, 3, 3, false},
      {"match cut", {0x00, 0xED, 0xF0}, 2, 2, true},
      {"literal over", {0x03, 0x41, 0x42}, 1, 1, true},
      {"no room at all", {0x01, 0x41}, 0, 0, true},
      {"full, then the input ends", {0x03, 0x41}, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Guard bytes after the capacity must survive.
    Bytes out(c.capacity + 32, 0xCC);
    const LzssDecodeResult r = LzssDecode(c.packed.data(), c.packed.size(), out.data(), c.capacity);
    EXPECT_EQ(r.produced, c.produced);
    EXPECT_EQ(r.overflow, c.overflow);
    for (size_t i = c.capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << i;
  }
}

TEST(LzssDecode, LongStreamStopsAtCapacityWithoutWritingPastIt) {
  std::mt19937 rng(7);
  Bytes plain(100000);
  for (auto& b : plain) b = static_cast<uint8_t>(rng() % 4);  // many matches
  const Bytes packed = LzssEncode(plain);
  // All of these are below the 100000 plain bytes, so each must overflow. 143 and 144 lie around
  // the most that one flag byte can yield, eight matches of 18.
  for (size_t capacity : {size_t{50000}, size_t{99999}, size_t{1}, size_t{143}, size_t{144}}) {
    SCOPED_TRACE(capacity);
    Bytes out(capacity + 64, 0xCC);
    const LzssDecodeResult r = LzssDecode(packed.data(), packed.size(), out.data(), capacity);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(r.produced, capacity);
    EXPECT_EQ(std::memcmp(out.data(), plain.data(), capacity), 0);
    for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << i;

    size_t length = packed.size();
    Bytes buf(capacity);
    // The packed stream is const and serves every capacity, so RunLzss gets a copy.
    Bytes in = packed;
    EXPECT_FALSE(RunLzss('d', capacity, buf.data(), in.data(), length));
    EXPECT_EQ(length, capacity);
  }
}

Bytes Text(size_t n) {
  static const char* words[] = {"the ", "window ", "script ", "message ", "\x82\xa0", "\x82\xa2", "picture ", "\r\n"};
  std::mt19937 rng(3);
  std::string s;
  while (s.size() < n) s += words[rng() % 8];
  // The loop adds whole words and overshoots, so the text is cut to exactly n bytes, perhaps in
  // the middle of a word.
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

Bytes Periodic(size_t n, size_t period) {
  Bytes b(n);
  // For periods up to 73 no byte is 0, so the zeroed window offers no matches. In periods above
  // 256 the values repeat every 256 positions, as 7 * 256 wraps to 0, so the long periods also
  // hold nearer matches.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(1 + (i % period) * 7);
  return b;
}

Bytes Gradient(size_t n) {
  std::mt19937 rng(11);
  Bytes b(n);
  // The value rises by one every three bytes, and about a third of the bytes are one higher, which
  // keeps breaking up long matches.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i / 3) % 256 + (rng() % 3 == 0 ? 1 : 0));
  return b;
}

TEST(LzssRoundTrip, TableOfInputs) {
  struct Case {
    const char* name;
    Bytes plain;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"two bytes", {0, 0}},
      {"random", Random(10000, 1)},
      {"random over the window", Random(20000, 2)},
      {"zeros (matches into the initial window)", Bytes(10000, 0)},
      {"run of one byte (overlapping)", Bytes(5000, 0x61)},
      {"period 18 (longest matches)", Periodic(9000, 18)},
      {"period 5 (overlapping)", Periodic(9000, 5)},
      {"period 4095", Periodic(3 * 4095, 4095)},
      {"period 4096", Periodic(3 * 4096, 4096)},
      {"period 4097 (just out of the window)", Periodic(3 * 4097, 4097)},
      {"text over 4096", Text(30000)},
      {"gradient with noise", Gradient(50000)},
      {"4097 bytes", Text(4097)},
      {"17 bytes", Text(17)},
      {"18 bytes", Text(18)},
      {"19 bytes", Text(19)},
  };
  // Both encoders: the window searcher and the streaming hash-chain one.
  for (const auto& c : cases) {
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? " (streamed)" : ""));
      const Bytes packed = streamed ? LzssStreamEncode(c.plain) : LzssEncode(c.plain);
      LzssDecodeResult r;
      // The capacity is exactly the plain size, so this also checks that a buffer filled to its
      // last byte is not reported as an overflow.
      EXPECT_EQ(Decode(packed, c.plain.size(), &r), c.plain);
      EXPECT_FALSE(r.truncated);
      EXPECT_FALSE(r.overflow);
      // A roomier buffer produces the same: the stream carries its own end.
      EXPECT_EQ(Decode(packed, c.plain.size() + 1000, &r).size(), c.plain.size());
      // The streaming decoder, fed in pieces, gives the same bytes.
      Bytes out;
      LzssStreamDecoder decoder(c.plain.size(), [&](const uint8_t* b, size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
      });
      // Pieces of 999 bytes do not line up with the groups of the stream, so a cut can separate a
      // flag byte from its items or the two bytes of a match. The decoder has to carry that state
      // from one call to the next.
      for (size_t at = 0; at < packed.size(); at += 999)
        ASSERT_TRUE(decoder.Feed(std::span(packed).subspan(at, std::min<size_t>(999, packed.size() - at))));
      EXPECT_TRUE(decoder.Finish());
      EXPECT_EQ(out, c.plain);
    }
  }
}

TEST(LzssStreamDecoder, CutMatchesAndOverflowsFail) {
  const Bytes plain = Text(5000);
  const Bytes packed = LzssStreamEncode(plain);
  auto run = [&](const Bytes& stream, uint64_t capacity) {
    LzssStreamDecoder decoder(capacity, [](const uint8_t*, size_t) { return true; });
    // The failure may show in Feed or only in Finish: a match that lacks its second byte is known
    // to be cut only when no more input can come. Both results are therefore joined.
    return decoder.Feed(stream) && decoder.Finish();
  };
  EXPECT_TRUE(run(packed, plain.size()));
  EXPECT_FALSE(run(packed, plain.size() - 1));  // more bytes than the capacity
  // A match whose second byte never comes ("match into zero window" cut).
  EXPECT_FALSE(run(Bytes{0x00, 0xED}, 100));
  // A sink that stops ends the decode.
  LzssStreamDecoder stopped(plain.size(), [](const uint8_t*, size_t) { return false; });
  EXPECT_FALSE(stopped.Feed(packed) && stopped.Finish());
}

TEST(LzssStreamEncoder, PiecesOfAnySizeGiveTheSameStream) {
  // Over 2 MiB, so the encoder drops old input on the way.
  Bytes plain = Gradient(1 << 21);
  const Bytes text = Text(300000);
  plain.insert(plain.end(), text.begin(), text.end());
  const Bytes whole = LzssStreamEncode(plain);
  EXPECT_LT(whole.size(), plain.size() / 2);
  LzssDecodeResult r;
  EXPECT_EQ(Decode(whole, plain.size(), &r), plain);
  for (const size_t piece : {size_t{1}, size_t{17}, size_t{4096}, size_t{1000003}}) {
    Bytes out;
    LzssStreamEncoder encoder([&](const uint8_t* b, size_t n) {
      out.insert(out.end(), b, b + n);
      return true;
    });
    // The short limit keeps the number of calls low. Its stream is then compared with an encode of
    // the same first 50000 bytes, because the end of the input affects the last items.
    const size_t limit = piece == 1 ? 50000 : plain.size();  // one byte at a time: a shorter input
    for (size_t at = 0; at < limit; at += piece)
      ASSERT_TRUE(encoder.Feed(std::span(plain).subspan(at, std::min(piece, limit - at))));
    ASSERT_TRUE(encoder.Finish());
    EXPECT_EQ(encoder.streamBytes(), out.size());
    EXPECT_EQ(out, limit == plain.size() ? whole : LzssStreamEncode(std::span(plain).first(limit))) << piece;
  }
}

TEST(LzssStreamEncoder, ASinkThatStopsEndsTheEncode) {
  const Bytes plain = Random(100000, 5);
  size_t groups = 0;
  // The sink accepts nine calls and refuses the tenth. The count still being 10 after Finish shows
  // that the encoder does not call a sink again once it has refused.
  LzssStreamEncoder encoder([&](const uint8_t*, size_t) { return ++groups < 10; });
  EXPECT_FALSE(encoder.Feed(plain));
  EXPECT_FALSE(encoder.Finish());
  EXPECT_EQ(groups, 10u);
}

TEST(LzssEncode, HandComputedStream) {
  // In the flag byte 0x07 the three low bits mark the literals and the fourth is clear for the
  // match, which reaches back three bytes and so reads the first copy while writing the next.
  const std::string s = "abcabcabc";
  // Three literals, then a match of 6 at 4078 (0xFEE) copying its own output.
  EXPECT_EQ(LzssEncode(Bytes(s.begin(), s.end())), (Bytes{0x07, 'a', 'b', 'c', 0xEE, 0xF3}));
}

TEST(LzssEncode, UsesLongestMatchesAndTheZeroWindow) {
  // Zeros match the initial window at once, 18 bytes at a time.
  const auto zeros = ParseItems(LzssEncode(Bytes(36, 0)));
  ASSERT_EQ(zeros.size(), 2u);
  EXPECT_FALSE(zeros[0].literal);
  EXPECT_EQ(zeros[0].length, 18u);
  EXPECT_LT(zeros[0].position, 4078u);  // inside the zeroed part
  EXPECT_EQ(zeros[1].length, 18u);

  const auto periodic = ParseItems(LzssEncode(Periodic(18 * 50, 18)));
  size_t longest = 0;
  for (const auto& it : periodic) longest += !it.literal && it.length == 18;
  // The first period has nothing to match and costs 18 literals; the other 882 bytes allow 49
  // matches of 18. The bound of 40 leaves the encoder some freedom.
  EXPECT_GT(longest, 40u);
}

TEST(LzssEncode, SameStreamWithOrWithoutSharedBuffersAndAfterOtherInput) {
  const Bytes a = Text(12345);
  const Bytes b = Random(6000, 9);
  // Starts without the shared buffers, so that the first stream comes from an encode that has to
  // do without them.
  FreeLzssBuffers();
  const Bytes first = LzssEncode(a);
  ASSERT_TRUE(AllocLzssBuffers());
  // A second allocation while the buffers exist must succeed as well.
  ASSERT_TRUE(AllocLzssBuffers());
  LzssEncode(b);
  EXPECT_EQ(LzssEncode(a), first);
  // A short input after a long one reads window bytes past its own end.
  const Bytes shortInput = {1, 2, 3, 1, 2, 3, 1};
  const Bytes alone = LzssEncode(shortInput);
  LzssEncode(b);
  EXPECT_EQ(LzssEncode(shortInput), alone);
  FreeLzssBuffers();
  EXPECT_EQ(LzssEncode(shortInput), alone);
}

// Encoding succeeds only if the stream is smaller than the plain data. Three zeros become a flag
// byte and one match, 3 bytes, which is no gain; four zeros take the same 3 bytes and pass. A
// thousand bytes without matches would need 1125. Empty input succeeds with length 0.
TEST(RunLzss, EncoderKeepsBelowThePlainSize) {
  struct Case {
    const char* name;
    Bytes plain;
    bool ok;
    size_t length;
  } cases[] = {
      {"empty", {}, true, 0},
      {"three zeros: stream of 3 reaches size", Bytes(3, 0), false, 0},
      {"four zeros: stream of 3", Bytes(4, 0), true, 3},
      {"no matches: nine bits a byte", Random(1000, 5), false, 0},
      {"abcabcabc", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes plain = c.plain;
    // Exactly size - 1 bytes of room: writing more would show under ASan.
    Bytes packed(plain.empty() ? 0 : plain.size() - 1);
    // The encoder only writes this value. Starting at 999 shows that a failure sets it to 0
    // instead of leaving it alone.
    size_t length = 999;
    EXPECT_EQ(RunLzss('E', plain.size(), plain.data(), packed.data(), length), c.ok);
    EXPECT_EQ(length, c.length);
    if (c.ok) {
      Bytes back(plain.size());
      // For decoding the same argument must hold the packed size on entry; a copy is passed
      // because it comes back as the plain size.
      size_t n = length;
      EXPECT_TRUE(RunLzss('D', back.size(), back.data(), packed.data(), n));
      EXPECT_EQ(n, plain.size());
      EXPECT_EQ(back, plain);
    }
  }
}

TEST(RunLzss, EncoderMatchesLzssEncode) {
  ASSERT_TRUE(AllocLzssBuffers());
  Bytes plain = Text(40000);
  const Bytes expected = LzssEncode(plain);
  Bytes packed(plain.size());
  size_t length = 0;
  ASSERT_TRUE(RunLzss('e', plain.size(), plain.data(), packed.data(), length));
  // Only the first length bytes belong to the stream, so the rest of the buffer is cut off before
  // comparing.
  packed.resize(length);
  EXPECT_EQ(packed, expected);
  FreeLzssBuffers();
}

}  // namespace
}  // namespace zuk
