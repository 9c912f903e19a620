/*
 * Checks that ByteReader hands out zero or nothing once a read or seek oversteps the data.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk {

TEST(ByteReader, ReadsBothOrdersAndFailsPastTheEnd) {
  const std::vector<uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A};
  ByteReader r(data);
  EXPECT_EQ(r.be16(), 0x1234);
  EXPECT_EQ(r.le16(), 0x7856);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.be32(), 0u);  // only one byte left
  EXPECT_FALSE(r.ok());
  // A byte, 0x9A, was still unread, so zero can only come from the earlier failure.
  EXPECT_EQ(r.u8(), 0);  // stays failed
}

TEST(ByteReader, SeekAndBytesAreChecked) {
  const std::vector<uint8_t> data = {1, 2, 3, 4};
  ByteReader r(data);
  // Offset 4 equals the size: a valid end position, unlike 5.
  r.seek(4);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.bytes(0).empty());
  EXPECT_TRUE(r.ok());
  r.seek(5);
  EXPECT_FALSE(r.ok());
  ByteReader s(data);
  EXPECT_EQ(s.bytes(3).size(), 3u);
  // One byte remains, yet none is returned: no partial reads.
  EXPECT_EQ(s.bytes(2).size(), 0u);
  EXPECT_FALSE(s.ok());
}

}  // namespace zuk
