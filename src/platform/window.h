// The main window: a client area of the stage size that shows rectangles of
// the engine's 32-bit stage picture, with its caption, position and the
// switch to full screen (the desktop's own mode, the stage scaled to fit
// and letterboxed).
#pragma once

#include <string_view>

#include "platform/geometry.h"

namespace zuk::platform {

struct DisplayInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // colour depth of the desktop
};

class Window {
 public:
  virtual ~Window() = default;
  // Sets the client area (the stage) to w x h pixels; the window's copy of
  // the picture becomes black until the next Present. False when the window
  // cannot take that size (no texture or picture buffer of it can be made):
  // the window then keeps its old size and picture.
  virtual bool SetClientSize(Size size) = 0;
  virtual Size ClientSize() const = 0;
  // Copies `rect` of `stage` to its place in the client area (moved by the
  // stage bounds' top left, clipped to the stage, the bounds and the client
  // area) and shows the result. Pixels are B,G,R,A bytes; the alpha byte is
  // ignored. The window may hold the change back and draw it together with
  // the ones after it, but no later than when the event loop next takes the
  // window system's events or waits, or the clock sleeps or spins a busy
  // wait (see Update); so everything presented is on the screen before the
  // engine waits for anything.
  virtual void Present(const PixelView& stage, const Rect& rect) = 0;
  // Draws now what the window holds back: for a picture that must be seen
  // while the engine works on without taking events (the splash).
  virtual void Update() = 0;
  // Where the stage lies in the client area; the client area outside it
  // shows `background` (B | G << 8 | R << 16). Until this is called the
  // stage covers the whole client area. The client area becomes the
  // background colour until the next Present.
  virtual void SetStageBounds(const Rect& bounds, uint32_t background) = 0;
  // Caption text in CP932 (converted for the window system here).
  virtual void SetCaption(std::string_view cp932) = 0;
  // Position of the client area's top left corner on the desktop.
  virtual void SetPosition(Point p) = 0;
  virtual Point Position() const = 0;
  // With or without the window manager's frame and caption bar (a splash
  // has none).
  virtual void SetBordered(bool bordered) = 0;
  virtual bool IsBordered() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // Switches full screen on or off. Returns false when the switch was
  // refused; the window is then left as it was before, in a window (never
  // half-switched).
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;
  // Waiting for the display's refresh on Present; off while transitions
  // step so that their timing stays the engine's.
  virtual void SetVsync(bool on) = 0;
  // The desktop the window is on.
  virtual DisplayInfo Desktop() const = 0;
  // The picture that fills the screen around the stage in full screen,
  // stretched over the whole screen (B,G,R,A bytes, copied here); nullptr
  // for black bars.
  virtual void SetBackdrop(const PixelView* picture) = 0;
  // A small picture shown over the stage with its top left corner at `at`
  // (stage pixels), above whatever is presented beneath it, until it is
  // replaced or removed (nullptr); copied here. B,G,R,A bytes, the alpha
  // byte ignored. The missing-material panel of material-check mode.
  virtual void SetPanel(const PixelView* picture, Point at) = 0;
};

// The stage's place in an output area when it is scaled to fit with its
// aspect kept and centred (bars at the sides or at top and bottom).
Rect LetterboxViewport(Size stage, Size output);
// A point of the output area mapped back to stage pixels through the
// viewport; points on the bars map outside the stage.
Point OutputToStage(Point p, Size stage, const Rect& viewport);
// A point of the stage mapped to the output area (its pixel's top left).
Point StageToOutput(Point p, Size stage, const Rect& viewport);

}  // namespace zuk::platform
