// CDisplay: full-screen play. The desktop's own mode is noted at start; the
// switch shows the stage full screen (scaled and letterboxed over the
// desktop, which keeps its resolution) and puts the window back.
#pragma once

#include "platform/window.h"

namespace zuk {

class CDisplay {
 public:
  explicit CDisplay(platform::Window* window);
  ~CDisplay();
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // Notes the desktop's size and colour depth.
  void CaptureDisplayMode();
  // Shows the stage full screen. A refused switch leaves the window as it
  // was, full screen off, and returns false.
  bool SetDisplaySize(int width, int height);
  // Back to the window, when full screen is on.
  void RestoreDisplayMode();
  bool IsFullScreen() const { return changed_; }

  const platform::DisplayInfo& savedMode() const { return saved_; }
  // Where the window was before full screen (kept by the full-screen switch).
  int savedLeft = 0;
  int savedTop = 0;

 private:
  platform::Window* window_;
  platform::DisplayInfo saved_{};
  bool changed_ = false;
};

}  // namespace zuk
