/*
 * Finds a named picture in the game data, decodes it and puts it into the bitmap that a target
 * number selects. The two Load methods run Find, Decode and Place in that order; Decode leaves its
 * result in picture_ and mask_, which Place and CopyImageToTarget then read and may widen. Masks
 * come in two forms with opposite senses: in 8-bit planes 0 is transparent, in one-bit masks a set
 * bit is. The end of the last ".lag" picture is remembered between calls, so that a chain of
 * pictures in one file can be read call by call.
 */
#include "archive/image_loader.h"

#include <algorithm>
#include <cstring>

#include "archive/bmp_reader.h"
#include "archive/lag_decode.h"
#include "archive/picture.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"

namespace zuk {

namespace {

// As x or y of the base-stage target this stands for 0; no other target tests for it.
constexpr int32_t kDefaultPosition = -10000;
constexpr TColor kBlack = RGBColor(0, 0, 0);
constexpr TColor kWhite = RGBColor(255, 255, 255);

// A decoded picture as a 32-bit bitmap (fourth byte 0 unless the picture
// had one); false when the size is refused.
bool PictureToBitmap(const Picture& p, TBitmap& out) {
  // A refused size shows only in the resulting dimensions, so they are compared before any row is
  // written.
  out = TBitmap(p.width, p.height, TPixelFormat::pf32bit);
  if (out.Width() != p.width || out.Height() != p.height) return false;
  for (int32_t y = 0; y < p.height; ++y) {
    uint8_t* dst = out.ScanLine(y);
    if (p.bitsPerPixel == 32) {
      // 32-bit rows already have the bitmap's byte order, so they are copied whole and keep their
      // fourth byte.
      std::memcpy(dst, p.row(y), static_cast<size_t>(p.width) * 4);
      continue;
    }
    for (int32_t x = 0; x < p.width; ++x) {
      const PaletteEntry c = p.colourAt(x, y);
      dst[4 * x] = c.blue;
      dst[4 * x + 1] = c.green;
      dst[4 * x + 2] = c.red;
      dst[4 * x + 3] = 0;
    }
  }
  return true;
}

// The 8-bit mask plane (0 transparent, 255 opaque) as a grey bitmap.
bool MaskPlaneToBitmap(const Picture& p, TBitmap& out) {
  out = TBitmap(p.width, p.height, TPixelFormat::pf8bit);
  if (out.Width() != p.width) return false;
  for (int32_t y = 0; y < p.height; ++y)
    std::memcpy(out.ScanLine(y), p.mask.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width));
  return true;
}

// A one-bit mask (set bit: transparent) as a 1-bit bitmap, set bits white.
bool OneBitToBitmap(const OneBitMask& m, TBitmap& out) {
  out = TBitmap(m.width, m.height, TPixelFormat::pf1bit);
  if (out.Width() != m.width) return false;
  for (int32_t y = 0; y < m.height; ++y)
    std::memcpy(out.ScanLine(y), m.bits.data() + static_cast<size_t>(y) * m.stride, m.stride);
  return true;
}

bool IsOneBit(const TBitmap& b) { return b.PixelFormat() == TPixelFormat::pf1bit; }

bool MaskBitTransparent(const TBitmap& mask, int x, int y) {
  const uint8_t* row = mask.ScanLine(y);
  // Bit 7 is the leftmost pixel: x = 10 reads byte 1, bit 5. A row that does not exist counts as
  // opaque.
  return row && ((row[x >> 3] >> (7 - (x & 7))) & 1);
}

// Widens a picture to (width rounded down to a multiple of 8) + 8 columns,
// the new columns white, so the masked copy can take whole mask bytes.
void PadBitmapWidth(TBitmap& bitmap) {
  const int old = bitmap.Width();
  // Width 13 becomes 16, but 16 would become 24, so the caller pads only widths that are not
  // multiples of 8.
  const int wide = (old & ~7) + 8;
  bitmap.SetSize(wide, bitmap.Height());
  // White in a one-bit mask means transparent, so the added columns are not drawn when picture and
  // mask are padded together.
  if (IsOneBit(bitmap)) {
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = old; x < wide; ++x) bitmap.ScanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  } else {
    bitmap.FillRect(Rect(old, 0, wide, bitmap.Height()), kWhite);
  }
}

