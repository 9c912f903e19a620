// A stage on recording fakes: a clock that moves only when waited on, a
// presenter that keeps every presented rectangle with its pixels and the
// time, and a key state the test (or a presents-count trigger) sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/input.h"
#include "stage/stage.h"

namespace zuk::testing {

struct Presented {
  TRect rect;
  uint32_t time = 0;
  TBitmap pixels;  // the rectangle's pixels
};

class FakeStageServices : public StageServices {
 public:
  uint32_t now = 1000;
  std::vector<Presented> presents;
  std::set<uint16_t> keys;
  int processed = 0, pumped = 0, sleeps = 0, fades = 0;
  // Called after each present with the number presented so far.
  std::function<void(size_t)> onPresent;

  uint32_t Now() override { return now; }
  void SpinPause() override { ++now; }
  void Sleep(uint32_t ms) override {
    ++sleeps;
    now += ms;
  }
  // The keys come up at this pump (-1 never).
  int releaseAtPump = -1;
  void Pump() override {
    if (++pumped == releaseAtPump) keys.clear();
  }
  void ProcessMessages() override { ++processed; }
  void Present(const TBitmap& picture, const TRect& rect) override {
    Presented p{rect, now, TBitmap(rect.Width(), rect.Height(), TPixelFormat::pf32bit)};
    p.pixels.CopyRect(p.pixels.BoundsRect(), picture, rect);
    presents.push_back(std::move(p));
    if (onPresent) onPresent(presents.size());
  }
  bool IsKeyDown(uint16_t vk) override { return keys.count(vk) != 0; }
  void ServiceSoundFades() override { ++fades; }
};

inline TBitmap Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  TBitmap bm(w, h, TPixelFormat::pf32bit);
  bm.FillRect(bm.BoundsRect(), RGBColor(r, g, b));
  return bm;
}

// The colour bytes (blue, green, red) of a pixel.
inline uint32_t Rgb(const TBitmap& b, int x, int y) { return static_cast<uint32_t>(b.GetPixel(x, y)) & 0xFFFFFF; }

inline bool SameColours(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (Rgb(a, x, y) != Rgb(b, x, y)) return false;
  return true;
}

// Overlays with nothing live but a compose picture, shown while `loaded`,
// and the alpha-fade pattern's loaded state.
class ComposeOverlays : public NoStageOverlays {
 public:
  TBitmap compose;
  bool loaded = false;
  bool alphaFadeLoaded = false;
  bool AlphaFadePatternLoaded() override { return alphaFadeLoaded; }
  const TBitmap* ComposePicture() override { return loaded ? &compose : nullptr; }
};

class StageFixture : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 48;
  TBitmap background, layerA, layerAMask{0, 0, TPixelFormat::pf8bit}, layerB,
      layerBMask{0, 0, TPixelFormat::pf8bit}, baseStage, stageBitmap, oldScreen, work;
  FakeStageServices services;
  ScriptSwitches switches;
  OParams params;
  std::unique_ptr<Stage> stage;

  void SetUp() override { Make(W, H); }
  void Make(int w, int h) {
    stage = std::make_unique<Stage>(StageBitmaps{background, layerA, layerAMask, layerB, layerBMask, baseStage,
                                                 stageBitmap, oldScreen, work},
                                    Extent{w, h}, services, switches, params);
  }
  // A background of one colour over the whole display.
  void SetBackground(uint8_t r, uint8_t g, uint8_t b) {
    background = Solid(stage->display().Width, stage->display().Height, r, g, b);
    stage->rects().backgroundDest = stage->rects().backgroundSource = stage->displayRect();
  }
};

}  // namespace zuk::testing
