#include "base/zeroed_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk {
namespace {

// Sizes on both sides of the point where the pages are mapped rather than
// taken from the heap.
constexpr size_t kSizes[] = {2, 4096, ZeroedBuffer::kMapFrom == SIZE_MAX ? 200000 : ZeroedBuffer::kMapFrom - 1,
                             ZeroedBuffer::kMapFrom == SIZE_MAX ? 300000 : ZeroedBuffer::kMapFrom, 3u << 20};

TEST(ZeroedBuffer, StartsZeroAndCopiesDeepMovesWhole) {
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    ZeroedBuffer b(size);
    ASSERT_EQ(b.size(), size);
    ASSERT_NE(b.data(), nullptr);
    EXPECT_TRUE(std::all_of(b.data(), b.data() + size, [](uint8_t v) { return v == 0; }));
    b.data()[0] = 1;
    b.data()[size - 1] = 2;
    ZeroedBuffer copy = b;
    ASSERT_EQ(copy.size(), size);
    EXPECT_NE(copy.data(), b.data());
    EXPECT_EQ(copy.data()[0], 1);
    EXPECT_EQ(copy.data()[size - 1], 2);
    copy.data()[0] = 9;
    EXPECT_EQ(b.data()[0], 1);
    const uint8_t* kept = b.data();
    ZeroedBuffer moved = std::move(b);
    EXPECT_EQ(moved.data(), kept);
    EXPECT_EQ(moved.size(), size);
    EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
    EXPECT_EQ(b.data(), nullptr);
    // Assignments over a held buffer release it (the sanitizer build sees a leak otherwise).
    moved = ZeroedBuffer(size / 2 + 1);
    EXPECT_EQ(moved.size(), size / 2 + 1);
    EXPECT_EQ(moved.data()[0], 0);
    copy = moved;
    EXPECT_EQ(copy.size(), moved.size());
    // A copy of the same size lands in the pages held already, every byte.
    ZeroedBuffer same(size);
    std::fill(same.data(), same.data() + size, uint8_t{7});
    const uint8_t* own = same.data();
    ZeroedBuffer source(size);
    source.data()[size - 1] = 3;
    same = source;
    EXPECT_EQ(same.data(), own);
    EXPECT_TRUE(std::equal(same.data(), same.data() + size, source.data()));
    const ZeroedBuffer& alias = same;
    same = alias;  // assigning a buffer to itself keeps it
    EXPECT_EQ(same.data()[size - 1], 3);
  }
  ZeroedBuffer none(0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.data(), nullptr);
}

}  // namespace
}  // namespace zuk
