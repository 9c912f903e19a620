/*
 * Gathers a logo, a grey mask and a line of text, composes them into one fixed-size picture and
 * presents it in a window. The content comes from the archive when there is one, otherwise from
 * loose files; the two sources are never mixed. Loading starts from the defaults in SplashContent
 * and replaces only what could be read, so composing needs no error path. TSplash keeps the
 * composed picture, which lets it repaint without loading anything again.
 */
#include "app/splash.h"

#include <algorithm>
#include <cstring>

#include "archive/bmp_reader.h"
#include "archive/pack_archive.h"
#include "archive/picture.h"
#include "platform/files.h"
#include "raster/composite.h"

namespace zuk {

namespace {

constexpr TColor kTextColour = RGBColor(0, 0, 0);
constexpr TColor kOutlineColour = RGBColor(192, 192, 192);
constexpr int kTextPixelHeight = 12;
// "ＭＳ ゴシック"
constexpr char kSplashFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Filled row by row through ScanLine, so nothing is assumed about how rows follow each other in
// memory.
TBitmap OpaqueMask(int w, int h) {
  TBitmap mask(w, h, TPixelFormat::pf8bit);
  for (int y = 0; y < h; ++y) std::memset(mask.ScanLine(y), 255, static_cast<size_t>(w));
  return mask;
}

// A picture read through the BMP reader, made 32-bit.
bool ReadBmpFile(const std::string& path, TBitmap& out) {
  // A file that cannot be read and one that cannot be parsed both end at the return below, before
  // `out` is touched, so the caller's bitmap survives a failure.
  const auto bytes = files::ReadWholeFile(path);
  const auto picture = bytes ? ReadBmpPicture(*bytes) : std::nullopt;
  if (!picture) return false;
  out = TBitmap(picture->width, picture->height, TPixelFormat::pf32bit);
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const PaletteEntry c = picture->colourAt(x, y);
      out.SetPixel(x, y, MakePixel(c.blue, c.green, c.red, 0));
    }
  return true;
}

// The picture block and the header text are read independently: failing to get one does not stop
// the other.
void LoadFromArchive(const std::string& archive, SplashContent& out) {
  if (auto splash = ReadSplashBlock(archive)) {
    const int w = splash->width, h = splash->height;
    // Three bytes per pixel, multiplied as size_t rather than int. A 100 by 50 logo needs 15000
    // bytes; a block with less is ignored and the logo stays empty.
    const size_t pixels = size_t{splash->width} * splash->height * 3;
    if (w > 0 && h > 0 && splash->data.size() >= pixels) {
      out.logo = TBitmap(w, h, TPixelFormat::pf32bit);
      const uint8_t* p = splash->data.data();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) out.logo.SetPixel(x, y, MakePixel(p[0], p[1], p[2], 0));
      // The opaque mask goes in first, so a missing, truncated or zero-sized mask after the pixels
      // still leaves a usable one.
      out.mask = OpaqueMask(w, h);
      // A grey mask may follow the pixels, at its own size.
      const std::span<const uint8_t> rest(splash->data.data() + pixels, splash->data.size() - pixels);
      if (rest.size() >= 4) {
        // Width and height are 16-bit values, high byte first: bytes 01 2C give 300.
        const int mw = (rest[0] << 8) | rest[1], mh = (rest[2] << 8) | rest[3];
        // Subtracting 4 cannot wrap around, because the enclosing test has already ensured that
        // rest holds at least 4 bytes.
        if (mw > 0 && mh > 0 && rest.size() - 4 >= size_t{static_cast<size_t>(mw)} * mh) {
          out.mask = TBitmap(mw, mh, TPixelFormat::pf8bit);
          // Mask rows are packed without padding, so row y starts at 4 + y * mw whatever row
          // length the bitmap uses.
          for (int y = 0; y < mh; ++y) std::memcpy(out.mask.ScanLine(y), rest.data() + 4 + size_t(y) * mw, size_t(mw));
        }
      }
    }
  }
  if (auto header = ReadPackHeader(archive, ActiveFormatKeys())) out.text = header->startupText;
}

