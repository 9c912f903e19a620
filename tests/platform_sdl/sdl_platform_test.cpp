#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_variable_list_window.h"

namespace zuk::platform::sdl {
namespace {

class SdlPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sdl_ = SdlPlatform::Create({64, 48}, &error);
    ASSERT_TRUE(sdl_) << error;
    ASSERT_EQ(sdl_->VideoDriver(), "dummy");  // zuk_test sets SDL_VIDEODRIVER=dummy
  }
  Platform& p() { return sdl_->platform(); }
  std::unique_ptr<SdlPlatform> sdl_;
};

std::vector<uint8_t> Fill(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = b;
    px[i + 1] = g;
    px[i + 2] = r;
    px[i + 3] = 0;  // the engine's fourth byte is often 0: it must not make pixels clear
  }
  return px;
}

TEST_F(SdlPlatformTest, OpensPresentsRectanglesInTheEnginesByteOrderAndCloses) {
  Window& w = *p().window;
  EXPECT_EQ(w.ClientSize(), (Size{64, 48}));
  EXPECT_FALSE(w.IsVisible());
  w.SetCaption("\x83\x51\x81\x5B\x83\x80");  // "ゲーム" in CP932
  EXPECT_TRUE(w.IsBordered());
  w.SetBordered(false);
  EXPECT_FALSE(w.IsBordered());
  w.SetBordered(true);
  w.Show();
  EXPECT_TRUE(w.IsVisible());

  const auto red = Fill(64, 48, 0x10, 0x20, 0xF0);  // B, G, R bytes
  w.Present(PixelView{red.data(), 64, 48, 64 * 4}, Rect{8, 4, 24, 12});
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  ASSERT_EQ(size, (Size{64, 48}));
  EXPECT_EQ(frame[4 * 64 + 8], 0xF02010u);    // inside the rectangle: R = F0, G = 20, B = 10
  EXPECT_EQ(frame[11 * 64 + 23], 0xF02010u);  // its last pixel
  EXPECT_EQ(frame[12 * 64 + 23], 0u);         // right and bottom are exclusive
  EXPECT_EQ(frame[4 * 64 + 24], 0u);
  EXPECT_EQ(frame[0], 0u);

  // A rectangle reaching past the stage is clipped, not read out of bounds.
  const auto blue = Fill(16, 16, 0xFF, 0, 0);
  w.Present(PixelView{blue.data(), 16, 16, 16 * 4}, Rect{-10, -10, 100, 100});
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  EXPECT_EQ(frame[15 * 64 + 15], 0x0000FFu);
  EXPECT_EQ(frame[16 * 64 + 16], 0u);
  EXPECT_EQ(frame[4 * 64 + 20], 0xF02010u);  // what was there before stays

  // A size no texture can have changes nothing: the old size and picture
  // stay, and a picture of the refused size copies only what fits.
  EXPECT_FALSE(w.SetClientSize({65535, 65535}));
  EXPECT_EQ(w.ClientSize(), (Size{64, 48}));
  const auto wide = Fill(65535, 2, 0, 0xFF, 0);
  w.Present(PixelView{wide.data(), 65535, 2, 65535 * 4}, Rect{0, 0, 65535, 2});
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  ASSERT_EQ(size, (Size{64, 48}));
  EXPECT_EQ(frame[1 * 64 + 63], 0x00FF00u);
  EXPECT_EQ(frame[4 * 64 + 20], 0xF02010u);

  EXPECT_TRUE(w.SetClientSize({32, 24}));  // a new stage size starts black
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  EXPECT_EQ(size, (Size{32, 24}));
  EXPECT_EQ(frame[0], 0u);
  w.Hide();
  EXPECT_FALSE(w.IsVisible());
  sdl_.reset();  // closes the window and SDL
  std::string error;
  EXPECT_TRUE(SdlPlatform::Create({16, 16}, &error)) << error;  // and it can start again
}

