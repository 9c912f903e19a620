#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "base/zeroed_buffer.h"
#include "platform/sdl/imgui_dialog_layer.h"
#include "platform/sdl/imgui_menu_bar.h"
#include "platform/sdl/imgui_settings_views.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_mixer.h"
#include "platform/sdl/sdl_variable_list_window.h"

namespace zuk::platform::sdl {

namespace {

bool IsHeadlessDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && (std::strcmp(d, "dummy") == 0 || std::strcmp(d, "offscreen") == 0);
}

// True when SDL_VIDEODRIVER names the headless driver that SDL is using.
bool HeadlessDriverAsked() {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  const char* d = SDL_GetCurrentVideoDriver();
  if (!wanted || !d) return false;
  // The variable may list several drivers, separated by commas.
  const std::string list = std::string(",") + wanted + ",";
  return list.find(std::string(",") + d + ",") != std::string::npos;
}

ShiftState ModShift(SDL_Keymod mod) {
  ShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= kShiftKey;
  if (mod & KMOD_CTRL) s |= kCtrlKey;
  if (mod & KMOD_ALT) s |= kAltKey;
  return s;
}

ShiftState ButtonShift(Uint32 buttons) {
  ShiftState s = 0;
  if (buttons & SDL_BUTTON_LMASK) s |= kLeftButton;
  if (buttons & SDL_BUTTON_RMASK) s |= kRightButton;
  if (buttons & SDL_BUTTON_MMASK) s |= kMiddleButton;
  return s;
}

// The pixel format of the window's textures (see NewTexture).
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGB888;

class SdlWindow final : public Window {
 public:
  ~SdlWindow() override {
    if (panel_) SDL_DestroyTexture(panel_);
    if (backdrop_) SDL_DestroyTexture(backdrop_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  bool Open(Size stage, std::string* error) {
    stage_ = {std::max(1, stage.width), std::max(1, stage.height)};
    window_ = SDL_CreateWindow("ZUKEngine", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, stage_.width,
                               stage_.height, SDL_WINDOW_HIDDEN);
    if (!window_) return Fail(error, "SDL_CreateWindow");
    // Flags 0: the first renderer that works, so the software renderer
    // serves where there is no accelerated one (the dummy driver).
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return Fail(error, "SDL_CreateRenderer");
    // The software renderer's textures are pictures in memory that no
    // device can lose: they need no copy of their own.
    SDL_RendererInfo info;
    keepsCopy_ = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    if (!MakeTexture()) return Fail(error, "SDL_CreateTexture");
    RequestRender();
    return true;
  }

  // The menu bar drawn over this window; its band lies above the stage.
  void AttachMenuBar(ImGuiMenuBar* bar) { bar_ = bar; }
  // The bar changed: the window grows or shrinks by the band.
  void MenuBarChanged() {
    const int band = bar_ ? bar_->BandHeight() : 0;
    if (band != band_) {
      band_ = band;
      if (!fullScreen_) SDL_SetWindowSize(window_, stage_.width, stage_.height + band_);
    }
    RequestRender();
  }
  int band() const { return fullScreen_ ? 0 : band_; }

  bool SetClientSize(Size size) override {
    const Size want{std::max(1, size.width), std::max(1, size.height)};
    // A picture of this size that nothing has drawn on yet is black already:
    // it stays, with its texture.
    if (texture_ && !shadowDrawn_ && want.width == stage_.width && want.height == stage_.height &&
        (!keepsCopy_ || !shadow_.empty())) {
      if (!fullScreen_) SDL_SetWindowSize(window_, stage_.width, stage_.height + band_);
      RequestRender();
      return true;
    }
    // The texture and the picture copy of the new size first: when either
    // cannot be made, the window keeps its size, texture and picture.
    SDL_Texture* texture = FitsRenderer(want) ? NewTexture(want) : nullptr;
    if (!texture) return false;
    ZeroedBuffer shadow(keepsCopy_ ? static_cast<size_t>(want.width) * want.height * 4 : 0);
    if (keepsCopy_ && shadow.empty()) {
      SDL_DestroyTexture(texture);
      return false;
    }
    const Size before = stage_;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = texture;
    shadow_ = std::move(shadow);
    shadowDrawn_ = false;
    stage_ = want;
    ClearTexture();
    if (!fullScreen_) {
      SDL_SetWindowSize(window_, stage_.width, stage_.height + band_);
      // The window grows out of the centred splash: centre it again so that
      // a large stage does not hang over the screen's edge.
      if (before.width != stage_.width || before.height != stage_.height)
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    RequestRender();
    return true;
  }
  Size ClientSize() const override { return stage_; }

  void Present(const PixelView& stage, const Rect& rect) override {
    // The stage's rectangle goes to its place in the client area.
    const Rect b = bounds_ ? *bounds_ : Rect{0, 0, stage_.width, stage_.height};
    Rect r = Intersect(rect, Rect{0, 0, stage.width, stage.height});
    r = Intersect(r, Rect{0, 0, b.width(), b.height()});
    r = Intersect(Rect{r.left + b.left, r.top + b.top, r.right + b.left, r.bottom + b.top},
                  Rect{0, 0, stage_.width, stage_.height});
    if (r.empty() || !stage.pixels) return;
    const uint8_t* from = stage.row(r.top - b.top) + static_cast<size_t>(r.left - b.left) * 4;
    const size_t rowBytes = static_cast<size_t>(r.width()) * 4;
    if (!keepsCopy_) {
      // Straight into the texture; a picture known to be black is written
      // as black, without reading its memory.
      if (!texture_) return;
      shadowDrawn_ = true;
      const SDL_Rect sr{r.left, r.top, r.width(), r.height()};
      void* pixels = nullptr;
      int pitch = 0;
      if (stage.zero && SDL_LockTexture(texture_, &sr, &pixels, &pitch) == 0) {
        for (int y = 0; y < r.height(); ++y)
          std::memset(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, 0, rowBytes);
        SDL_UnlockTexture(texture_);
      } else {
        SDL_UpdateTexture(texture_, &sr, from, stage.stride);
      }
      RequestRender();
      return;
    }
    // The picture copy always has the client size; never copy past it.
    if (shadow_.size() < static_cast<size_t>(stage_.width) * stage_.height * 4) return;
    shadowDrawn_ = true;
    for (int y = r.top; y < r.bottom; ++y) {
      uint8_t* to = shadow_.data() + (static_cast<size_t>(y) * stage_.width + r.left) * 4;
      if (stage.zero) std::memset(to, 0, rowBytes);
      else std::memcpy(to, from + static_cast<size_t>(y - r.top) * stage.stride, rowBytes);
    }
    Upload(r);
    RequestRender();
  }

  void Update() override { FlushRender(); }

  void SetStageBounds(const Rect& bounds, uint32_t background) override {
    bounds_ = bounds;
    const uint8_t px[4] = {static_cast<uint8_t>(background), static_cast<uint8_t>(background >> 8),
                           static_cast<uint8_t>(background >> 16), 0};
    shadowDrawn_ = true;
    if (!keepsCopy_) {
      FillTexture(px);
    } else {
      for (size_t i = 0; i + 4 <= shadow_.size(); i += 4) std::memcpy(shadow_.data() + i, px, 4);
      Upload(Rect{0, 0, stage_.width, stage_.height});
    }
    RequestRender();
  }

  void SetCaption(std::string_view cp932) override {
    SDL_SetWindowTitle(window_, Cp932ToUtf8Lossy(cp932).c_str());
  }
  void SetPosition(Point p) override { SDL_SetWindowPosition(window_, p.x, p.y); }
  Point Position() const override {
    Point p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    return p;
  }
  // Kept here as well: drivers without frames (dummy) ignore the request.
  void SetBordered(bool bordered) override {
    bordered_ = bordered;
    SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
  }
  bool IsBordered() const override { return bordered_; }
  void Show() override {
    SDL_ShowWindow(window_);
    RequestRender();
  }
  void Hide() override { SDL_HideWindow(window_); }
  bool IsVisible() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

  bool SetFullScreen(bool on) override {
    if (on == fullScreen_) return true;
    if (on) {
      SDL_GetWindowPosition(window_, &windowPos_.x, &windowPos_.y);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        // Put everything back: never leave a half-switched window.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, stage_.width, stage_.height + band_);
        SDL_SetWindowPosition(window_, windowPos_.x, windowPos_.y);
        RequestRender();
        return false;
      }
      fullScreen_ = true;
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, stage_.width, stage_.height + band_);
      SDL_SetWindowPosition(window_, windowPos_.x, windowPos_.y);
      fullScreen_ = false;
    }
    RequestRender();
    return true;
  }
  bool IsFullScreen() const override { return fullScreen_; }

  void SetBackdrop(const PixelView* picture) override {
    ReplaceTexture(backdrop_, picture);
    RequestRender();
  }

  void SetPanel(const PixelView* picture, Point at) override {
    if (ReplaceTexture(panel_, picture))
      panelRect_ = Rect{at.x, at.y, at.x + picture->width, at.y + picture->height};
    RequestRender();
  }

  void SetVsync(bool on) override { SDL_RenderSetVSync(renderer_, on ? 1 : 0); }

  DisplayInfo Desktop() const override {
    DisplayInfo info;
    int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0) index = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
      info.width = mode.w;
      info.height = mode.h;
      info.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
      // Some drivers report no format; a desktop that shows a window has at
      // least true colour today.
      if (info.bitsPerPixel == 0) info.bitsPerPixel = 24;
    }
    return info;
  }