void LoadFromLooseFiles(const std::string& folder, SplashContent& out) {
  const auto top = files::FindInFolder(folder, "top");
  if (!top) return;
  // The mask file is looked for only once the logo has loaded; the text further down does not
  // depend on either.
  if (const auto logo = files::FindInFolder(*top, "ZUKLogo.bmp"); logo && ReadBmpFile(*logo, out.logo)) {
    out.mask = OpaqueMask(out.logo.Width(), out.logo.Height());
    TBitmap maskPicture;
    if (const auto m = files::FindInFolder(*top, "ZUKLogo_m.bmp"); m && ReadBmpFile(*m, maskPicture)) {
      // Widened and heightened to at least the logo's size; grey values.
      const int w = std::max(maskPicture.Width(), out.logo.Width());
      const int h = std::max(maskPicture.Height(), out.logo.Height());
      out.mask = TBitmap(w, h, TPixelFormat::pf8bit);
      for (int y = 0; y < maskPicture.Height(); ++y)
        for (int x = 0; x < maskPicture.Width(); ++x) {
          const auto v = static_cast<uint32_t>(maskPicture.GetPixel(x, y));
          // The weights 77, 151 and 28 add up to 256, so the shift by 8 keeps the result within a
          // byte: 255 in all three channels gives exactly 255.
          out.mask.ScanLine(y)[x] =
              static_cast<uint8_t>((((v >> 16) & 255) * 77 + ((v >> 8) & 255) * 151 + (v & 255) * 28) >> 8);
        }
    }
  }
  if (const auto msg = files::FindInFolder(*top, "Splash.msg"))
    if (auto text = ReadShortTextFile(*msg)) out.text = *text;
}

// Paints `colour` at every inked (0) bit of rows `firstRow` to `endRow` of
// `bits` moved by (dx, dy); bytes with no ink (white paper, most of the
// picture) are passed over whole.
void Ink(TBitmap& dest, const std::vector<uint8_t>& bits, int stride, int firstRow, int endRow, int dx, int dy,
         TColor colour) {
  const int w = dest.Width(), h = dest.Height();
  // Source rows are clamped to the picture here; the moved row is checked separately, as row 0
  // moved up by one lands at -1 and is skipped.
  for (int sy = std::max(firstRow, 0); sy < std::min(endRow, h); ++sy) {
    const int y = sy + dy;
    if (y < 0 || y >= h) continue;
    const uint8_t* row = bits.data() + size_t(sy) * stride;
    // The last byte may be only partly used. At a width of 475 it is byte 59, and the inner loop
    // stops at pixel 474, leaving its five padding bits unread.
    for (int byte = 0; byte * 8 < w; ++byte) {
      if (row[byte] == 0xFF) continue;
      for (int sx = byte * 8; sx < std::min(w, byte * 8 + 8); ++sx) {
        const int x = sx + dx;
        // The leftmost pixel is the top bit of its byte: sx 10 is in byte 1, shifted right by 5.
        if (x >= 0 && x < w && !((row[byte] >> (7 - (sx & 7))) & 1)) dest.SetPixel(x, y, ColorToPixel(colour));
      }
    }
  }
}

}  // namespace

SplashContent LoadSplashContent(const std::string& folder) {
  SplashContent out;
  const auto archive = files::FindInFolder(folder, "ZUKDatas.pck");
  // A folder with the archive's name does not count, and the loose files are used. Once a regular
  // file is found, though, unreadable content in it does not lead back to them.
  if (archive && files::IsRegularFile(*archive)) LoadFromArchive(*archive, out);
  else LoadFromLooseFiles(folder, out);
  return out;
}