// A one-bit copy of a mask: 8-bit planes below half opacity become
// transparent.
std::unique_ptr<TBitmap> OneBitCopy(const TBitmap& mask) {
  auto out = std::make_unique<TBitmap>(mask.Width(), mask.Height(), TPixelFormat::pf1bit);
  if (IsOneBit(mask)) {
    out->CopyRect(out->BoundsRect(), mask, mask.BoundsRect());
    return out;
  }
  // The sense flips here: a grey value of 127 sets the bit (transparent), 128 leaves it clear
  // (opaque).
  for (int y = 0; y < mask.Height(); ++y) {
    const uint8_t* src = mask.ScanLine(y);
    uint8_t* dst = out->ScanLine(y);
    for (int x = 0; x < mask.Width(); ++x)
      if (src[x] < 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return out;
}

}  // namespace

// Each object kind owns a run of numbers from its base constant, and numbers between the end of
// one run and the next base are refused. The tests depend on the constants ascending in the order
// used here.
bool IsObjectTarget(int32_t target) {
  if (target < kTargetLayoutBackground) return false;
  if (target < kTargetLayoutPart) return true;
  if (target < kTargetLayoutButton) return target - kTargetLayoutPart < kLayoutPartCount;
  if (target < kTargetMessagePart) return target - kTargetLayoutButton < kLayoutButtonCount;
  if (target < kTargetMenuChip) return target - kTargetMessagePart < kMessagePartCount;
  return true;  // menu chip, Faceplate, Infoplate, backlog
}

std::optional<ImageLoader::Found> ImageLoader::Find(PackFileRef& ref, std::string_view name) {
  // The lookup takes ref as input and may rewrite it, so the ".bmp" attempt has to start again
  // from the caller's value. A ".lag" file wins when both exist.
  const PackFileRef original = ref;
  Found found{true, ReplaceExtension(name, ".lag")};
  if (files_.DataFileExists(ref.kind(), &ref, nullptr, &ref, found.name)) return found;
  ref = original;
  found = Found{false, ReplaceExtension(name, ".bmp")};
  if (files_.DataFileExists(ref.kind(), &ref, nullptr, &ref, found.name)) return found;
  return std::nullopt;
}

// Fills picture_ and, when there is a mask, mask_. On entry maskFlag 1 asks for a mask made from
// colourKey; on success it tells whether mask_ belongs to this picture. cells changes only when
// stripCountFromRecord is set and the file has a cell record.
bool ImageLoader::Decode(const Found& found, PackFileRef& ref, uint8_t* nextPicture, TColor colourKey,
                         uint8_t& maskFlag, bool stripCountFromRecord, int32_t& cells) {
  const auto bytes = files_.ReadWholeDataFile(ref.kind(), &ref, found.name);
  if (!bytes) return false;
  const bool keyMask = maskFlag == 1;
  if (found.lag) {
    uint64_t offset = 0;
    // The kind is part of the name because equal file names can occur under different kinds.
    const std::string file = std::to_string(ref.kind()) + ":" + found.name;
    if (nextPicture && *nextPicture) {
      // A chained picture starts where the previous one of this file ended;
      // that one must have said how long it was.
      if (!lastLengthGiven_ || lastFile_ != file || lastEnd_ >= bytes->size()) return false;
      offset = lastEnd_;
    }
    // The decoder is shared, so its picture and mask are copied into this object's bitmaps before
    // returning.
    TLADGDecode& decoder = GlobalLagDecoder();
    const std::span<const uint8_t> rest = std::span(*bytes).subspan(static_cast<size_t>(offset));
    if (!decoder.DecodeLag(rest, offset, true, key_, true)) return false;
    lastFile_ = file;
    // The next call uses this as an index into the whole file, so it has to count from the file's
    // first byte and not from the start of rest.
    lastEnd_ = decoder.endPosition();
    lastLengthGiven_ = decoder.lengthGiven();
    if (nextPicture) *nextPicture = decoder.anotherFollows() ? 1 : 0;
    if (decoder.cellRecord()) {
      std::copy(decoder.cellRecord()->raw.begin(), decoder.cellRecord()->raw.end(), cellRecord_.begin());
      if (stripCountFromRecord) cells = static_cast<int32_t>(decoder.cellRecord()->cellCount());
    }
    const Picture& p = decoder.picture();
    if (!PictureToBitmap(p, picture_)) return false;
    // A mask stored in the ".lag" file takes precedence over the colour key, which serves only
    // pictures without one.
    if (p.hasMask() || !keyMask) {
      maskFlag = p.hasMask() ? 1 : 0;
      if (p.hasMask() && !MaskPlaneToBitmap(p, mask_)) return false;
    } else {
      mask_ = picture_.MaskFromColor(colourKey);
      maskFlag = 1;
    }
    return true;
  }
  auto bmp = ReadBmpPicture(*bytes);
  if (!bmp || !PictureToBitmap(*bmp, picture_)) return false;
  // For ".bmp" files the colour key comes first, and a separate mask file is then not looked for.
  if (keyMask) {
    mask_ = picture_.MaskFromColor(colourKey);
    maskFlag = 1;
    return true;
  }
  // A missing or unreadable mask file is no error: the flag stays 0 and the picture is placed
  // without a mask.
  maskFlag = 0;
  const std::string maskName = MaskFileName(found.name);
  PackFileRef maskRef = PackFileRef::OfKind(ref.kind());
  if (files_.DataFileExists(ref.kind(), nullptr, nullptr, &maskRef, maskName)) {
    const auto maskBytes = files_.ReadWholeDataFile(ref.kind(), &maskRef, maskName);
    const auto maskPicture = maskBytes ? ReadBmpPicture(*maskBytes) : std::nullopt;
    if (maskPicture && OneBitToBitmap(MaskFromMaskPicture(*maskPicture), mask_)) {
      // A mask smaller than its picture leaves the rest transparent.
      if (mask_.Width() < picture_.Width() || mask_.Height() < picture_.Height()) {
        const int w = mask_.Width(), h = mask_.Height();
        // Takes the larger side in each direction, so an oversized mask is not cut. For a 10 x 10
        // mask and a 16 x 12 picture, columns 10 to 15 and rows 10 and 11 are then set.
        mask_.SetSize(std::max(w, picture_.Width()), std::max(h, picture_.Height()));
        for (int y = 0; y < mask_.Height(); ++y)
          for (int x = 0; x < mask_.Width(); ++x)
            if (x >= w || y >= h) mask_.ScanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
      maskFlag = 1;
    }
  }
  return true;
}

// Copies the first height rows of picture_ in one of three ways: whole beside its 8-bit mask,
// through a one-bit mask, or whole with black around it.
bool ImageLoader::CopyImageToTarget(int left, int top, bool hasMask, TBitmap* maskDest, TBitmap& dest, int height) {
  const int width = picture_.Width();
  TRect source = Bounds(0, 0, width, height);
  const TRect destRect = Bounds(left, top, width, height);
  // The 8-bit plane does not select pixels here: the picture is copied whole and the plane goes to
  // maskDest, or is not used when there is none.
  if (hasMask && mask_.PixelFormat() == TPixelFormat::pf8bit) {
    dest.CopyRect(destRect, picture_, source);
    if (maskDest) maskDest->CopyRect(destRect, mask_, source);
    return true;
  }
  if (hasMask) {
    if (width % 8 != 0) {
      PadBitmapWidth(picture_);
      PadBitmapWidth(mask_);
      // The source must cover the padding, while width keeps the old value so that the alpha loop
      // below visits real pixels only. The padding alters picture_ and mask_ themselves, which is
      // why the callers take the size before Place.
      source.Right = picture_.Width();
    }
    if (!CopyThroughMask(dest, left, top, picture_, &mask_, source)) return false;
    if (maskDest) {
      // The pixels the picture covers become opaque in the target's alpha;
      // the rest of the target's alpha stays as it was.
      const bool oneBitDest = IsOneBit(*maskDest);
      for (int y = 0; y < std::min(height, mask_.Height()); ++y) {
        const int dy = top + y;
        if (dy < 0 || dy >= maskDest->Height()) continue;
        for (int x = 0; x < width && x < mask_.Width(); ++x) {
          const int dx = left + x;
          if (dx < 0 || dx >= maskDest->Width() || MaskBitTransparent(mask_, x, y)) continue;
          if (oneBitDest) maskDest->SetPixel(dx, dy, MakePixel(255, 255, 255, 0));
          else if (maskDest->PixelFormat() == TPixelFormat::pf8bit) maskDest->ScanLine(dy)[dx] = 255;
          else maskDest->SetPixel(dx, dy, MakePixel(255, 255, 255, 255));
        }
      }
    }
    return true;
  }
  // Without a mask the picture replaces the whole target: black around it.
  const int w = dest.Width(), h = dest.Height();
  // The four rectangles above, below, left and right of the picture do not overlap, and the
  // picture's own area is left to the copy.
  dest.FillRect(Rect(0, 0, w, destRect.Top), kBlack);
  dest.FillRect(Rect(0, destRect.Bottom, w, h), kBlack);
  dest.FillRect(Rect(0, destRect.Top, destRect.Left, destRect.Bottom), kBlack);
  dest.FillRect(Rect(destRect.Right, destRect.Top, w, destRect.Bottom), kBlack);
  dest.CopyRect(destRect, picture_, source);
  return true;
}

bool ImageLoader::Place(int32_t target, int32_t x, int32_t y, int32_t cells, bool hasMask, bool lag) {
  const int w = picture_.Width(), h = picture_.Height();
  switch (target) {
    case kTargetLayersAndBackground:
      host_.ResetWorkBuffers(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
      [[fallthrough]];
    case kTargetBackground: {
      TBitmap* layer = host_.PictureLayer();
      if (!layer || !layer->SetSize(w, h)) return false;
      return CopyImageToTarget(0, 0, hasMask, nullptr, *layer, h);
    }
    // Targets 2, 3 and 5 use layer 0 and hand their size over in the first pair; 4 and 6 use layer
    // 1 and the second pair.
    case 2: case 3: case 5: case 4: case 6: {
      const bool a = target != 4 && target != 6;
      if (a) host_.ResetWorkBuffers(target, w, h, std::nullopt, std::nullopt);
      else host_.ResetWorkBuffers(target, std::nullopt, std::nullopt, w, h);
      // Requested only after the reset, which receives the new picture's size.
      const TargetBitmaps layer = host_.CharacterLayer(a ? 0 : 1);
      if (!layer.picture) return false;
      return CopyImageToTarget(0, 0, hasMask, layer.mask, *layer.picture, h);
    }
    case kTargetFrameFront:
    case kTargetFrameBack: {
      const FramePartBitmaps part = host_.MessageFramePart(target == kTargetFrameFront);
      if (part.picture) {
        *part.picture = picture_;
        if (part.alpha) *part.alpha = false;
        if (part.mask) {
          // Only a ".lag" picture with an 8-bit mask and alphaMasks_ set goes on to the alpha
          // branch; other masks are reduced to one bit.
          if (hasMask && (!lag || IsOneBit(mask_) || !alphaMasks_)) {
            *part.mask = *OneBitCopy(mask_);
          } else if (hasMask) {
            CopyGreyToAlpha(*part.picture, part.picture->BoundsRect(), mask_, mask_.BoundsRect());
            if (part.alpha) *part.alpha = true;
          } else {
            *part.mask = TBitmap(w, h, TPixelFormat::pf1bit);  // black: opaque
          }
        }
      }
      return false;  // the callers of the frame targets take no result
    }
    case kTargetBaseStage: {
      TBitmap* stage = host_.BaseStage();
      if (!stage) return false;
      return CopyImageToTarget(x == kDefaultPosition ? 0 : x, y == kDefaultPosition ? 0 : y, hasMask, nullptr,
                               *stage, h);
    }
    case kTargetOpeGraph:
    case kTargetOpeGraphMask: {
      TBitmap* ope = host_.OpeGraph();
      if (!ope) return false;
      // Without a mask, the mask target receives the picture itself.
      const TBitmap& source = (target == kTargetOpeGraphMask && hasMask) ? mask_ : picture_;
      *ope = TBitmap(w, h, TPixelFormat::pf32bit);
      ope->CopyRect(ope->BoundsRect(), source, Bounds(0, 0, w, h));
      return true;
    }
    case kTargetNone:
      // The picture is decoded and its size reported, but the result is still false.
      return false;
    case kTargetStripA:
    case kTargetStripB: {
      const int strip = target - kTargetStripA;
      // A count of 0 means one cell and would otherwise divide by zero. A picture 100 rows high
      // with 3 cells gives cells of 33 rows and a strip of 132; the picture's last row is dropped.
      const int n = std::max(cells, 1);
      const int c = h / n;
      cellHeight_[strip] = c;
      const TargetBitmaps bitmaps = host_.CellStrip(strip);
      if (!bitmaps.picture) return false;
      // Computed in 64 bits and checked against the limit before it is narrowed to int.
      const int64_t stripHeight = int64_t{c} * (n + 1);
      if (stripHeight > TBitmap::kMaxSide) return false;
      *bitmaps.picture = TBitmap(w, static_cast<int>(stripHeight), TPixelFormat::pf32bit);
      if (bitmaps.mask) *bitmaps.mask = TBitmap(w, static_cast<int>(stripHeight), TPixelFormat::pf8bit);
      // The first cell stays empty; the cells follow it.
      return CopyImageToTarget(0, c, hasMask, bitmaps.mask, *bitmaps.picture, c * n);
    }
    default:
      break;
  }
  if (!IsObjectTarget(target)) return true;  // nothing is placed there
  // The host takes ownership of copies, so the next load can overwrite picture_ and mask_. Layout
  // backgrounds get a null mask even when the picture has one.
  auto picture = std::make_unique<TBitmap>(picture_);
  std::unique_ptr<TBitmap> mask;
  const bool backgroundOnly = target < kTargetLayoutPart;
  if (hasMask && !backgroundOnly) mask = OneBitCopy(mask_);
  return host_.AcceptObjectPicture(target, std::move(picture), std::move(mask));
}

// Mind the parameter order: height before width and y before x. Size outputs stay untouched when
// no file is found and become 0 when decoding fails. For frame targets and kTargetNone the result
// is false even after a good decode, so there the size tells the two apart.
bool ImageLoader::LoadImageToBuffer(PackFileRef& ref, std::string_view name, uint8_t* nextPicture, TColor colourKey,
                                    uint8_t& maskFlag, int32_t& height, int32_t& width, int32_t y, int32_t x,
                                    int32_t target) {
  // Keeps the record of an earlier load from passing for this one's.
  cellRecord_[0] = 0;
  const auto found = Find(ref, name);
  if (!found) return false;
  const bool strip = target == kTargetStripA || target == kTargetStripB;
  // For strips x carries the cell count, not a position; x and y both 0 ask for the count in the
  // file.
  int32_t cells = strip ? x : 1;
  if (!Decode(*found, ref, nextPicture, colourKey, maskFlag, strip && x == 0 && y == 0, cells)) {
    width = height = 0;
    return false;
  }
  width = picture_.Width();
  height = picture_.Height();
  return Place(target, x, y, cells, maskFlag != 0, found->lag);
}

bool ImageLoader::LoadCellStripImage(PackFileRef& ref, std::string_view name, uint8_t* nextPicture, TColor colourKey,
                                     uint8_t& maskFlag, int32_t& height, int32_t& width, int32_t y,
                                     std::optional<int32_t> cells, int32_t target) {
  if (target != kTargetStripA && target != kTargetStripB) return false;
  cellRecord_[0] = 0;
  const auto found = Find(ref, name);
  if (!found) return false;
  int32_t count = cells.value_or(0);
  if (!cells) {
    // Only a ".lag" strip can give its own count; check before decoding.
    if (!found->lag) return false;
    const auto bytes = files_.ReadWholeDataFile(ref.kind(), &ref, found->name);
    // Refusing here leaves picture_, mask_ and the chain position of the previous load as they
    // were.
    if (!bytes || !LagHasCellRecord(*bytes)) return false;
  }
  if (!Decode(*found, ref, nextPicture, colourKey, maskFlag, !cells, count)) {
    width = height = 0;
    return false;
  }
  width = picture_.Width();
  height = picture_.Height();
  // The strip's x is passed as 0, as Place takes the count separately.
  return Place(target, 0, y, count, maskFlag != 0, found->lag);
}

}  // namespace zuk