  // Mouse positions: window coordinates to the stage, through the same
  // letterbox the picture is drawn with.
  // In a window the stage lies below the menu band.
  Point WindowToStage(Point p) const {
    if (!fullScreen_) return Point{p.x, p.y - band_};
    return OutputToStage(p, stage_, LetterboxViewport(stage_, WindowSize()));
  }
  Point StageToWindow(Point p) const {
    if (!fullScreen_) return Point{p.x, p.y + band_};
    return StageToOutput(p, stage_, LetterboxViewport(stage_, WindowSize()));
  }

  // A modal view drawn over the picture (a message box), while it is up.
  void SetOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }

  // The stage (letterboxed in full screen) and the menu band, not presented.
  void DrawPicture() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Size out;
    SDL_GetRendererOutputSize(renderer_, &out.width, &out.height);
    const Rect vp = StageViewport(out);
    if (!fullScreen_ && out.width == stage_.width && out.height == stage_.height + band_) {
      // In a window of its own size the stage covers everything below the
      // menu band: only the band is cleared (the bar draws over it).
      if (band_ > 0) {
        const SDL_Rect band{0, 0, out.width, band_};
        SDL_RenderFillRect(renderer_, &band);
      }
    } else {
      SDL_RenderClear(renderer_);
    }
    const SDL_Rect dst{vp.left, vp.top, vp.width(), vp.height()};
    if (fullScreen_ && backdrop_) SDL_RenderCopy(renderer_, backdrop_, nullptr, nullptr);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    if (panel_) {
      // On the stage (where it lies in the client area), scaled with it in
      // full screen.
      const Rect b = bounds_ ? *bounds_ : Rect{0, 0, stage_.width, stage_.height};
      const double sx = static_cast<double>(vp.width()) / stage_.width;
      const double sy = static_cast<double>(vp.height()) / stage_.height;
      const SDL_Rect p{vp.left + static_cast<int>((b.left + panelRect_.left) * sx),
                       vp.top + static_cast<int>((b.top + panelRect_.top) * sy),
                       static_cast<int>(panelRect_.width() * sx), static_cast<int>(panelRect_.height() * sy)};
      SDL_RenderCopy(renderer_, panel_, nullptr, &p);
    }
    if (bar_) bar_->Draw();
  }

  // Draws and presents the window now.
  void Render() {
    if (!renderer_) return;
    renderPending_ = false;
    lastRender_ = SDL_GetTicks64();
    DrawPicture();
    if (overlay_) overlay_();
    SDL_RenderPresent(renderer_);
  }

  // A change to show. Changes come in runs (a message draws its window, then
  // its text; a size change, then the bar): they are drawn together when the
  // engine next takes its events, waits or spins on the clock (FlushRender),
  // so the picture is on the screen before anything waits for the player.
  // A run longer than a frame is drawn as it goes, at least once a frame.
  void RequestRender() {
    renderPending_ = true;
    if (SDL_GetTicks64() - lastRender_ >= kLongestHoldMs) Render();
  }
  // Draws the changes held back, if any.
  void FlushRender() {
    if (renderPending_) Render();
  }

  // A lost device loses the texture's contents; the shadow copy has them.
  void RestoreTexture() {
    MakeTexture(false);
    Upload(Rect{0, 0, stage_.width, stage_.height});
    Render();
  }

  bool Capture(std::vector<uint32_t>& pixels, Size& size) {
    DrawPicture();
    if (overlay_) overlay_();
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                        size.width * 4);
    SDL_RenderPresent(renderer_);
    for (auto& p : pixels) p &= 0x00FFFFFF;
    return rc == 0;
  }

  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  Uint32 windowId() const { return SDL_GetWindowID(window_); }

 private:
  // `texture` becomes a copy of `picture` (none for nullptr); true when it
  // holds one.
  bool ReplaceTexture(SDL_Texture*& texture, const PixelView* picture) {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0) return false;
    texture = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, picture->width,
                                picture->height);
    if (!texture) return false;
    // Opaque pictures: their fourth byte is not an opacity.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_UpdateTexture(texture, nullptr, picture->pixels, picture->stride);
    return true;
  }

  static bool Fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
  }

  Rect StageViewport(Size out) const {
    return fullScreen_ ? LetterboxViewport(stage_, out) : Rect{0, band_, stage_.width, band_ + stage_.height};
  }

  Size WindowSize() const {
    Size s;
    SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
  }

  // The largest texture the renderer can make; renderers that name no limit
  // (the software one) get a limit of their own, so that a size from game
  // data can never ask for gigabytes.
  bool FitsRenderer(Size size) const {
    constexpr int kOwnLimit = 16384;
    SDL_RendererInfo info;
    int maxW = kOwnLimit, maxH = kOwnLimit;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
      if (info.max_texture_width > 0) maxW = std::min(maxW, info.max_texture_width);
      if (info.max_texture_height > 0) maxH = std::min(maxH, info.max_texture_height);
    }
    return size.width <= maxW && size.height <= maxH;
  }

  SDL_Texture* NewTexture(Size size) {
    // RGB888 is stored as the bytes B, G, R, X on a little-endian machine:
    // exactly the engine's pixels, so rows are copied without conversion,
    // and the fourth byte (not an opacity) is ignored. It is also the format
    // of the software renderer's window surface, which it then copies whole
    // rows into (with ARGB8888 every pixel went through a conversion).
    SDL_Texture* t = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, size.width,
                                       size.height);
    if (!t) return nullptr;
    // The engine's fourth byte is not an opacity.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    // Full screen scales by uneven factors (2.25 for 640 x 480 on 1080 lines);
    // filtering looks like a monitor scaling a changed display mode would.
    // At 1:1 in a window it changes nothing.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }

  bool MakeTexture(bool clear = true) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = FitsRenderer(stage_) ? NewTexture(stage_) : nullptr;
    if (!texture_) return false;
    if (clear) {
      shadow_ = ZeroedBuffer(keepsCopy_ ? static_cast<size_t>(stage_.width) * stage_.height * 4 : 0);
      if (keepsCopy_ && shadow_.empty()) return false;
      shadowDrawn_ = false;
      ClearTexture();
    }
    return true;
  }

  // A new texture's pixels are not defined on every renderer: it is made
  // black through a lock, which does not read the picture copy (black too,
  // and its pages untouched until the stage is first drawn).
  void ClearTexture() {
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 0};
    FillTexture(kBlack);
  }

  // Every pixel of the texture becomes `px` (B, G, R, X bytes).
  void FillTexture(const uint8_t px[4]) {
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture_ || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
      Upload(Rect{0, 0, stage_.width, stage_.height});
      return;
    }
    const bool black = (px[0] | px[1] | px[2] | px[3]) == 0;
    for (int y = 0; y < stage_.height; ++y) {
      uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch;
      if (black) std::memset(row, 0, static_cast<size_t>(stage_.width) * 4);
      else
        for (int x = 0; x < stage_.width; ++x) std::memcpy(row + static_cast<size_t>(x) * 4, px, 4);
    }
    SDL_UnlockTexture(texture_);
  }

  // The picture copy's rectangle into the texture (nothing without a copy).
  void Upload(const Rect& r) {
    if (!texture_ || r.empty() || shadow_.empty()) return;
    const SDL_Rect sr{r.left, r.top, r.width(), r.height()};
    SDL_UpdateTexture(texture_, &sr, shadow_.data() + (static_cast<size_t>(r.top) * stage_.width + r.left) * 4,
                      stage_.width * 4);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Size stage_;
  // The picture's copy, from which a lost texture is made again; only for
  // renderers whose textures can be lost (see keepsCopy_). Fresh zero pages
  // until the stage is first drawn.
  ZeroedBuffer shadow_;
  bool keepsCopy_ = true;
  bool shadowDrawn_ = false;  // something was drawn on the picture copy since it was made
  // Changes not drawn yet (see RequestRender), and when the window was last drawn.
  static constexpr Uint64 kLongestHoldMs = 16;
  bool renderPending_ = false;
  Uint64 lastRender_ = 0;
  bool fullScreen_ = false;
  bool bordered_ = true;
  Point windowPos_;
  ImGuiMenuBar* bar_ = nullptr;
  std::function<void()> overlay_;
  int band_ = 0;
  SDL_Texture* backdrop_ = nullptr;
  // The stage's place in the client area; none: all of it.
  std::optional<Rect> bounds_;
  SDL_Texture* panel_ = nullptr;
  Rect panelRect_;
};

