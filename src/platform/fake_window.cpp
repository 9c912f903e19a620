/*
 * Simulates a window in memory. Present clips a stage rectangle, copies it into the client-sized
 * screen_ and logs it with its pixels; PixelAt reads that screen back with the panel laid over it.
 * The panel is kept apart from screen_, so removing it uncovers the stage pixels again.
 */
#include "platform/fake_window.h"

#include <algorithm>

namespace zuk::platform {

RecordingWindow::RecordingWindow(Size client) { SetClientSize(client); }

bool RecordingWindow::SetClientSize(Size size) {
  // Checked before anything changes, so a refused size leaves the old size and picture in place.
  if (clientLimit_ > 0 && (size.width > clientLimit_ || size.height > clientLimit_)) return false;
  size_ = {std::max(0, size.width), std::max(0, size.height)};
  // A new size blanks the picture, even when it equals the old one.
  screen_.assign(static_cast<size_t>(size_.width) * size_.height, 0);
  return true;
}

void RecordingWindow::Present(const PixelView& stage, const Rect& rect) {
  const Rect bounds = stageBounds();
  // First clip in stage coordinates, to the picture and to the size of its place in the window;
  // only then shift to the client area. With bounds starting at x = 100, stage columns 0 to 50
  // become client columns 100 to 150.
  Rect r = Intersect(rect, Rect{0, 0, stage.width, stage.height});
  r = Intersect(r, Rect{0, 0, bounds.width(), bounds.height()});
  // The same rectangle on the client area.
  Rect onClient = Intersect(Rect{r.left + bounds.left, r.top + bounds.top, r.right + bounds.left, r.bottom + bounds.top},
                            Rect{0, 0, size_.width, size_.height});
  // A view without pixels is still logged, with an empty rectangle, so presents_ gains one entry
  // per call.
  if (!stage.pixels) onClient = Rect{};
  Presented p;
  p.rect = onClient;
  p.zero = stage.zero;
  p.pixels.reserve(static_cast<size_t>(onClient.width()) * std::max(0, onClient.height()));
  for (int y = onClient.top; y < onClient.bottom; ++y) {
    // Takes the shift off again to find the source pixel, 4 bytes each.
    const uint8_t* src = stage.row(y - bounds.top) + static_cast<size_t>(onClient.left - bounds.left) * 4;
    for (int x = onClient.left; x < onClient.right; ++x, src += 4) {
      const uint32_t v = src[0] | (src[1] << 8) | (static_cast<uint32_t>(src[2]) << 16);
      screen_[static_cast<size_t>(y) * size_.width + x] = v;
      p.pixels.push_back(v);
    }
  }
  presents_.push_back(std::move(p));
}

void RecordingWindow::SetStageBounds(const Rect& bounds, uint32_t background) {
  bounds_ = bounds;
  // Painting the background wipes the whole client area, so the stage must be presented again to
  // show up.
  std::fill(screen_.begin(), screen_.end(), background & 0xFFFFFF);
}

bool RecordingWindow::SetFullScreen(bool on) {
  if (on && refuseFullScreen_) {
    // A refused switch also leaves full screen if it was on.
    fullScreen_ = false;
    return false;
  }
  fullScreen_ = on;
  return true;
}

uint32_t RecordingWindow::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= size_.width || y >= size_.height) return 0;
  // The panel lies on the stage, wherever the stage is in the client area.
  const int sx = x - stageBounds().left, sy = y - stageBounds().top;
  // The right and bottom edges are exclusive, so the empty rectangle of a missing panel matches no
  // pixel and panel_ is not indexed.
  if (sx >= panelRect_.left && sx < panelRect_.right && sy >= panelRect_.top && sy < panelRect_.bottom)
    return panel_[static_cast<size_t>(sy - panelRect_.top) * panelRect_.width() + (sx - panelRect_.left)];
  return screen_[static_cast<size_t>(y) * size_.width + x];
}

void RecordingWindow::SetBackdrop(const PixelView* picture) {
  backdrop_.clear();
  if (!picture || !picture->pixels) return;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const uint8_t* p = picture->row(y) + static_cast<size_t>(x) * 4;
      backdrop_.push_back(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16));
    }
}

void RecordingWindow::SetPanel(const PixelView* picture, Point at) {
  panel_.clear();
  // Reset before the checks: a null or empty picture takes the panel away.
  panelRect_ = Rect{};
  if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0) return;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const uint8_t* p = picture->row(y) + static_cast<size_t>(x) * 4;
      panel_.push_back(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16));
    }
  panelRect_ = Rect{at.x, at.y, at.x + picture->width, at.y + picture->height};
}

}  // namespace zuk::platform
