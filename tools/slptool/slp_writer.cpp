/*
 * Lays out a stream-line file in one zero-filled buffer: header, colour table, then pixel indices.
 * The buffer is sized from the real colours and data dimensions, while the header's size and count
 * fields can be overridden, so an override changes what the file claims and not its length.
 * StripedSpec builds a ready spec for WriteSlp.
 */
#include "slptool/slp_writer.h"

#include <algorithm>

#include "base/byte_order.h"

namespace zuk::slptool {

std::vector<uint8_t> WriteSlp(const SlpSpec& s) {
  const size_t dataBytes = size_t{s.dataWidth} * s.dataHeight;
  // Four colours and 16 x 8 data give 128 + 16 + 128 = 272 bytes. The zero fill also covers header
  // bytes that are not set below and data shorter than its area.
  std::vector<uint8_t> out(128 + 4 * s.colours.size() + dataBytes, 0);
  uint8_t* h = out.data();
  std::copy(s.magic.begin(), s.magic.end(), h);
  h[3] = s.version;
  h[4] = s.direction;
  h[6] = s.bitsPerPixel;
  h[7] = s.packed;
  StoreBE16(h + 8, s.stripWidth ? s.stripWidth : s.dataWidth);
  StoreBE16(h + 10, s.stripHeight ? s.stripHeight : s.dataHeight);
  StoreBE16(h + 12, s.viewWidth);
  StoreBE16(h + 14, s.viewHeight);
  StoreBE16(h + 16, s.step);
  StoreBE16(h + 18, s.interval);
  StoreBE32(h + 20, s.packedSize);
  StoreBE32(h + 24, s.dataSize.value_or(static_cast<uint32_t>(dataBytes)));
  h[28] = s.transparent ? 0x80 : 0;
  h[29] = s.transparentRed;
  h[30] = s.transparentGreen;
  h[31] = s.transparentBlue;
  StoreBE16(h + 32, s.dataWidth);
  StoreBE16(h + 34, s.dataHeight);
  StoreBE32(h + 36, static_cast<uint32_t>(s.destX));
  StoreBE32(h + 40, static_cast<uint32_t>(s.destY));
  StoreBE16(h + 44, s.minWidth);
  StoreBE16(h + 46, s.minHeight);
  // The count field has 16 bits, so a longer table is stated as 65535 although all its entries are
  // written.
  StoreBE16(h + 48, s.colourCount.value_or(static_cast<uint16_t>(std::min<size_t>(s.colours.size(), 0xFFFF))));
  StoreBE16(h + 50, s.extra);
  uint8_t* p = h + 128;
  for (const uint32_t c : s.colours) {
    StoreBE32(p, c);
    p += 4;
  }
  std::copy_n(s.data.begin(), std::min(s.data.size(), dataBytes), p);
  return out;
}

SlpSpec StripedSpec(uint16_t width, uint16_t height, int colours, uint16_t step) {
  SlpSpec s;
  s.dataWidth = s.viewWidth = width;
  s.dataHeight = s.viewHeight = height;
  s.step = step;
  colours = std::clamp(colours, 1, 256);
  for (int i = 0; i < colours; ++i) {
    // Five colours give greys 0, 63, 127, 191 and 255. With one colour the divisor is held at 1
    // and the grey is 0.
    const uint32_t v = static_cast<uint32_t>(i * 255 / std::max(1, colours - 1));
    s.colours.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
  }
  s.data.resize(size_t{width} * height);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) s.data[y * width + x] = static_cast<uint8_t>(x % static_cast<size_t>(colours));
  return s;
}

}  // namespace zuk::slptool