class SdlEvents final : public EventSource, public Input {
 public:
  explicit SdlEvents(SdlWindow& window) : window_(window) {}

  void AttachMenuBar(ImGuiMenuBar* bar) { bar_ = bar; }
  void AttachVariableList(SdlVariableListWindow* list) { list_ = list; }

  void Pump(std::deque<InputEvent>& out) override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      // The variable list's own events (by window id) are its alone; the
      // rest, and whatever belongs to no window, go on to the game.
      if (list_ && list_->Owns(ev)) {
        list_->Feed(ev);
        continue;
      }
      if (bar_ && bar_->Feed(ev, WindowY(ev))) continue;  // the bar's alone
      Translate(ev, out);
      // The engine answers Alt (in full screen it shows the menu strip)
      // before the bar sees the release that may give it the keyboard.
      if (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
          (ev.key.keysym.sym == SDLK_LALT || ev.key.keysym.sym == SDLK_RALT))
        break;
    }
    // Its frame, and what a click there asked for (a row's edit, closing).
    if (list_) list_->Update();
    // The bar draws (and sees its clicks) in frames of its own; the clicks
    // reach the engine behind the frame that saw them.
    if (bar_ && bar_->dirty() && bar_->drawn()) window_.RequestRender();
    // What changed since the last pass (and what the events asked to be
    // drawn again) reaches the screen once.
    window_.FlushRender();
    if (!bar_) return;
    for (const uint32_t tag : bar_->TakeClicks()) {
      InputEvent e;
      e.kind = EventKind::MenuCommand;
      e.tag = tag;
      out.push_back(e);
    }
  }

  bool Wait(std::optional<uint32_t> timeoutMs) override {
    window_.FlushRender();  // nothing waits with a change not shown
    // Peek with a wait: the event stays queued for the next Pump.
    const int timeout = timeoutMs ? static_cast<int>(std::min<uint32_t>(*timeoutMs, 0x7FFFFFFF)) : -1;
    return SDL_WaitEventTimeout(nullptr, timeout) == 1;
  }

  bool IsKeyDown(uint16_t vk) override {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    switch (vk) {
      case VK_LBUTTON: return (buttons & SDL_BUTTON_LMASK) != 0;
      case VK_RBUTTON: return (buttons & SDL_BUTTON_RMASK) != 0;
      case VK_MBUTTON: return (buttons & SDL_BUTTON_MMASK) != 0;
      default: break;
    }
    int numKeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numKeys);
    int scancodes[4];
    const int n = std::min(ScancodesHolding(vk, scancodes, 4), 4);
    for (int i = 0; i < n; ++i)
      if (scancodes[i] > 0 && scancodes[i] < numKeys && state[scancodes[i]]) return true;
    return false;
  }

  Point CursorPosition() override {
    Point p;
    SDL_GetMouseState(&p.x, &p.y);
    return window_.WindowToStage(p);
  }

  void SetCursorPosition(Point p) override {
    const Point w = window_.StageToWindow(p);
    SDL_WarpMouseInWindow(window_.sdlWindow(), w.x, w.y);
  }

 private:
  void Translate(const SDL_Event& ev, std::deque<InputEvent>& out) {
    InputEvent e;
    switch (ev.type) {
      case SDL_QUIT:  // a signal such as SIGTERM: asked like the close button
        e.kind = EventKind::CloseRequest;
        e.tag = 1;
        out.push_back(e);
        return;
      case SDL_WINDOWEVENT:
        if (ev.window.windowID != window_.windowId()) return;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: e.kind = EventKind::CloseRequest; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = EventKind::FocusGained; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = EventKind::FocusLost; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            // The window keeps its own copy of the picture, so repainting
            // needs nothing from the engine (drawn at the end of the pass).
            window_.RequestRender();
            return;
          default: return;
        }
        out.push_back(e);
        return;
      case SDL_RENDER_DEVICE_RESET: window_.RestoreTexture(); return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const uint16_t vk = EventVk(VkFromScancode(ev.key.keysym.scancode));
        if (vk == 0) return;
        e.kind = ev.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        e.key = vk;
        e.shift = ModShift(static_cast<SDL_Keymod>(ev.key.keysym.mod));
        e.repeat = ev.key.repeat != 0;
        out.push_back(e);
        if (e.kind == EventKind::KeyDown) {
          lastKeyDown_ = vk;
          // Keys whose characters the text input does not report.
          if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB) {
            e.kind = EventKind::Char;
            e.ch = CharOfKey(vk, false);
            out.push_back(e);
          }
        }
        return;
      }
      case SDL_TEXTINPUT: {
        // One character at a time, so a character that CP932 lacks drops
        // alone; each CP932 byte is its own event.
        const std::string_view text(ev.text.text);
        for (size_t i = 0; i < text.size();) {
          size_t n = 1;
          const auto lead = static_cast<uint8_t>(text[i]);
          if (lead >= 0xF0) n = 4;
          else if (lead >= 0xE0) n = 3;
          else if (lead >= 0xC0) n = 2;
          n = std::min(n, text.size() - i);
          if (auto bytes = cp932::FromUtf8(text.substr(i, n))) {
            for (const char b : *bytes) {
              InputEvent c;
              c.kind = EventKind::Char;
              c.ch = static_cast<uint8_t>(b);
              c.key = lastKeyDown_;
              c.shift = ModShift(SDL_GetModState());
              out.push_back(c);
            }
          }
          i += n;
        }
        lastKeyDown_ = 0;
        return;
      }
      case SDL_MOUSEMOTION: {
        const Point p = window_.WindowToStage({ev.motion.x, ev.motion.y});
        e.kind = EventKind::MouseMove;
        e.x = p.x;
        e.y = p.y;
        e.shift = ModShift(SDL_GetModState()) | ButtonShift(ev.motion.state);
        out.push_back(e);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        switch (ev.button.button) {
          case SDL_BUTTON_LEFT: e.button = MouseButton::Left; break;
          case SDL_BUTTON_RIGHT: e.button = MouseButton::Right; break;
          case SDL_BUTTON_MIDDLE: e.button = MouseButton::Middle; break;
          default: return;
        }
        const Point p = window_.WindowToStage({ev.button.x, ev.button.y});
        e.x = p.x;
        e.y = p.y;
        e.shift = ModShift(SDL_GetModState()) | ButtonShift(SDL_GetMouseState(nullptr, nullptr));
        if (ev.type == SDL_MOUSEBUTTONDOWN && e.button == MouseButton::Left &&
            IsDoubleClickCount(ev.button.clicks)) {
          e.kind = EventKind::DoubleClick;
          out.push_back(e);
          e.shift |= kDoubleClick;
        }
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
        out.push_back(e);
        return;
      }
      case SDL_MOUSEWHEEL: {
        e.kind = EventKind::Wheel;
        e.wheelDelta = WheelDeltaFromNotches(ev.wheel.preciseY, ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
        if (e.wheelDelta == 0) return;
        Point p;
        SDL_GetMouseState(&p.x, &p.y);
        p = window_.WindowToStage(p);
        e.x = p.x;
        e.y = p.y;
        e.shift = ModShift(SDL_GetModState());
        out.push_back(e);
        return;
      }
      default: return;
    }
  }

  static int WindowY(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_MOUSEMOTION: return ev.motion.y;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: return ev.button.y;
      case SDL_MOUSEWHEEL: {
        int y = 0;
        SDL_GetMouseState(nullptr, &y);
        return y;
      }
      default: return 0;
    }
  }

  SdlWindow& window_;
  ImGuiMenuBar* bar_ = nullptr;
  SdlVariableListWindow* list_ = nullptr;
  uint16_t lastKeyDown_ = 0;
};