// What the screen shows: the window's own surface, which the software
// renderer of the dummy driver draws into and presents.
uint32_t ScreenPixel(uint32_t windowId, int x, int y) {
  SDL_Surface* screen = SDL_GetWindowSurface(SDL_GetWindowFromID(windowId));
  if (!screen || x >= screen->w || y >= screen->h) return 0xDEADu;
  uint32_t px;
  std::memcpy(&px, static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch + x * 4, 4);
  return px & 0xFFFFFFu;
}

// A picture known to be black is written as black, over exactly the
// rectangle (clipped to the stage) a picture read from memory would cover.
TEST_F(SdlPlatformTest, PictureKnownToBeBlackIsPresentedAsBlack) {
  Window& w = *p().window;
  w.Show();
  const auto red = Fill(64, 48, 0, 0, 0xF0);
  const std::vector<uint8_t> black(64 * 48 * 4, 0);
  PixelView blank{black.data(), 64, 48, 64 * 4};
  blank.zero = true;
  const struct {
    Rect rect, inside, outside;  // a pixel made black and one left red (as rectangles' corners)
  } cases[] = {
      {{0, 0, 64, 48}, {63, 47, 64, 48}, {0, 0, 0, 0}},
      {{8, 4, 24, 12}, {23, 11, 24, 12}, {24, 12, 25, 13}},
      {{-10, -10, 20, 100}, {0, 47, 1, 48}, {20, 0, 21, 1}},
      {{50, 40, 90, 90}, {63, 47, 64, 48}, {49, 40, 50, 41}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    w.Present(PixelView{red.data(), 64, 48, 64 * 4}, Rect{0, 0, 64, 48});
    w.Present(blank, c.rect);
    w.Update();
    const Rect r = Intersect(c.rect, Rect{0, 0, 64, 48});
    EXPECT_EQ(ScreenPixel(sdl_->WindowId(), r.left, r.top), 0u);
    EXPECT_EQ(ScreenPixel(sdl_->WindowId(), c.inside.left, c.inside.top), 0u);
    if (!c.outside.empty()) {
      EXPECT_EQ(ScreenPixel(sdl_->WindowId(), c.outside.left, c.outside.top), 0xF00000u);
    }
  }
}

// The window may draw a run of presents together, but every way the engine
// waits (taking events, the loop's wait, a busy wait's turn on the clock, a
// sleep) and Update first put the last present on the screen.
TEST_F(SdlPlatformTest, PresentsAreOnTheScreenBeforeTheEngineWaits) {
  Window& w = *p().window;
  w.Show();
  EventLoop& loop = *p().loop;
  Clock& clock = *p().clock;
  const struct {
    const char* road;
    std::function<void()> wait;
  } roads[] = {
      {"the loop takes events", [&] { loop.Pump(); }},
      {"messages processed", [&] { loop.ProcessMessages(); }},
      {"the loop waits", [&] { loop.RunUntil(clock.Now() + 2); }},
      {"a busy wait spins", [&] { clock.SpinPause(); }},
      {"a sleep", [&] { clock.Sleep(1); }},
      {"Update", [&] { w.Update(); }},
  };
  uint8_t shade = 0x20;
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    // Drawn just before: the present that follows may be held back.
    w.Update();
    loop.Pump();
    shade += 0x10;
    const auto picture = Fill(64, 48, shade, 0x40, 0x80);
    w.Present(PixelView{picture.data(), 64, 48, 64 * 4}, Rect{0, 0, 64, 48});
    r.wait();
    const uint32_t want = 0x804000u | shade;
    EXPECT_EQ(ScreenPixel(sdl_->WindowId(), 0, 0), want);
    EXPECT_EQ(ScreenPixel(sdl_->WindowId(), 63, 47), want);
  }
  // A run of presents longer than a frame is drawn as it goes.
  const auto first = Fill(64, 48, 0x11, 0x22, 0x33);
  w.Present(PixelView{first.data(), 64, 48, 64 * 4}, Rect{0, 0, 64, 48});
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  const auto second = Fill(64, 48, 0x44, 0x55, 0x66);
  w.Present(PixelView{second.data(), 64, 48, 64 * 4}, Rect{0, 0, 64, 48});
  EXPECT_EQ(ScreenPixel(sdl_->WindowId(), 5, 5), 0x665544u);
}

