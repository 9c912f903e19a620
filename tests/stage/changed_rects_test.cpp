// The transitions that show only the rectangles a step changes: the screen
// the presents build up, step by step, against the whole-stage presents
// (which the stage keeps while part animations tick in waits), under a
// translucent window that shows a second drawing at once.
#include <cstring>
#include <functional>

#include "stage/transition_fixture.h"

namespace zuk::testing {
namespace {

// A window over part of the stage that darkens what lies under it by half,
// clipped to the rectangles it is asked to draw in: drawn twice over the
// same pixels, or left out where a step shows, it changes the screen.
class HalvingWindow : public NoStageOverlays {
 public:
  TRect area{5, 3, 27, 19};
  void DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2) override {
    Halve(target, rect);
    if (rect2) Halve(target, *rect2);
  }

 private:
  void Halve(TBitmap& target, const TRect& rect) {
    TRect r;
    if (!IntersectRects(&r, rect, area)) return;
    for (int y = r.Top; y < r.Bottom; ++y) {
      uint8_t* row = target.ScanLine(y);
      for (int x = 4 * r.Left; x < 4 * r.Right; ++x) row[x] = static_cast<uint8_t>(row[x] / 2);
    }
  }
};

bool SameBytes(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Width()) * 4) != 0) return false;
  return true;
}

struct Screens {
  std::vector<TBitmap> steps;  // the screen after each step
  double shown = 0;            // pixels presented
};

// The screen after each step: the presents laid one over the other (those
// of one step share its time).
Screens BuildScreens(const std::vector<Presented>& presents, int w, int h) {
  Screens s;
  TBitmap screen(w, h, TPixelFormat::pf32bit);
  for (size_t i = 0; i < presents.size(); ++i) {
    const Presented& p = presents[i];
    screen.CopyRect(p.rect, p.pixels, p.pixels.BoundsRect());
    s.shown += static_cast<double>(p.rect.Width()) * p.rect.Height();
    if (i + 1 == presents.size() || presents[i + 1].time != p.time) s.steps.push_back(screen);
  }
  return s;
}

class ChangedRectsTest : public TransitionTest {
 protected:
  HalvingWindow window;
  // The screens of one run on a fresh stage (the random blocks draw from
  // the stage's own generator), with part animations ticking in waits
  // (every step shown whole) or not.
  Screens Run(const std::function<void()>& transition, bool ticking) {
    Make(kW, kH);
    stage->SetOverlays(&window);
    Reset();
    switches.animationTicksInWaits = ticking ? 1 : 0;
    transition();
    switches.animationTicksInWaits = 0;
    return BuildScreens(services.presents, kW, kH);
  }
};

TEST_F(ChangedRectsTest, EveryStepShowsTheScreenOfTheWholeStage) {
  struct Case {
    const char* what;
    std::function<void(Stage&, const TransitionCall&)> run;
    int steps, time;
    uint64_t digest;  // of the whole-stage screens
  };
  const Case cases[] = {
      {"random blocks", [](Stage& s, const TransitionCall& c) { s.RandomBlockTransition(c); }, 6, 10, 0xcf5106f2c2d0a9a9},
      {"comb, upward", [](Stage& s, const TransitionCall& c) { s.CombWipeTransition(c, 0); }, 2, 10, 0xcc0bbddb5ac0a175},
      {"comb, downward", [](Stage& s, const TransitionCall& c) { s.CombWipeTransition(c, 1); }, 3, 10, 0xe7b29567d04eb8d1},
      {"comb, leftward", [](Stage& s, const TransitionCall& c) { s.CombWipeTransition(c, 2); }, 2, 10, 0x4f5857105bf7f705},
      {"comb, rightward", [](Stage& s, const TransitionCall& c) { s.CombWipeTransition(c, 3); }, 3, 10, 0xee4ec43de35facd5},
      {"growing rectangle", [](Stage& s, const TransitionCall& c) { s.ShapeWipeTransition(c, 18); }, 8, 10, 0x6fa84cefd3dce58d},
      {"growing circle", [](Stage& s, const TransitionCall& c) { s.ShapeWipeTransition(c, 20); }, 8, 10, 0x2e854d7b237eaf61},
      {"shrinking ellipse", [](Stage& s, const TransitionCall& c) { s.ShapeWipeTransition(c, 23); }, 8, 10, 0x1debe6f897135239},
      {"turning star", [](Stage& s, const TransitionCall& c) { s.ShapeWipeTransition(c, 26); }, 8, 10, 0x1f047e6c9b7b1b32},
      {"shrinking star turning back", [](Stage& s, const TransitionCall& c) { s.ShapeWipeTransition(c, 29); }, 8, 10,
       0x1fc68e4beaeebfd1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto transition = [&] { c.run(*stage, Call(c.steps, c.time)); };
    const Screens whole = Run(transition, true);
    const Screens changed = Run(transition, false);
    ASSERT_GT(whole.steps.size(), 2u);
    ASSERT_EQ(changed.steps.size(), whole.steps.size());
    for (size_t k = 0; k < whole.steps.size(); ++k)
      EXPECT_TRUE(SameBytes(changed.steps[k], whole.steps[k])) << "step " << k;
    const uint64_t h = Digest(whole.steps);
    EXPECT_EQ(h, c.digest) << "digest 0x" << std::hex << h;
    // ... while showing fewer pixels.
    EXPECT_LT(changed.shown, whole.shown);
  }
}

}  // namespace
}  // namespace zuk::testing