// The boxes are drawn by the engine (platform/sdl/imgui_dialog_layer.h);
// SDL's own message box, which X draws with core fonts that have no
// Japanese glyphs, serves only when no renderer can be made.
class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(SdlWindow& window, ImGuiDialogLayer& layer) : window_(window), layer_(layer) {}
  using Dialogs::ShowQuestion;

  MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons,
                            MessageIcon icon) override {
    return ShowQuestion(text, caption, ButtonsOf(buttons), DismissAnswer(buttons), icon);
  }

  MessageAnswer ShowQuestion(std::string_view text, std::string_view caption,
                             const std::vector<MessageAnswer>& answers, MessageAnswer dismissed,
                             MessageIcon icon, MessageAnswer preferred) override {
    const std::string utf8Text = Cp932ToUtf8Lossy(text);
    const std::string utf8Caption = Cp932ToUtf8Lossy(caption);
    // Every box is also a line on stderr, for a terminal or a launcher's log.
    std::string line = utf8Text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (utf8Caption.empty()) std::fprintf(stderr, "[message] %s\n", line.c_str());
    else std::fprintf(stderr, "[message] %s: %s\n", utf8Caption.c_str(), line.c_str());
    std::fflush(stderr);
    // Nobody could answer: the answer that changes nothing.
    if (IsHeadlessDriver() || answers.empty()) return dismissed;
    if (auto answer = RunMessageBox(layer_, utf8Text, utf8Caption, answers, dismissed, icon, preferred))
      return *answer;
    return SystemBox(utf8Text, utf8Caption, answers, dismissed, icon, preferred);
  }

  // Without a display nobody could choose: Cancel, nothing changes.
  bool ShowTypingConfig(TypingConfigView& view) override {
    if (IsHeadlessDriver()) return false;
    return RunTypingConfig(layer_, view).value_or(false);
  }
  bool ShowSoundConfig(SoundConfigView& view) override {
    if (IsHeadlessDriver()) return false;
    return RunSoundConfig(layer_, view).value_or(false);
  }
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt,
                                     std::string_view text) override {
    if (IsHeadlessDriver()) return std::nullopt;
    auto answer = RunTextQuery(layer_, Cp932ToUtf8Lossy(caption), Cp932ToUtf8Lossy(prompt), Cp932ToUtf8Lossy(text));
    if (!answer || !*answer) return std::nullopt;
    // Back to the engine's code page; a character it has not is no value.
    return cp932::FromUtf8(**answer);
  }

  // The tones come with the mixer; until then they are only noted.
  void MessageBeep(BeepKind kind) override {
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "MessageBeep %d", static_cast<int>(kind));
  }
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override {
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "Beep %u Hz %u ms", frequencyHz, durationMs);
  }

 private:
  MessageAnswer SystemBox(const std::string& utf8Text, const std::string& utf8Caption,
                          const std::vector<MessageAnswer>& answers, MessageAnswer dismissed, MessageIcon icon,
                          MessageAnswer preferred) {
    const bool preferredOffered = std::find(answers.begin(), answers.end(), preferred) != answers.end();
    std::vector<SDL_MessageBoxButtonData> data;
    for (const MessageAnswer a : answers) {
      SDL_MessageBoxButtonData b{};
      b.buttonid = static_cast<int>(a);
      b.text = ButtonLabel(a);
      if (a == (preferredOffered ? preferred : answers.front())) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (a == dismissed) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(b);
    }
    SDL_MessageBoxData box{};
    switch (icon) {
      case MessageIcon::Error: box.flags = SDL_MESSAGEBOX_ERROR; break;
      case MessageIcon::Warning: box.flags = SDL_MESSAGEBOX_WARNING; break;
      default: box.flags = SDL_MESSAGEBOX_INFORMATION; break;
    }
    box.window = window_.IsVisible() ? window_.sdlWindow() : nullptr;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) return dismissed;
    return static_cast<MessageAnswer>(chosen);
  }

  SdlWindow& window_;
  ImGuiDialogLayer& layer_;
};

}  // namespace

