/*
 * Puts the window into full screen and back. changed_ is set only after a successful switch, so
 * restoring twice, as by a call and then the destructor, acts once. The window must outlive this
 * object.
 */
#include "app/display_switch.h"

namespace zuk {

CDisplay::CDisplay(platform::Window* window) : window_(window) { CaptureDisplayMode(); }

CDisplay::~CDisplay() { RestoreDisplayMode(); }

void CDisplay::CaptureDisplayMode() {
  if (window_) saved_ = window_->Desktop();
}

bool CDisplay::SetDisplaySize(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return false;
  // Read before the switch, because a refused attempt may already have altered them.
  const platform::Size client = window_->ClientSize();
  const platform::Point position = window_->Position();
  if (!window_->SetFullScreen(true)) {
    // Nothing half-switched stays behind.
    window_->SetFullScreen(false);
    window_->SetClientSize(client);
    window_->SetPosition(position);
    return false;
  }
  changed_ = true;
  return true;
}

void CDisplay::RestoreDisplayMode() {
  if (!changed_) return;
  if (window_) window_->SetFullScreen(false);
  changed_ = false;
}

}  // namespace zuk
