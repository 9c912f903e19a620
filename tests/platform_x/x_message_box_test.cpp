// The engine's own message box under Xvfb: drawn over the game's window in
// the Japanese face, compared with the glyphs the engine's font service
// draws for the same text; the keys answer it; the loop's timers tick while
// it is up. Run by xvfb_input_test.sh.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "platform/fonts/system_fonts.h"
#include "platform/sdl/sdl_platform.h"
#include "platform_x/x_driver.h"

namespace zuk::platform::sdl {
namespace {

// "初期化データの読み込みに失敗しました。" as the engine passes it (CP932).
const std::string kText = *cp932::FromUtf8("初期化データの読み込みに失敗しました。");
const std::string kCaption = *cp932::FromUtf8("サンプル");

void PushKey(uint32_t windowId, SDL_Keycode key) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.windowID = windowId;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&ev);
  }
}

// Ink per column of a 0x00RRGGBB picture's rectangle: dark pixels, the box's
// text on its light ground.
std::vector<double> ShotColumns(const std::vector<uint32_t>& pixels, Size size, const Rect& r) {
  std::vector<double> out;
  for (int x = std::max(0, r.left); x < std::min(size.width, r.right); ++x) {
    double ink = 0;
    for (int y = std::max(0, r.top); y < std::min(size.height, r.bottom); ++y) {
      const uint32_t p = pixels[static_cast<size_t>(y) * size.width + x];
      const int lum = (((p >> 16) & 255) * 3 + ((p >> 8) & 255) * 6 + (p & 255)) / 10;
      ink += (255 - lum) / 255.0;
    }
    out.push_back(ink);
  }
  return out;
}

// Ink per column of the text as the font service draws it.
std::vector<double> ReferenceColumns(Fonts& fonts, const std::string& cp932Text, int pixels) {
  FontRequest request;
  request.faceName = "IPAGothic";
  request.pixelHeight = pixels;
  auto font = fonts.Open(request);
  const int width = font->TextWidth(cp932Text) + 8, height = font->metrics().height + 4;
  const ptrdiff_t stride = (width + 31) / 32 * 4;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * height, 0xFF);
  MonoBitmapView view{bits.data(), stride, width, height};
  font->DrawText(view, Rect{0, 0, width, height}, 0, 2, cp932Text);
  std::vector<double> out(width, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!(bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)))) out[x] += 1;
  return out;
}

// The best normalised correlation of the two profiles over small shifts.
double BestCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  double best = -1;
  for (int shift = -6; shift <= 6; ++shift) {
    double sa = 0, sb = 0, n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const long j = static_cast<long>(i) + shift;
      if (j < 0 || j >= static_cast<long>(b.size())) continue;
      sa += a[i];
      sb += b[j];
      n += 1;
    }
    if (n < 16) continue;
    const double ma = sa / n, mb = sb / n;
    double cov = 0, va = 0, vb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const long j = static_cast<long>(i) + shift;
      if (j < 0 || j >= static_cast<long>(b.size())) continue;
      cov += (a[i] - ma) * (b[j] - mb);
      va += (a[i] - ma) * (a[i] - ma);
      vb += (b[j] - mb) * (b[j] - mb);
    }
    if (va > 0 && vb > 0) best = std::max(best, cov / std::sqrt(va * vb));
  }
  return best;
}

class XMessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sdl_ = SdlPlatform::Create({640, 480}, &error);
    ASSERT_TRUE(sdl_) << error;
    ASSERT_EQ(sdl_->VideoDriver(), "x11");
    p().window->SetCaption("zuk x box");
    p().window->Show();
    xtest::Settle(p(), 800);
  }
  Platform& p() { return sdl_->platform(); }

  std::unique_ptr<SdlPlatform> sdl_;
};

TEST_F(XMessageBox, DrawsTheTextInJapaneseGlyphsWhileTimersTick) {
  std::vector<uint32_t> shot;
  Size size;
  int ticks = 0;
  const uint32_t windowId = sdl_->WindowId();
  // A timer of the engine: it must tick while the box is up; at its third
  // tick it takes the picture and answers the box with Enter.
  const TimerId timer = p().loop->CreateTimer([&] {
    if (++ticks == 3) {
      ASSERT_TRUE(sdl_->CaptureFrame(shot, size));
      PushKey(windowId, SDLK_RETURN);
    }
  });
  p().loop->SetTimerInterval(timer, 150);
  p().loop->SetTimerEnabled(timer, true);
  const MessageAnswer answer =
      p().dialogs->ShowMessage(kText, kCaption, MessageButtons::OkCancel, MessageIcon::Error);
  p().loop->DestroyTimer(timer);
  EXPECT_EQ(answer, MessageAnswer::Ok);  // Enter answers the first button
  ASSERT_GE(ticks, 3);
  const SdlPlatform::MessageBoxText box = sdl_->LastMessageBoxText();
  ASSERT_TRUE(box.inGameWindow);
  ASSERT_FALSE(box.text.empty());
  ASSERT_FALSE(shot.empty());

  SystemFonts fonts;
  const std::vector<double> got = ShotColumns(shot, size, box.text);
  const double same = BestCorrelation(got, ReferenceColumns(fonts, kText, box.fontPixels));
  // The same characters in another order, and the face's marks for
  // characters it lacks: what a box without the glyphs would look like.
  const std::string other = *cp932::FromUtf8("しまし失敗に込み読みのーデ期初化た。タ");
  const double shuffled = BestCorrelation(got, ReferenceColumns(fonts, other, box.fontPixels));
  std::string tofu;
  for (size_t i = 0; i < 19; ++i) tofu += "?";
  const double marks = BestCorrelation(got, ReferenceColumns(fonts, tofu, box.fontPixels));
  std::printf("glyph profile correlation: same text %.3f, shuffled %.3f, marks %.3f\n", same, shuffled, marks);
  EXPECT_GT(same, 0.8);
  EXPECT_GT(same, shuffled + 0.2);
  EXPECT_GT(same, marks + 0.2);
}

TEST_F(XMessageBox, KeysAnswer) {
  struct Case {
    std::vector<SDL_Keycode> keys;
    MessageButtons buttons;
    MessageAnswer want;
  } cases[] = {
      {{SDLK_RETURN}, MessageButtons::YesNoCancel, MessageAnswer::Yes},
      {{SDLK_RIGHT, SDLK_RETURN}, MessageButtons::YesNoCancel, MessageAnswer::No},
      {{SDLK_TAB, SDLK_TAB, SDLK_SPACE}, MessageButtons::YesNoCancel, MessageAnswer::Cancel},
      {{SDLK_LEFT, SDLK_KP_ENTER}, MessageButtons::AbortRetryIgnore, MessageAnswer::Ignore},
      {{SDLK_ESCAPE}, MessageButtons::YesNo, MessageAnswer::No},
      {{SDLK_ESCAPE}, MessageButtons::Ok, MessageAnswer::Ok},
  };
  const uint32_t windowId = sdl_->WindowId();
  for (const Case& c : cases) {
    bool sent = false;
    const TimerId timer = p().loop->CreateTimer([&] {
      if (sent) return;
      sent = true;
      for (const SDL_Keycode k : c.keys) PushKey(windowId, k);
    });
    p().loop->SetTimerInterval(timer, 200);
    p().loop->SetTimerEnabled(timer, true);
    EXPECT_EQ(p().dialogs->ShowMessage(kText, kCaption, c.buttons, MessageIcon::Question), c.want)
        << static_cast<int>(c.buttons) << " " << c.keys.size();
    p().loop->DestroyTimer(timer);
  }
}

}  // namespace
}  // namespace zuk::platform::sdl
