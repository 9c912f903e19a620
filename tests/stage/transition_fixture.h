// Transitions on small coded pictures: pixel (x, y) of the old picture is
// RGB(0, y, x) and of the new one RGB(255, y, x), so every pixel on the
// stage tells which picture and which of its pixels it shows. The stage is
// kept after every present.
#pragma once

#include <string>
#include <vector>

#include "stage/stage_fixture.h"

namespace zuk::testing {

class TransitionTest : public StageFixture {
 public:
  static constexpr int kW = 32, kH = 24;
  TBitmap oldPic = Coded(0), newPic = Coded(255);
  std::vector<TBitmap> shots;

  void SetUp() override {
    StageFixture::SetUp();
    Make(kW, kH);
    Reset();
    services.onPresent = [this](size_t) {
      TBitmap s(kW, kH, TPixelFormat::pf32bit);
      s.CopyRect(s.BoundsRect(), baseStage, s.BoundsRect());
      shots.push_back(std::move(s));
    };
  }
  // The old picture on screen, nothing presented yet.
  void Reset() {
    baseStage.CopyRect(stage->displayRect(), oldPic, stage->displayRect());
    shots.clear();
    services.presents.clear();
  }
  static TBitmap Coded(uint8_t red) {
    TBitmap b(kW, kH, TPixelFormat::pf32bit);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) b.SetPixel(x, y, MakePixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), red, 0));
    return b;
  }
  // The pixel of the old (or new) picture at (sx, sy).
  static uint32_t Old(int sx, int sy) { return static_cast<uint32_t>(sx | sy << 8); }
  static uint32_t New(int sx, int sy) { return static_cast<uint32_t>(sx | sy << 8 | 0xFF0000); }

 protected:
  TransitionCall Call(int n, int t) {
    return TransitionCall{baseStage, stage->displayRect(), newPic, oldPic, TransitionTiming{n, t}};
  }
  // Each pixel as 'N' (the new picture in place), 'O' (the old one in
  // place), 'n' / 'o' (moved) or '?'.
  static std::vector<std::string> Map(const TBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < kH; ++y) {
      std::string row;
      for (int x = 0; x < kW; ++x) {
        const uint32_t v = Rgb(b, x, y);
        row += v == New(x, y) ? 'N' : v == Old(x, y) ? 'O' : (v >> 16) == 0xFF ? 'n' : (v >> 16) == 0 ? 'o' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  // 'N' where `inside` holds, 'O' elsewhere.
  template <typename F>
  static std::vector<std::string> Expect(F inside) {
    std::vector<std::string> rows;
    for (int y = 0; y < kH; ++y) {
      std::string row;
      for (int x = 0; x < kW; ++x) row += inside(x, y) ? 'N' : 'O';
      rows.push_back(row);
    }
    return rows;
  }
  static std::vector<std::string> AllNew() {
    return Expect([](int, int) { return true; });
  }
  // FNV-1a of every shot's bytes: pins every step of a transition.
  static uint64_t Digest(const std::vector<TBitmap>& pictures) {
    uint64_t h = 14695981039346656037ull;
    for (const TBitmap& s : pictures)
      for (int y = 0; y < s.Height(); ++y)
        for (int i = 0; i < s.Stride(); ++i) h = (h ^ s.ScanLine(y)[i]) * 1099511628211ull;
    return h;
  }
  // Space held from the present numbered `n` on (counted from 1).
  void SkipAt(size_t n) {
    switches.transitionSkipEnabled = 1;
    switches.waitKeyRelease = 0;
    auto keep = services.onPresent;
    services.onPresent = [this, n, keep](size_t k) {
      keep(k);
      if (k == n) services.keys.insert(platform::VK_SPACE);
    };
  }
};

}  // namespace zuk::testing