TEST_F(SdlPlatformTest, DesktopIsTrueColour) {
  const DisplayInfo d = p().window->Desktop();
  EXPECT_GT(d.width, 0);
  EXPECT_GE(d.bitsPerPixel, 15);
}

TEST_F(SdlPlatformTest, TimersAndIdleRunOnTheRealLoop) {
  EventLoop& loop = *p().loop;
  int ticks = 0, idles = 0;
  const TimerId t = loop.CreateTimer([&] {
    if (++ticks == 3) loop.Quit();
  });
  loop.SetTimerInterval(t, 5);
  loop.SetTimerEnabled(t, true);
  loop.SetIdleHandler([&](bool&) { ++idles; });
  const Tick start = p().clock->Now();
  loop.RunUntil(start + 5000);  // a safety bound; the third tick quits
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(TickDiff(p().clock->Now(), start), 14);
  EXPECT_GE(idles, 1);
}

TEST_F(SdlPlatformTest, OsEventsBecomeEngineEvents) {
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  const Uint32 id = sdl_->WindowId();
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = id;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&ev);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "a\xE3\x81\x82", sizeof text.text.text);  // "aあ"
  SDL_PushEvent(&text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&key);
  for (int i = 0; i < 2; ++i) {
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = static_cast<Uint8>(i + 1);
    click.button.x = 5;
    click.button.y = 6;
    SDL_PushEvent(&click);
  }
  p().loop->ProcessMessages();

  std::vector<EventKind> kinds;
  for (const auto& e : seen) kinds.push_back(e.kind);
  const std::vector<EventKind> want = {
      EventKind::CloseRequest, EventKind::Wheel,    EventKind::Char,      EventKind::Char,
      EventKind::Char,         EventKind::KeyDown,  EventKind::Char,      EventKind::MouseDown,
      EventKind::DoubleClick,  EventKind::MouseDown};
  ASSERT_EQ(kinds, want);
  EXPECT_EQ(seen[1].wheelDelta, 240);
  EXPECT_EQ(seen[2].ch, 'a');
  EXPECT_EQ(seen[3].ch, 0x82);  // あ in CP932: 0x82 0xA0, lead byte first
  EXPECT_EQ(seen[4].ch, 0xA0);
  EXPECT_EQ(seen[5].key, VK_RETURN);
  EXPECT_EQ(seen[6].ch, 13);
  EXPECT_EQ(seen[7].shift & kDoubleClick, 0);
  EXPECT_EQ(seen[9].shift & kDoubleClick, kDoubleClick);
  EXPECT_EQ(seen[9].x, 5);
  EXPECT_EQ(seen[9].y, 6);
}

TEST_F(SdlPlatformTest, KeysCarryGenericModifierCodesAndButtonsTheWindowsNumbers) {
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  auto key = [](Uint32 type, SDL_Scancode sc, Uint16 mod) {
    SDL_Event k{};
    k.type = type;
    k.key.keysym.scancode = sc;
    k.key.keysym.mod = mod;
    SDL_PushEvent(&k);
  };
  key(SDL_KEYDOWN, SDL_SCANCODE_RALT, KMOD_RALT);
  key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT);
  key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, 0);  // unmapped keys are dropped
  key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, KMOD_NONE);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_X1;  // no Windows counterpart the engine knows: dropped
  SDL_PushEvent(&b);
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.clicks = 2;  // a right double press is no double click
  SDL_PushEvent(&b);
  p().loop->ProcessMessages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].key, VK_MENU);
  EXPECT_EQ(seen[0].shift, kAltKey);
  EXPECT_EQ(seen[1].key, VK_F4);
  EXPECT_EQ(seen[1].shift, kAltKey);
  EXPECT_EQ(seen[2].kind, EventKind::KeyUp);
  EXPECT_EQ(seen[2].key, VK_SHIFT);
  EXPECT_EQ(seen[3].kind, EventKind::MouseDown);
  EXPECT_EQ(static_cast<int>(seen[3].button), 1);
}