// The real clock; a busy wait's turn and a sleep first draw what the window
// holds back, as the loop's waits do.
class SdlClock final : public Clock {
 public:
  explicit SdlClock(SdlWindow& window) : window_(window) {}
  Tick Now() override { return clock_.Now(); }
  LocalDateTime LocalNow() override { return clock_.LocalNow(); }
  void Sleep(uint32_t ms) override {
    window_.FlushRender();
    clock_.Sleep(ms);
  }
  void SpinPause() override {
    window_.FlushRender();
    clock_.SpinPause();
  }

 private:
  SdlWindow& window_;
  SystemClock clock_;
};

struct SdlPlatform::Impl {
  SdlWindow window;
  SdlClock clock{window};
  std::unique_ptr<ImGuiMenuBar> menuBar;  // goes before the window's renderer
  std::unique_ptr<SdlEvents> events;
  std::unique_ptr<ImGuiDialogLayer> dialogLayer;
  std::unique_ptr<SdlDialogs> dialogs;
  std::unique_ptr<SdlVariableListWindow> variableList;
  FontconfigRegistry fonts;
  std::unique_ptr<EventLoop> loop;
  SdlMixer mixer;  // closed before SDL_Quit
  Platform bundle;
  bool sdlStarted = false;

  ~Impl() {
    mixer.Close();
    window.SetOverlay(nullptr);
    loop.reset();
    variableList.reset();
    dialogs.reset();
    dialogLayer.reset();
    events.reset();
    menuBar.reset();
  }
};

