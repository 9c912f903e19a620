// The message command's calls into the message window and its typewriter,
// answered by the message window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuk {

class MessageTextHost {
 public:
  virtual ~MessageTextHost() = default;
  virtual bool NamePlateInUse() = 0;
  // Shows the part of `line` before the separator; returns the name text.
  virtual std::string SetNamePlate(std::string_view line) = 0;
  virtual void ClearMessageWindow() = 0;
  virtual void ClearMessageText() = 0;
  virtual bool MessageWindowShown() = 0;
  virtual void SetMessageWindowShown(bool shown) = 0;
  virtual void SetFaceplateVisible(bool visible, bool redraw) = 0;
  virtual void PresentMessageArea() = 0;
  virtual void StartMessageText(const std::vector<std::string>& lines, bool continued, bool nameLine) = 0;
  virtual void ShowPageAtOnce() = 0;
};

}  // namespace zuk