TEST_F(SdlPlatformTest, FullScreenSwitchesAndMapsThePointerThroughTheLetterbox) {
  Window& w = *p().window;
  w.SetClientSize({64, 32});  // wider than the desktop's 4:3, so there are bars
  w.Show();
  const Point before = w.Position();
  if (!w.SetFullScreen(true)) {
    EXPECT_FALSE(w.IsFullScreen());  // a refusal leaves the window as it was
    EXPECT_EQ(w.Position(), before);
    return;
  }
  EXPECT_TRUE(w.IsFullScreen());
  const auto green = Fill(64, 32, 0, 0xFF, 0);
  w.Present(PixelView{green.data(), 64, 32, 64 * 4}, Rect{0, 0, 64, 32});
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  ASSERT_GT(size.height, 32);
  const Rect vp = LetterboxViewport({64, 32}, size);
  ASSERT_GT(vp.top, 0);
  EXPECT_EQ(frame[static_cast<size_t>(vp.top) * size.width + vp.left], 0x00FF00u);
  EXPECT_EQ(frame[static_cast<size_t>(vp.bottom - 1) * size.width + vp.right - 1], 0x00FF00u);
  EXPECT_EQ(frame[static_cast<size_t>(vp.top - 1) * size.width + vp.left], 0u);  // the bar
  EXPECT_EQ(frame[static_cast<size_t>(vp.bottom) * size.width + vp.left], 0u);
  // The pointer set and read in stage pixels goes through the same letterbox.
  for (const Point at : {Point{40, 30}, Point{0, 0}, Point{63, 31}}) {
    p().input->SetCursorPosition(at);
    SDL_PumpEvents();
    EXPECT_EQ(p().input->CursorPosition(), at);
  }
  // So do the mouse events.
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONUP;
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.windowID = sdl_->WindowId();
  const Point out = StageToOutput({10, 5}, {64, 32}, vp);
  click.button.x = out.x;
  click.button.y = out.y;
  SDL_PushEvent(&click);
  p().loop->ProcessMessages();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().kind, EventKind::MouseUp);
  EXPECT_EQ(seen.back().button, MouseButton::Right);
  EXPECT_EQ((Point{seen.back().x, seen.back().y}), (Point{10, 5}));

  EXPECT_TRUE(w.SetFullScreen(false));
  EXPECT_FALSE(w.IsFullScreen());
  EXPECT_EQ(w.ClientSize(), (Size{64, 32}));
}

TEST_F(SdlPlatformTest, StageBoundsPlaceTheStageInTheClientArea) {
  // A 64 x 32 client area, the stage 40 x 20 at (8, 6), grey around it.
  Window& w = *p().window;
  w.SetClientSize({64, 32});
  w.Show();
  w.SetStageBounds(Rect{8, 6, 48, 26}, 0x404040);
  const auto green = Fill(40, 20, 0, 0xFF, 0);
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    if (fullScreen && !w.SetFullScreen(true)) return;  // refused: nothing more to see
    w.Present(PixelView{green.data(), 40, 20, 40 * 4}, Rect{0, 0, 64, 32});  // clipped to the stage
    std::vector<uint32_t> frame;
    Size size;
    ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
    const Rect vp = fullScreen ? LetterboxViewport({64, 32}, size) : Rect{0, 0, 64, 32};
    // A client pixel's middle on the output.
    auto at = [&](int x, int y) {
      const Point o = StageToOutput({x, y}, {64, 32}, vp), next = StageToOutput({x + 1, y + 1}, {64, 32}, vp);
      return frame[static_cast<size_t>((o.y + next.y) / 2) * size.width + (o.x + next.x) / 2];
    };
    // Scaled, the pixels at the stage's edges are filtered with their
    // neighbours; one pixel in they are the stage's or the background's.
    struct Case {
      int x, y;
      uint32_t colour;
      bool edge;
    } cases[] = {{8, 6, 0x00FF00, true},   {47, 25, 0x00FF00, true}, {7, 6, 0x404040, true},
                 {8, 5, 0x404040, true},   {48, 25, 0x404040, true}, {47, 26, 0x404040, true},
                 {9, 7, 0x00FF00, false},  {46, 24, 0x00FF00, false}, {20, 10, 0x00FF00, false},
                 {6, 7, 0x404040, false},  {49, 24, 0x404040, false}, {20, 4, 0x404040, false},
                 {20, 27, 0x404040, false}, {0, 0, 0x404040, false},  {63, 31, 0x404040, false}};
    for (const Case& c : cases) {
      if (fullScreen && c.edge) continue;
      EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
  }
  EXPECT_TRUE(w.SetFullScreen(false));
}

