/*
 * Checks the KnuthRandom generator against a second, plain implementation that repeats the table
 * arithmetic in 64 bits. Both get the same seed and are drawn from in step, so a wrong table
 * entry, refill or position shows at the first draw that differs. Other tests read the table and
 * position directly and count refills: seeding runs three, and the first draw afterwards starts
 * the fourth. The rest cover the value range, XOR masking and seed 0.
 */
#include "archive/knuth_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zuk {
namespace {

// The generator written out the plain way: 64-bit arithmetic, every result
// wrapped to 32 bits as the stored data were computed.
class ReferenceGenerator {
 public:
  explicit ReferenceGenerator(int32_t seed) {
    x_[55] = seed;
    int32_t j = seed;
    int32_t k = 1;
    for (int i = 1; i <= 54; ++i) {
      // 21 and 55 share no factor, so n visits 1 to 54 once each (21, 42, 8, ...) and never 55,
      // which holds the seed.
      const int n = (21 * i) % 55;
      x_[n] = k;
      const int32_t t = Sub(j, k);
      j = x_[n];
      k = t;
    }
    for (int r = 0; r < 3; ++r) Refill();
    pos_ = 55;
  }
  int32_t Next() {
    if (++pos_ > 55) {
      Refill();
      pos_ = 1;
    }
    return x_[pos_];
  }

 private:
  static int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); }
  static int32_t Sub(int32_t a, int32_t b) {
    int32_t t = Wrap(int64_t{a} - b);
    // The sign test sees the wrapped value, not the true difference: INT32_MIN - 1 wraps to
    // INT32_MAX and is left as it is.
    if (t < 0) t = Wrap(int64_t{t} + 1000000000);
    return t;
  }
  void Refill() {
    for (int i = 1; i <= 24; ++i) x_[i] = Sub(x_[i], x_[i + 31]);
    // Entries 1 to 31 already hold this pass's values when they are subtracted here, so the two
    // loops must run in this order and upward.
    for (int i = 25; i <= 55; ++i) x_[i] = Sub(x_[i], x_[i - 24]);
  }
  int32_t x_[56] = {};
  int pos_ = 0;
};

TEST(KnuthRandom, MatchesPlainComputationForEverySeedKind) {
  const int32_t seeds[] = {1, 12345, 161803398, 999999999, 1000000000, INT32_MAX, -1, -123456789, INT32_MIN};
  for (int32_t seed : seeds) {
    SCOPED_TRACE(seed);
    KnuthRandom g;
    SeedSubtractiveRandom(g, seed);
    ReferenceGenerator ref(seed);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(NextKnuthRandom(g), ref.Next()) << "draw " << i + 1;
  }
}

TEST(KnuthRandom, SameSeedSameStream) {
  KnuthRandom a;
  KnuthRandom b;
  EXPECT_EQ(SeedSubtractiveRandom(a, 987654), SeedSubtractiveRandom(b, 987654));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(NextKnuthRandom(a), NextKnuthRandom(b));
}

TEST(KnuthRandom, SeedReturnsEntry55OfThirdRefill) {
  KnuthRandom g;
  const int32_t last = SeedSubtractiveRandom(g, 4242);
  EXPECT_EQ(last, g.table[55]);
  EXPECT_EQ(g.position, 55);
}

TEST(KnuthRandom, Draws55And56ComeFromDifferentRefills) {
  KnuthRandom g;
  SeedSubtractiveRandom(g, 31337);
  KnuthRandom copy = g;
  EXPECT_EQ(RefillKnuthRandom(copy), copy.table[55]);  // the fourth refill
  const int32_t fourth55 = copy.table[55];
  const int32_t fourth1 = copy.table[1];
  RefillKnuthRandom(copy);  // the fifth
  std::vector<int32_t> draws;
  for (int i = 0; i < 56; ++i) draws.push_back(NextKnuthRandom(g));
  EXPECT_EQ(draws[0], fourth1);
  EXPECT_EQ(draws[54], fourth55);
  EXPECT_EQ(draws[55], copy.table[1]);
  EXPECT_NE(draws[55], fourth1);
}

TEST(KnuthRandom, SeedsInRangeGiveValuesInRange) {
  for (int32_t seed : {1, 2, 77777, 500000000, 999999999}) {
    KnuthRandom g;
    SeedSubtractiveRandom(g, seed);
    for (int i = 0; i < 5000; ++i) {
      const int32_t v = NextKnuthRandom(g);
      ASSERT_GE(v, 0) << seed;
      ASSERT_LT(v, 1000000000) << seed;
    }
  }
}

TEST(KnuthRandom, MaskingTwiceRestoresDataForNegativeSeed) {
  std::vector<int32_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int32_t>(i * 2654435761u);
  const std::vector<int32_t> original = data;
  for (int pass = 0; pass < 2; ++pass) {
    KnuthRandom g;
    // Each pass seeds a new generator, because the second XOR must meet the same stream from its
    // first value.
    SeedSubtractiveRandom(g, -987654321);
    for (auto& v : data) v ^= NextKnuthRandom(g);
    if (pass == 0) {
      EXPECT_NE(data, original);
    }
  }
  EXPECT_EQ(data, original);
}

TEST(KnuthRandom, ZeroSeedIsReplacedByAClockSeed) {
  KnuthRandom g;
  SeedSubtractiveRandom(g, 0);
  ReferenceGenerator literalZero(0);
  bool differs = false;
  for (int i = 0; i < 60; ++i) differs |= NextKnuthRandom(g) != literalZero.Next();
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace zuk
