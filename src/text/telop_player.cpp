/*
 * Turns elapsed time into a scroll distance D and keeps a ring of decoded blocks filled up to it.
 * StartTelop checks the file, sizes the ring and decodes block 0 ahead of need. TelopTick then
 * writes the waiting block, reads on as far as D requires and lets UpdateTelopWindow work out
 * which ring lines the window shows, which DrawTelop composites. Whenever pending_ is set, the
 * block buffer holds block lastWritten_ + 1, and the tick relies on that. A strip ends through
 * ResetTelop, which also runs before a start.
 */
#include "text/telop_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive/picture.h"
#include "base/byte_order.h"
#include "raster/bitmap_surface.h"
#include "raster/composite.h"
#include "raster/surface_ops.h"
#include "raster/transition_blends.h"

namespace zuk {
namespace {

// The ring before any block reaches it: white, and transparent in its own
// alpha as in the mask, so a stop that derives the mask from the alpha
// shows what the running strip showed.
constexpr uint32_t kEmptyRing = 0x00FFFFFFu;

// The remainder brought into 0 to m - 1 for a negative a too, where C++'s % would give a negative
// one: Mod(-380, 576) is 196. m must be above 0.
int64_t Mod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

bool TelopPlayer::StartTelop(PackFileRef ref, std::string_view name, TelopStartValues v) {
  const std::string file = ReplaceExtension(name, ".tsf");
  // A strip still running ends here, before the new file is looked for, so it is gone even when
  // the new one is missing.
  ResetTelop(false);
  if (!host_.TelopFileExists(ref, file)) return host_.ReportMissingFileOrError(file, kTelopMsgNotFound);

  const Extent paint = host_.PaintBox();
  const int32_t duration = std::min<int32_t>(v.duration, kTelopMaxDuration);
  // An origin beyond the paint box falls back to 0, and an extent larger than the box becomes what
  // is left from the origin: with a box 800 wide, x = 100 and width 1000 give 700.
  const int32_t x = v.x > paint.Width ? 0 : v.x;
  const int32_t y = v.y > paint.Height ? 0 : v.y;
  const int32_t width = v.width > paint.Width ? paint.Width - x : v.width;
  const int32_t height = v.height > paint.Height ? paint.Height - y : v.height;
  if (duration <= 0 || width <= 0 || height <= 0) {
    host_.ShowScriptError(kTelopMsgBadParameters);
    return false;
  }

  stream_ = host_.OpenTelopFile(ref, file);
  if (!stream_) return host_.ReportMissingFileOrError(file, kTelopMsgOpenFailed);
  // A file the player cannot use, no memory or a failed first block: the
  // player says so and nothing is left running.
  auto fail = [&] {
    ResetTelop(false);
    host_.ShowScriptError(kTelopMsgError);
    return false;
  };
  reader_ = TelopReader{};
  reader_.stream = stream_.get();
  uint8_t header[kTelopHeaderSize];
  // The file need not begin at the stream's position 0, so its start is kept in fileStart and the
  // size checked is what remains from there.
  const int64_t at = stream_->Seek(0, 1);
  if (at < 0 || stream_->Read(header, sizeof header) != static_cast<int32_t>(sizeof header)) return fail();
  const std::span<const uint8_t, kTelopHeaderSize> headerView(header, kTelopHeaderSize);
  if (CheckTelopHeader(headerView, stream_->Size() - at) != 0) return fail();
  ReadTelopHeader(reader_, headerView);
  reader_.stream = stream_.get();
  reader_.fileStart = at;
  reader_.position = kTelopHeaderSize;

  windowX_ = x;
  windowY_ = y;
  windowW_ = width;
  windowH_ = height;
  const int32_t extent = horizontal() ? width : height;  // along the running axis
  const int32_t length = reader_.blockLength;
  // A strip that scrolls on "for ever" scrolls until its end has left the
  // window.
  const int64_t extra = v.extra > kTelopMaxExtra ? extent : v.extra;
  total_ = extra + int64_t{horizontal() ? reader_.width : reader_.height};
  // The window rounded up to whole blocks plus one more block, so that a block can be written
  // while the window still shows the older ones: a window of 480 lines with L = 64 gives 607 / 64
  // = 9 blocks, 576 lines.
  ringSize_ = static_cast<int32_t>((int64_t{extent} + 2 * length - 1) / length * length);
  ringBlocks_ = ringSize_ / length;
  // The total length in blocks, rounded up: T = 1000 with L = 64 gives 1063 >> 6 = 16.
  blocksToPlay_ = (length + total_ - 1) >> reader_.log2Length;
  host_.PlaceLayerB(Bounds(x, y, width, height), TRect{0, 0, width, height});

  const int ringWidth = horizontal() ? ringSize_ : width, ringHeight = horizontal() ? height : ringSize_;
  if (!ring_.SetPixelFormat(TPixelFormat::pf32bit) || !ring_.SetSize(ringWidth, ringHeight) ||
      !mask_.SetPixelFormat(TPixelFormat::pf8bit) || !mask_.SetSize(ringWidth, ringHeight))
    return fail();
  for (int r = 0; r < ringHeight; ++r) {
    uint8_t* row = ring_.ScanLine(r);
    for (int c = 0; c < ringWidth; ++c) StoreLE32(row + c * 4, kEmptyRing);
    std::memset(mask_.ScanLine(r), 0, static_cast<size_t>(ringWidth));
  }
  try {
    block_.assign(reader_.unpackedSize, 0xFF);
    // At least one byte, so that data() points at real storage even when the header gives a
    // largest packed size of 0.
    packed_.assign(std::max<uint32_t>(reader_.largestPacked, 1), 0);
    index_.assign(size_t{reader_.blockCount} * kTelopIndexEntrySize, 0);
  } catch (const std::bad_alloc&) {
    return fail();
  }
  // The index must be read before the first block: ReadTelopBlock takes whatever lies at the
  // stream's position, and this read moves it past the index.
  if (!ReadTelopIndex(reader_, index_.data())) return fail();
  if (!ReadNextBlock()) return fail();

  // Block 0 is decoded but not yet in the ring, so the first tick that runs only has to copy it.
  lastWritten_ = -1;
  lastRead_ = 0;
  pending_ = true;
  start_ = lastTick_ = host_.Now();
  durationMs_ = static_cast<uint32_t>(duration) * 100;
  // Pixels per millisecond: T = 1000 over 100 tenths is 1000 / 10000 = 0.1. duration was checked
  // to be above 0, so the divisor is not 0.
  speed_ = static_cast<double>(total_) / durationMs_;
  running_ = true;
  return true;
}

// The buffer is reused from block to block, so after a short block its unfilled lines are blanked,
// or they could show a former block's pixels.
bool TelopPlayer::ReadNextBlock() {
  int32_t lines = 0;
  const int32_t status = ReadTelopBlock(reader_, block_.data(), packed_.data(), &lines);
  if (status < 0) return false;
  if (status & kTelopShortBlock) BlankBlockTail(lines);
  return true;
}

// Sets the alpha bytes too, so the lines played after the strip's last block are opaque white,
// unlike the transparent kEmptyRing.
void TelopPlayer::FillBlockWhite() { std::fill(block_.begin(), block_.end(), uint8_t{0xFF}); }

void TelopPlayer::BlankBlockTail(int32_t lines) {
  const int32_t length = reader_.blockLength;
  // A block header may claim more lines than a block holds.
  const int32_t n = std::clamp(lines, 0, length);
  if (n == length) return;
  // The lines the block did not fill: after its lines, or before them in
  // reverse (a reverse block's lines lie at its far end).
  const int32_t first = reverse() ? 0 : n, last = reverse() ? length - n : length;
  uint8_t* pixels = block_.data();
  if (!horizontal()) {
    const size_t row = size_t{reader_.width} * 4;
    for (int32_t r = first; r < last; ++r) std::memset(pixels + r * row, 0xFF, row);
  } else {
    for (uint32_t r = 0; r < reader_.height; ++r)
      std::memset(pixels + (size_t{r} * length + first) * 4, 0xFF, size_t(last - first) * 4);
  }
}

void TelopPlayer::StepWritePosition(int64_t written) {
  // Block k lies at ring line k x L (mod R), or at R - (k + 1) x L in reverse.
  const int64_t slot = Mod(written, ringBlocks_) * reader_.blockLength;
  writeAt_ = static_cast<int32_t>(reverse() ? ringSize_ - reader_.blockLength - slot : slot);
}

// Puts the block at writeAt_, which StepWritePosition must have set first. Colour goes to the ring
// and the alpha byte to the mask, so the two stay in step. Where the strip is narrower than the
// window, the rest of the ring keeps its empty pixels.
void TelopPlayer::CopyBlockToRing() {
  const int32_t length = reader_.blockLength;
  const uint8_t* pixels = block_.data();
  if (!horizontal()) {
    const int columns = std::min<int>(ring_.Width(), static_cast<int>(reader_.width));
    for (int32_t j = 0; j < length; ++j) {
      const uint8_t* from = pixels + size_t(j) * reader_.width * 4;
      uint8_t* to = ring_.ScanLine(writeAt_ + j);
      uint8_t* alpha = mask_.ScanLine(writeAt_ + j);
      std::memcpy(to, from, size_t(columns) * 4);
      for (int c = 0; c < columns; ++c) alpha[c] = from[c * 4 + 3];
    }
  } else {
    const int rows = std::min<int>(ring_.Height(), static_cast<int>(reader_.height));
    for (int r = 0; r < rows; ++r) {
      const uint8_t* from = pixels + size_t(r) * length * 4;
      uint8_t* to = ring_.ScanLine(r) + size_t(writeAt_) * 4;
      uint8_t* alpha = mask_.ScanLine(r) + writeAt_;
      std::memcpy(to, from, size_t(length) * 4);
      for (int32_t c = 0; c < length; ++c) alpha[c] = from[c * 4 + 3];
    }
  }
}

bool TelopPlayer::TelopTick(bool* changed) {
  if (changed) *changed = false;
  if (!running_) return true;
  const uint32_t now = host_.Now();
  // The unsigned difference stays right when the millisecond clock wraps around.
  if (now - lastTick_ < static_cast<uint32_t>(std::max(host_.TickInterval(), 0))) return false;
  lastTick_ = now;
  const int64_t lastBlock = reader_.lastBlock;
  // Decodes at most one block ahead here, so that the tick that needs it only copies. Once the
  // strip's blocks are used up the buffer turns white, and pastEnd_ saves filling it again.
  if (!pending_) {
    if (lastRead_ < lastBlock) {
      if (!ReadNextBlock()) return FailWhilePlaying(changed);
      pastEnd_ = false;
      ++lastRead_;
    } else if (!pastEnd_) {
      FillBlockWhite();
      pastEnd_ = true;
    }
    pending_ = true;
  }
  const int64_t d = std::min<int64_t>(total_, static_cast<int64_t>((now - start_) * speed_));
  // A strip with nothing to scroll (no lines and no extra: T = 0) ends at
  // its first tick instead of standing at D = 0 for ever.
  if (d == position_ && d < total_) return false;
  const int64_t g = std::min<int64_t>(d >> reader_.log2Length, blocksToPlay_);
  if (lastWritten_ < g) {
    StepWritePosition(lastWritten_ + 1);
    CopyBlockToRing();
    ++lastWritten_;
    pending_ = false;
    // Example: with 9 ring blocks, block 5 just written and g = 40, k is 31; the loop below then
    // writes 32 to 40, which fill all 9 places.
    if (g - lastWritten_ > ringBlocks_) {
      // Far behind (a long pause): only the blocks the ring can hold are
      // decoded, from the first of them, read through the index.
      const int64_t k = g - ringBlocks_;
      bool jump = true;
      if (k > lastBlock) {
        FillBlockWhite();
        pastEnd_ = true;
      } else {
        int32_t lines = 0;
        const int32_t status = ReadTelopBlockAt(reader_, k, index_.data(), block_.data(), packed_.data(), &lines);
        // A failed jump is not an error yet: the reader is back where it stood, so the loop below
        // goes on in file order from there.
        jump = status >= 0;
        if (jump && (status & kTelopShortBlock)) BlankBlockTail(lines);
        if (jump) pastEnd_ = false;
      }
      if (jump) {
        StepWritePosition(k);
        CopyBlockToRing();
        // Both counters move to k, so that the next sequential read is taken as block k + 1.
        lastRead_ = lastWritten_ = k;
      }
    }
    while (lastWritten_ < g) {
      if (lastRead_ < lastBlock) {
        if (!ReadNextBlock()) return FailWhilePlaying(changed);
        pastEnd_ = false;
        ++lastRead_;
      } else if (!pastEnd_) {
        FillBlockWhite();
        pastEnd_ = true;
      }
      StepWritePosition(lastWritten_ + 1);
      CopyBlockToRing();
      ++lastWritten_;
    }
  }
  if (changed) *changed = true;
  if (d < total_) {
    UpdateTelopWindow(d);
    return false;
  }
  // The pieces for the last position must be set before the stop, because ResetTelop turns the
  // ring by position_ and firstSourceOrigin_.
  UpdateTelopWindow(total_);
  StopTelop();
  return true;
}

// Returns true because the strip is over. readError_ survives the reset inside StopTelop, and that
// is how HaltTelop learns of the failure.
bool TelopPlayer::FailWhilePlaying(bool* changed) {
  StopTelop();
  host_.ShowScriptError(kTelopMsgError);
  host_.SetWaitState(3);
  readError_ = true;
  if (changed) *changed = false;
  return true;
}

void TelopPlayer::UpdateTelopWindow(int64_t d) {
  const int64_t e = horizontal() ? windowW_ : windowH_;
  const int64_t r = ringSize_;
  const int64_t m = d % r;
  struct Span {
    int64_t dest0, dest1, source0;
  };
  Span spans[2]{};
  int count = 1;
  if (!reverse()) {
    if (d <= e) spans[0] = {e - d, e, 0};
    else if (m >= e) spans[0] = {0, e, m - e};
    else {
      spans[0] = {0, e - m, r - (e - m)};
      spans[1] = {e - m, e, 0};
      count = 2;
    }
  } else {
    if (d <= e) spans[0] = {0, d, r - d};
    else if (m >= e) spans[0] = {0, e, r - m};
    else {
      spans[0] = {0, m, r - m};
      spans[1] = {m, e, 0};
      count = 2;
    }
  }
  for (int i = 0; i < 2; ++i) {
    const Span& s = spans[i];
    const int32_t d0 = static_cast<int32_t>(s.dest0), d1 = static_cast<int32_t>(s.dest1);
    const int32_t s0 = static_cast<int32_t>(s.source0), s1 = static_cast<int32_t>(s.source0 + s.dest1 - s.dest0);
    pieces_[i] = horizontal() ? Piece{TRect{d0, 0, d1, windowH_}, TRect{s0, 0, s1, windowH_}}
                              : Piece{TRect{0, d0, windowW_, d1}, TRect{0, s0, windowW_, s1}};
  }
  if (count == 1) pieces_[1] = Piece{};
  twoPieces_ = count == 2;
  firstSourceOrigin_ = spans[0].source0;
  position_ = d;
}

bool TelopPlayer::DrawTelop(TBitmap* target, const TRect& dest, TBitmap* maskTarget) {
  if (!running_) return false;
  for (int i = 0; i < pieceCount(); ++i) {
    const Piece& p = pieces_[i];
    TRect d{p.dest.Left + dest.Left, p.dest.Top + dest.Top, p.dest.Right + dest.Left, p.dest.Bottom + dest.Top};
    // Nothing is scaled, so what is cut from the destination is cut from the source as well: a
    // piece at 56 to 480 drawn into 400 lines ends at 400 and takes 344 source lines.
    const TRect c{std::max(d.Left, dest.Left), std::max(d.Top, dest.Top), std::min(d.Right, dest.Right),
                  std::min(d.Bottom, dest.Bottom)};
    if (c.Right <= c.Left || c.Bottom <= c.Top) continue;
    const TRect s{p.source.Left + (c.Left - d.Left), p.source.Top + (c.Top - d.Top),
                  p.source.Left + (c.Right - d.Left), p.source.Top + (c.Bottom - d.Top)};
    if (target) BlendByGreyMask(*target, c, ring_, s, mask_, s);
    if (maskTarget) BlendAlphaMask(*maskTarget, c, mask_, s);
  }
  return true;
}

bool TelopPlayer::HaltTelop() {
  readError_ = false;
  if (!running_) return true;
  // Setting the last tick two intervals back gets this tick past the time check, so the strip
  // stops at its place now and not at the last tick's.
  lastTick_ -= 2 * static_cast<uint32_t>(std::max(host_.TickInterval(), 0));
  bool changed = false;
  // A tick that returns true has already stopped the strip; otherwise it is stopped here, with its
  // window kept.
  if (!TelopTick(&changed)) StopTelop();
  host_.ShowStageNow();
  return !readError_;
}

bool TelopPlayer::FinishTelop() {
  if (!running_) return true;
  // Pretends that the strip began its whole duration and five intervals ago, so that the tick in
  // HaltTelop finds the time used up and D is capped at T.
  start_ = host_.Now() - durationMs_ - 5 * static_cast<uint32_t>(std::max(host_.TickInterval(), 0));
  return HaltTelop();
}

int32_t TelopPlayer::ReadVariable(uint16_t code) {
  if (!running_) return -1;
  // The position and the lengths are wider than the 32-bit result, so they stick at its limits and
  // do not wrap.
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  switch (code) {
    case 0xC03E: return clamp32(position_);
    case 0xC03F: return clamp32(total_);
    case 0xC040: return clamp32(int64_t{host_.Now() - start_});
    default: return -1;
  }
}

void TelopPlayer::StopTelop() { ResetTelop(true); }

// The kept window must be dealt with before the fields are cleared, since the direction comes from
// reader_ and the turn from ringSize_ and position_. Without `keep` the layer's bitmaps are left
// as they are.
void TelopPlayer::ResetTelop(bool keep) {
  const bool wasRunning = running_;
  stream_.reset();
  running_ = false;
  if (keep && wasRunning && ringSize_ > 0) {
    // The ring turned so that the last window lies at its origin.
    const int64_t e = horizontal() ? windowW_ : windowH_;
    const int64_t shift = !reverse() && position_ <= e ? position_ - e : firstSourceOrigin_;
    const int32_t at = static_cast<int32_t>(Mod(shift, ringSize_));
    BitmapSurface surface(ring_);
    if (surface.ok()) SurfaceShiftWrap(surface.get(), horizontal() ? at : 0, horizontal() ? 0 : at, Extent{0, 0});
    // Only the colour ring was turned; the mask is rebuilt from its alpha, so the two match again.
    CopyAlphaToGrey(ring_, ring_.BoundsRect(), mask_, mask_.BoundsRect());
    host_.PlaceLayerB(Bounds(windowX_, windowY_, windowW_, windowH_), TRect{0, 0, windowW_, windowH_});
  }
  block_.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back between strips.
  block_.shrink_to_fit();
  packed_.clear();
  packed_.shrink_to_fit();
  index_.clear();
  index_.shrink_to_fit();
  reader_ = TelopReader{};
  total_ = 0;
  ringSize_ = ringBlocks_ = 0;
  blocksToPlay_ = 0;
  writeAt_ = 0;
  lastRead_ = 0;
  lastWritten_ = -1;
  pending_ = pastEnd_ = false;
  start_ = lastTick_ = durationMs_ = 0;
  speed_ = 0;
  pieces_[0] = pieces_[1] = Piece{};
  twoPieces_ = false;
  firstSourceOrigin_ = 0;
  position_ = 0;
}

}  // namespace zuk