TEST_F(SdlPlatformTest, MenuBandLiesAboveTheStage) {
  ASSERT_NE(p().menuBar, nullptr);
  SDL_Window* sw = SDL_GetWindowFromID(sdl_->WindowId());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(sw, &ww, &wh);
  EXPECT_EQ(wh, 48);  // no menus, no band
  MenuView file;
  file.caption = "File";
  file.items.push_back(MenuItemView{"Open", true, false, 7});
  p().menuBar->SetMenus({file});
  const int band = p().menuBar->BandHeight();
  ASSERT_GT(band, 0);
  SDL_GetWindowSize(sw, &ww, &wh);
  EXPECT_EQ(ww, 64);
  EXPECT_EQ(wh, 48 + band);
  EXPECT_EQ(p().window->ClientSize(), (Size{64, 48}));  // the stage keeps its size
  p().window->Show();
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return true;
  });
  for (int y : {band / 2, band + 5}) {  // on the bar: the bar's alone; below it: stage row 5
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = sdl_->WindowId();
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    click.button.x = 9;
    click.button.y = y;
    SDL_PushEvent(&click);
  }
  p().loop->ProcessMessages();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, EventKind::MouseDown);
  EXPECT_EQ((Point{seen[0].x, seen[0].y}), (Point{9, 5}));
  // The stage is drawn below the band.
  const auto green = Fill(64, 48, 0, 0xFF, 0);
  p().window->Present(PixelView{green.data(), 64, 48, 64 * 4}, Rect{0, 0, 64, 48});
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(sdl_->CaptureFrame(frame, size));
  ASSERT_EQ(size, (Size{64, 48 + band}));
  EXPECT_EQ(frame[static_cast<size_t>(band) * 64 + 3], 0x00FF00u);
  EXPECT_NE(frame[static_cast<size_t>(band / 2) * 64 + 60], 0x00FF00u);
  // Full screen has no band: the bar becomes a strip over the picture.
  p().menuBar->SetStripMode(true);
  ASSERT_TRUE(p().window->SetFullScreen(true));
  EXPECT_TRUE(p().window->SetFullScreen(false));
  p().menuBar->SetStripMode(false);
  SDL_GetWindowSize(sw, &ww, &wh);
  EXPECT_EQ(wh, 48 + band);
  p().menuBar->SetMenus({});
  SDL_GetWindowSize(sw, &ww, &wh);
  EXPECT_EQ(wh, 48);
}