// Logos up to 240 high share one text line, whatever logoBottom is: (314 - 240) / 2 + 240 = 277,
// so a 12-pixel text starts at 257. A 300-pixel logo ends at 307, which puts the same text at 287.
int SplashTextTop(int logoHeight, int logoBottom, int textHeight) {
  const int bottomLine = logoHeight <= 240 ? ((kSplashHeight - 240) >> 1) + 240 : logoBottom;
  return bottomLine - textHeight - 8;
}

TBitmap ComposeSplash(const SplashContent& content, platform::Font* font) {
  TBitmap out(kSplashWidth, kSplashHeight, TPixelFormat::pf32bit);
  out.FillRect(out.BoundsRect(), kSplashBackground);
  const int lw = content.logo.Width(), lh = content.logo.Height();
  const int left = (kSplashWidth - lw) >> 1, top = (kSplashHeight - lh) >> 1;
  if (!content.logo.Empty())
    BlendByGreyMask(out, Bounds(left, top, lw, lh), content.logo, content.logo.BoundsRect(), content.mask,
                    Bounds(0, 0, lw, lh));
  if (font && !content.text.empty()) {
    // The text is centred; its outline is the text moved by one pixel up,
    // down, left and right in silver, the text itself black on top.
    const int textHeight = font->metrics().height;
    const int textTop = SplashTextTop(lh, top + lh, textHeight);
    const int textLeft = (kSplashWidth - font->TextWidth(content.text)) / 2;
    // Bytes per row at one bit per pixel, rounded up: (475 + 7) / 8 = 60.
    const int stride = (kSplashWidth + 7) / 8;
    // The font inks 0 bits on white paper.
    std::vector<uint8_t> bits(size_t(stride) * kSplashHeight, 0xFF);
    platform::MonoBitmapView view{bits.data(), stride, kSplashWidth, kSplashHeight};
    font->DrawText(view, platform::Rect{0, 0, kSplashWidth, kSplashHeight}, textLeft, textTop, content.text);
    // Only the rows with ink are gone over, five times (a line of text in
    // a picture of white paper).
    const std::vector<uint8_t> paper(static_cast<size_t>(stride), 0xFF);
    // The range starts out reversed, so if the font drew nothing Ink's row loop does not run at
    // all.
    int firstRow = kSplashHeight, endRow = 0;
    for (int y = 0; y < kSplashHeight; ++y) {
      if (std::memcmp(bits.data() + size_t(y) * stride, paper.data(), paper.size()) == 0) continue;
      firstRow = std::min(firstRow, y);
      endRow = y + 1;
    }
    // Ink overwrites what is there, so the plain pass must come last; otherwise the silver copies
    // would cover the inner pixels of the strokes.
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
      Ink(out, bits, stride, firstRow, endRow, dx, dy, kOutlineColour);
    Ink(out, bits, stride, firstRow, endRow, 0, 0, kTextColour);
  }
  return out;
}

void TSplash::Show(const std::string& folder) {
  const SplashContent content = LoadSplashContent(folder);
  std::shared_ptr<platform::Font> font;
  // Without a font service the pointer stays null, and ComposeSplash then leaves out the text but
  // still draws the logo.
  if (fonts_) font = fonts_->Open(platform::FontRequest{kSplashFace, kTextPixelHeight, 0});
  // Must come before Paint, which does nothing while composed_ is empty.
  composed_ = ComposeSplash(content, font.get());
  window_.SetBordered(false);
  window_.SetClientSize(platform::Size{kSplashWidth, kSplashHeight});
  window_.Show();
  Paint();
}

void TSplash::Paint() {
  if (composed_.Empty()) return;
  const platform::PixelView view{composed_.ScanLine(0), composed_.Width(), composed_.Height(), composed_.Stride()};
  window_.Present(view, platform::Rect{0, 0, composed_.Width(), composed_.Height()});
  // It stays up while the game loads, before the engine first takes its
  // events: drawn now.
  window_.Update();
}

}  // namespace zuk
