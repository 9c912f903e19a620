/*
 * Checks RunZlib in both directions against zlib itself. Streams made by zlib's compress are
 * unpacked by RunZlib, and streams packed by RunZlib are read back by uncompress, so a mistake
 * made the same way in both directions cannot hide.
 */
#include "archive/zlib_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace zuk {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t n) {
  std::mt19937 rng(5);
  Bytes b(n);
  // The fixed seed makes the data repeatable. Slowly rising values with a little noise compress
  // well, which the packing test needs, and the largest is 199 + 3 = 202, so no byte wraps.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i / 7) % 200 + rng() % 4);
  return b;
}

// A zlib stream made by zlib itself, not by the codec under test.
Bytes Compress(const Bytes& plain) {
  // compress needs room for the worst case and then overwrites n with the real length.
  uLongf n = compressBound(plain.size());
  Bytes out(n);
  EXPECT_EQ(compress(out.data(), &n, plain.data(), plain.size()), Z_OK);
  out.resize(n);
  return out;
}

bool Unpack(Bytes packed, size_t capacity, Bytes* plain, size_t* length) {
  plain->assign(capacity, 0);
  *length = packed.size();
  // The length goes in as the packed size and comes back as the number of plain bytes written.
  return RunZlib('d', capacity, plain->data(), packed.data(), *length);
}

TEST(RunZlib, UnpacksExactlyToCapacityButNotOneByteMore) {
  // Sizes around the 16 KiB staging window.
  for (size_t n : {size_t{1}, size_t{1000}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{3 * 16384}}) {
    SCOPED_TRACE(n);
    const Bytes plain = Sample(n);
    const Bytes packed = Compress(plain);
    Bytes out;
    size_t length = 0;
    EXPECT_TRUE(Unpack(packed, n, &out, &length));
    EXPECT_EQ(length, n);
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(Unpack(packed, n - 1, &out, &length));
    // Even a failed call must not report more bytes than the buffer holds.
    EXPECT_LE(length, n - 1);
  }
}

TEST(RunZlib, IgnoresBytesAfterTheStreamEnd) {
  const Bytes plain = Sample(40000);
  Bytes packed = Compress(plain);
  packed.insert(packed.end(), 20000, 0xAB);  // more than one staging piece
  Bytes out;
  size_t length = 0;
  // The capacity exceeds the 40000 plain bytes, so the stream's own end has to stop the work.
  EXPECT_TRUE(Unpack(packed, 50000, &out, &length));
  ASSERT_EQ(length, plain.size());
  out.resize(length);
  EXPECT_EQ(out, plain);
}

TEST(RunZlib, RejectsTruncatedAndDamagedStreams) {
  const Bytes plain = Sample(40000);
  const Bytes packed = Compress(plain);
  Bytes out;
  size_t length = 0;
  EXPECT_FALSE(Unpack(Bytes(packed.begin(), packed.begin() + packed.size() / 2), 50000, &out, &length));
  // A zlib stream ends in a four-byte checksum, so this cut loses no compressed data and still has
  // to fail.
  EXPECT_FALSE(Unpack(Bytes(packed.begin(), packed.end() - 1), 50000, &out, &length));
  EXPECT_FALSE(Unpack({}, 50000, &out, &length));
  Bytes damaged = packed;
  damaged[0] ^= 0xFF;  // header check fails
  EXPECT_FALSE(Unpack(damaged, 50000, &out, &length));
}

TEST(RunZlib, PacksWholeBuffersIncludingMultiplesOfTheStagingSize) {
  ASSERT_TRUE(AllocZlibBuffers());
  for (size_t n : {size_t{100}, size_t{16384}, size_t{2 * 16384}, size_t{100000}}) {
    SCOPED_TRACE(n);
    Bytes plain = Sample(n);
    Bytes packed(n);
    size_t length = 0;
    ASSERT_TRUE(RunZlib('E', n, plain.data(), packed.data(), length));
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, n);
    // zlib itself reads the stream back.
    Bytes back(n);
    uLongf backLen = n;
    ASSERT_EQ(uncompress(back.data(), &backLen, packed.data(), length), Z_OK);
    EXPECT_EQ(backLen, n);
    EXPECT_EQ(back, plain);
  }
  FreeZlibBuffers();
}

TEST(RunZlib, PackingFailsWhenTheStreamDoesNotFitThePlainSize) {
  std::mt19937 rng(1);
  Bytes plain(50000);
  // Random bytes do not compress, so the stream outgrows the 50000-byte output.
  for (auto& b : plain) b = static_cast<uint8_t>(rng());
  Bytes packed(plain.size());
  size_t length = 0;
  EXPECT_FALSE(RunZlib('e', plain.size(), plain.data(), packed.data(), length));
  EXPECT_LE(length, plain.size());
}

}  // namespace
}  // namespace zuk