// The bar's font has the glyphs of every caption it shows: characters that
// a later menu brings are added to it, the ones it had stay.
TEST_F(SdlPlatformTest, MenuFontCoversTheCaptionsCharacters) {
  SdlPlatform* bar = sdl_.get();
  p().window->Show();
  MenuView file;
  file.caption = "\x83\x74\x83\x40\x83\x43\x83\x8B";  // "ファイル" in CP932
  file.items.push_back(MenuItemView{"Open", true, false, 7});
  p().menuBar->SetMenus({file});
  p().window->Update();
  EXPECT_TRUE(bar->MenuHasGlyph(0x30D5));  // フ
  EXPECT_TRUE(bar->MenuHasGlyph('O'));
  EXPECT_TRUE(bar->MenuHasGlyph('?'));  // ImGui's fallback, for a character the face lacks
  EXPECT_FALSE(bar->MenuHasGlyph(0x30B2));  // ゲ: no caption has it yet
  EXPECT_FALSE(bar->MenuHasGlyph('Z'));
  MenuView game;
  game.caption = "\x83\x51\x81\x5B\x83\x80";  // "ゲーム"
  p().menuBar->SetMenus({file, game});
  p().window->Update();
  for (const uint32_t c : {0x30D5u, 0x30B2u, 0x30FCu, 0x30E0u}) EXPECT_TRUE(bar->MenuHasGlyph(c)) << std::hex << c;
  // A menu item's caption counts as well; runs of neighbouring characters
  // across a word of the character set ("タダ": U+30BF, U+30C0) and Latin
  // letters no caption had.
  file.items.push_back(MenuItemView{"\x8F\x49\x97\xB9 \x83\x5E\x83\x5F Zip", true, false, 8});  // "終了 タダ Zip"
  p().menuBar->SetMenus({file, game});
  p().window->Update();
  for (const uint32_t c : {0x7D42u, 0x4E86u, 0x30BFu, 0x30C0u, 0x30B2u, uint32_t{'Z'}, uint32_t{'i'}, uint32_t{'p'}})
    EXPECT_TRUE(bar->MenuHasGlyph(c)) << std::hex << c;
}

// Keys as SDL reports them: "a+", "a-" Alt down and up, "r", "l", "d",
// "u" the arrows, "n" Enter, "s" Space, "e" Esc (down and up), "x" the X key.
void PushKeys(uint32_t windowId, std::string_view keys) {
  auto push = [&](Uint32 type, SDL_Keycode sym, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == 'a') {
      push(keys[i + 1] == '+' ? SDL_KEYDOWN : SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT);
      ++i;
      continue;
    }
    SDL_Keycode sym = SDLK_x;
    SDL_Scancode code = SDL_SCANCODE_X;
    switch (keys[i]) {
      case 'r': sym = SDLK_RIGHT; code = SDL_SCANCODE_RIGHT; break;
      case 'l': sym = SDLK_LEFT; code = SDL_SCANCODE_LEFT; break;
      case 'd': sym = SDLK_DOWN; code = SDL_SCANCODE_DOWN; break;
      case 'u': sym = SDLK_UP; code = SDL_SCANCODE_UP; break;
      case 'n': sym = SDLK_RETURN; code = SDL_SCANCODE_RETURN; break;
      case 's': sym = SDLK_SPACE; code = SDL_SCANCODE_SPACE; break;
      case 'e': sym = SDLK_ESCAPE; code = SDL_SCANCODE_ESCAPE; break;
      default: break;
    }
    push(SDL_KEYDOWN, sym, code);
    push(SDL_KEYUP, sym, code);
  }
}