std::unique_ptr<SdlPlatform> SdlPlatform::Create(Size stage, std::string* error) {
  // The close button must reach the engine's close handler, not end SDL.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  int started;
  {
    // The drivers SDL tries and cannot use (Wayland without a compositor)
    // write to stderr; the failure is said once, below.
    QuietStderr quiet;
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (started != 0) {
    if (error) *error = std::string("no display (") + SDL_GetError() + "); set DISPLAY, or SDL_VIDEODRIVER=dummy to run without a window";
    return nullptr;
  }
  // A headless driver only when asked for: otherwise the game would run on
  // where nobody can see it.
  if (IsHeadlessDriver() && !HeadlessDriverAsked()) {
    if (error) *error = "no display: set DISPLAY, or SDL_VIDEODRIVER=dummy to run without a window";
    SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->sdlStarted = true;
  if (!impl->window.Open(stage, error)) {
    impl.reset();
    SDL_Quit();
    return nullptr;
  }
  SDL_StartTextInput();
  impl->events = std::make_unique<SdlEvents>(impl->window);
  SdlWindow* window = &impl->window;
  impl->menuBar = std::make_unique<ImGuiMenuBar>(window->sdlWindow(), window->sdlRenderer(),
                                                 [window] { window->MenuBarChanged(); });
  impl->window.AttachMenuBar(impl->menuBar.get());
  impl->events->AttachMenuBar(impl->menuBar.get());
  impl->loop = std::make_unique<EventLoop>(impl->clock, *impl->events);
  EventLoop* loop = impl->loop.get();
  ImGuiDialogLayer::Hooks hooks;
  hooks.drawGameWindow = [window] { window->DrawPicture(); };
  hooks.gameWindowUsable = [window](Size box) {
    const Size client = window->ClientSize();
    return window->IsVisible() && (window->IsBordered() || window->IsFullScreen()) && client.width >= box.width &&
           client.height >= box.height;
  };
  hooks.betweenFrames = [loop] { return loop->FireDueTimers(); };
  hooks.repaintGameWindow = [window] { window->Render(); };
  impl->dialogLayer = std::make_unique<ImGuiDialogLayer>(window->sdlWindow(), window->sdlRenderer(), std::move(hooks));
  ImGuiDialogLayer* layer = impl->dialogLayer.get();
  window->SetOverlay([layer] { layer->DrawOverGameWindow(); });
  impl->dialogs = std::make_unique<SdlDialogs>(impl->window, *impl->dialogLayer);
  impl->variableList = std::make_unique<SdlVariableListWindow>(window->sdlWindow());
  impl->events->AttachVariableList(impl->variableList.get());
  Platform& p = impl->bundle;
  p.clock = &impl->clock;
  p.loop = impl->loop.get();
  p.window = &impl->window;
  p.input = impl->events.get();
  p.dialogs = impl->dialogs.get();
  p.fonts = &impl->fonts;
  p.menuBar = impl->menuBar.get();
  p.mixer = &impl->mixer;
  p.variableList = impl->variableList.get();
  p.cpu = DetectCpu();
  return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlPlatform::~SdlPlatform() {
  const bool started = impl_ && impl_->sdlStarted;
  // The window goes first; a device still closing (SDL's audio thread ends
  // its last periods) is not waited for, and its subsystem is left to it.
  if (impl_ && impl_->window.sdlWindow()) SDL_HideWindow(impl_->window.sdlWindow());
  bool audioClosing = false;
  if (impl_) {
    impl_->mixer.Close();
    audioClosing = impl_->mixer.LeaveClosing();
  }
  impl_.reset();
  if (!started) return;
  if (audioClosing) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  else SDL_Quit();
}

Platform& SdlPlatform::platform() { return impl_->bundle; }

void SdlPlatform::SetMenuFaceSource(std::function<std::string()> source) {
  impl_->menuBar->SetFaceSource(std::move(source));
}

bool SdlPlatform::CaptureFrame(std::vector<uint32_t>& pixels, Size& size) {
  return impl_->window.Capture(pixels, size);
}

SdlPlatform::MessageBoxText SdlPlatform::LastMessageBoxText() const {
  const ImGuiDialogLayer::LastFrame& f = impl_->dialogLayer->lastFrame();
  return MessageBoxText{f.text, f.fontPixels, f.inGameWindow};
}

bool SdlPlatform::MenuHasGlyph(uint32_t codePoint) const { return impl_->menuBar->HasGlyph(codePoint); }

uint32_t SdlPlatform::WindowId() const { return impl_->window.windowId(); }

uint32_t SdlPlatform::VariableListWindowId() const { return impl_->variableList->windowId(); }

std::string SdlPlatform::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace zuk::platform::sdl