TEST_F(SdlPlatformTest, AltGivesTheMenuBarTheKeyboard) {
  MenuView file, edit, help;
  file.caption = "File";
  file.items = {MenuItemView{"Open", true, false, 1}, MenuItemView{"Save", true, false, 2}};
  edit.caption = "Edit";
  edit.items = {MenuItemView{"Copy", true, false, 11}, MenuItemView{"-", true, false, 0},
                MenuItemView{"Paste", true, false, 13}};
  help.caption = "Help";
  help.enabled = false;
  help.items = {MenuItemView{"About", true, false, 21}};
  p().menuBar->SetMenus({file, edit, help});
  p().window->Show();
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return true;
  });
  // What the engine is given of a series of keys: the picks, and the keys
  // other than Alt that reach it.
  struct Case {
    const char* keys;
    std::vector<uint32_t> picks;
    int gameKeys;
  } cases[] = {
      {"a+a-dn", {1}, 0},       // Alt, Down opens File, Enter picks its first item
      {"a+a-rdn", {11}, 0},     // Right to Edit, Down, Enter
      {"a+a-rddn", {13}, 0},    // the separator is stepped over
      {"a+a-rds", {11}, 0},     // Space picks too
      {"a+a-rrdn", {1}, 0},     // Help is greyed: Right wraps to File (or stays)
      {"a+a-dee", {}, 0},       // Esc closes the menu, Esc again leaves the bar
      {"a+a-dee" "n", {}, 1},   // ... after which Enter is the game's
      {"a+a-a+a-n", {}, 1},     // Alt again leaves the bar
      {"a+xa-n", {}, 2},        // Alt with another key is no menu key
      {"n", {}, 1},             // without Alt the keys are the game's
      {"a+a-dnn", {1}, 1},      // after a pick the keyboard is the game's again
  };
  for (const Case& c : cases) {
    seen.clear();
    PushKeys(sdl_->WindowId(), c.keys);
    // A pump ends after each Alt press, so that the game answers it first.
    for (int i = 0; i < 4; ++i) p().loop->ProcessMessages();
    std::vector<uint32_t> picks;
    int gameKeys = 0;
    for (const InputEvent& e : seen) {
      if (e.kind == EventKind::MenuCommand) picks.push_back(e.tag);
      if (e.kind == EventKind::KeyDown && e.key != VK_MENU) ++gameKeys;
    }
    if (std::string_view(c.keys) == "a+a-rrdn") {
      ASSERT_EQ(picks.size(), 1u) << c.keys;  // the greyed menu is never opened
      EXPECT_NE(picks[0], 21u) << c.keys;
    } else {
      EXPECT_EQ(picks, c.picks) << c.keys;
    }
    EXPECT_EQ(gameKeys, c.gameKeys) << c.keys;
    // Whatever happened, the next case starts with the keyboard on the game.
    PushKeys(sdl_->WindowId(), "ee");
    for (int i = 0; i < 2; ++i) p().loop->ProcessMessages();
  }
  // The strip of full screen takes the keyboard only while it shows: kept
  // away by the game, the keys stay the game's; shown by the game's answer
  // to Alt, Alt gives it the keyboard as the band does.
  p().menuBar->SetStripMode(true);
  for (bool shownOnAlt : {false, true}) {
    p().menuBar->SetStripShown(false);
    p().loop->SetEventHandler([&](const InputEvent& e) {
      seen.push_back(e);
      if (e.kind == EventKind::KeyDown && e.key == VK_MENU && shownOnAlt) p().menuBar->SetStripShown(true);
      return true;
    });
    seen.clear();
    PushKeys(sdl_->WindowId(), "a+a-dn");
    for (int i = 0; i < 3; ++i) p().loop->ProcessMessages();
    int picks = 0, gameKeys = 0;
    for (const InputEvent& e : seen) {
      picks += e.kind == EventKind::MenuCommand;
      gameKeys += e.kind == EventKind::KeyDown && e.key != VK_MENU;
    }
    EXPECT_EQ(picks, shownOnAlt ? 1 : 0) << shownOnAlt;
    EXPECT_EQ(gameKeys, shownOnAlt ? 0 : 2) << shownOnAlt;
    PushKeys(sdl_->WindowId(), "ee");
    p().loop->ProcessMessages();
  }
  p().menuBar->SetStripMode(false);
  p().menuBar->SetMenus({});
}

TEST_F(SdlPlatformTest, KeyStateFollowsTheKeyboard) {
  EXPECT_FALSE(p().input->IsKeyDown(VK_SHIFT));
  EXPECT_FALSE(p().input->IsKeyDown(VK_LBUTTON));
}

TEST_F(SdlPlatformTest, MessageBoxWithoutADisplayAnswersWithWhatChangesNothing) {
  EXPECT_EQ(p().dialogs->ShowMessage("x", "y", MessageButtons::OkCancel, MessageIcon::Question),
            MessageAnswer::Cancel);
  EXPECT_EQ(p().dialogs->ShowMessage("x", "y", MessageButtons::Ok, MessageIcon::Error), MessageAnswer::Ok);
  p().dialogs->MessageBeep(BeepKind::Error);
}

// The variable list is a window of its own that exists only once the listing
// shows; SDL's events go by their window id: the list's to the list alone,
// everything else (the game's, and those of no window) to the game.
TEST_F(SdlPlatformTest, VariableListWindowTakesOnlyItsOwnEvents) {
  std::vector<InputEvent> seen;
  p().loop->SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  VariableListWindow& list = *p().variableList;
  EXPECT_EQ(sdl_->VariableListWindowId(), 0u);  // not made before it shows
  int closes = 0;
  list.valueOf = [](bool, size_t row) { return std::to_string(row); };
  list.closed = [&] {
    ++closes;
    list.Hide();
  };
  list.SetRows(VariableGridView{false, {}}, VariableGridView{true, {"hp", "mp"}}, "GameInit");
  list.Show();
  const Uint32 listId = sdl_->VariableListWindowId();
  const Uint32 gameId = sdl_->WindowId();
  ASSERT_NE(listId, 0u);
  ASSERT_NE(listId, gameId);
  auto key = [](Uint32 window, SDL_Scancode sc) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = window;
    k.key.keysym.scancode = sc;
    SDL_PushEvent(&k);
    k.type = SDL_KEYUP;
    SDL_PushEvent(&k);
  };
  key(listId, SDL_SCANCODE_A);
  key(gameId, SDL_SCANCODE_B);
  key(0, SDL_SCANCODE_C);  // no window has the keyboard: the game's
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = listId;
  SDL_strlcpy(text.text.text, "42", sizeof text.text.text);
  SDL_PushEvent(&text);
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event click{};
    click.type = type;
    click.button.windowID = listId;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    SDL_PushEvent(&click);
  }
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = listId;
  wheel.wheel.y = 1;
  wheel.wheel.preciseY = 1.0f;
  SDL_PushEvent(&wheel);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = listId;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  p().loop->ProcessMessages();

  std::vector<std::pair<EventKind, uint16_t>> got;
  for (const InputEvent& e : seen) got.emplace_back(e.kind, e.key);
  const std::vector<std::pair<EventKind, uint16_t>> want = {
      {EventKind::KeyDown, 'B'}, {EventKind::KeyUp, 'B'}, {EventKind::KeyDown, 'C'}, {EventKind::KeyUp, 'C'}};
  EXPECT_EQ(got, want);
  // Its close button is its own too: the engine hears of it only through
  // the callback, never as a close request of the game.
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(list.shown());

  // Hidden, it is shown again on the next listing; the game's events still
  // go to the game.
  seen.clear();
  list.Show();
  EXPECT_EQ(sdl_->VariableListWindowId(), listId);
  key(gameId, SDL_SCANCODE_D);
  p().loop->ProcessMessages();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].key, 'D');
}

TEST(VariableListRouting, EventsByTheirWindow) {
  struct Case {
    Uint32 type;
    std::optional<Uint32> window;
  };
  const Case cases[] = {
      {SDL_KEYDOWN, 7}, {SDL_KEYUP, 7}, {SDL_TEXTINPUT, 7}, {SDL_MOUSEMOTION, 7}, {SDL_MOUSEBUTTONDOWN, 7},
      {SDL_MOUSEBUTTONUP, 7}, {SDL_MOUSEWHEEL, 7}, {SDL_WINDOWEVENT, 7}, {SDL_QUIT, std::nullopt},
      {SDL_RENDER_DEVICE_RESET, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SDL_Event ev{};
    ev.type = c.type;
    switch (c.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: ev.key.windowID = 7; break;
      case SDL_TEXTINPUT: ev.text.windowID = 7; break;
      case SDL_MOUSEMOTION: ev.motion.windowID = 7; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: ev.button.windowID = 7; break;
      case SDL_MOUSEWHEEL: ev.wheel.windowID = 7; break;
      case SDL_WINDOWEVENT: ev.window.windowID = 7; break;
      default: break;
    }
    EXPECT_EQ(EventWindowId(ev), c.window);
  }
}

TEST(DoubleClick, EverySecondPressOfASeries) {
  EXPECT_FALSE(IsDoubleClickCount(1));
  EXPECT_TRUE(IsDoubleClickCount(2));
  EXPECT_FALSE(IsDoubleClickCount(3));
  EXPECT_TRUE(IsDoubleClickCount(4));
}

}  // namespace
}  // namespace zuk::platform::sdl
