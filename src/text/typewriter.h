// The typewriter: puts the text of one message command into the message
// window. It word-wraps the lines, types them a character at a time at the
// character interval, scrolls the text up a line when the window is full,
// stops at every page end with the click-wait icon (and the auto-mode
// timer), and finishes a page at once on a click. The message command
// starts it; the idle pass steps it while the script waits on typing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/types.h"
#include "text/message_window.h"

namespace zuk::text {

inline constexpr int32_t kWaitTyping = 0x100000A;
inline constexpr int32_t kWaitPageEnd = 0x100000B;

// The typewriter's state.
struct OMesStepAction {
  std::vector<std::string> pendingLines;  // a continued page's shown lines first
  int32_t memoLine = 0;                   // the window line being typed
  int32_t lineLength = 0;                 // bytes of lineText
  int32_t charPos = 0;                    // 1-based byte of the next character
  int32_t nextLine = 0;                   // next pending line to start
  int16_t stepPitch = 0;
  int16_t linesPerPage = 1;
  uint32_t deadline = 0;
  std::string shownText;
  std::string lineText;
  bool scrollAnimated = true;
  int16_t stepState = 0;  // 0 idle, 1 next line, 2 typing, 3 page full, 4 scrolling, 5 drop the top line
  bool scrollBackPart = false;
  bool scrollFrontPart = false;
  TRect scrollRect{};
  int16_t scrollStep = 0;
};

class Typewriter {
 public:
  explicit Typewriter(MessageWindow& window) : w_(window) {}

  OMesStepAction& state() { return s_; }

  // The lines broken to the text control's width, character by character
  // where a line is too wide.
  std::vector<std::string> WrapMessageLines(const std::vector<std::string>& lines);
  // A new page (the window is emptied) or a continued one. Always true.
  bool StartMessageText(const std::vector<std::string>& lines, bool continued);
  // One step: kWaitTyping (call again), kWaitPageEnd or 0 (done).
  int32_t StepTypewriter();
  // Completes the current page at once and sets the script's wait state
  // (0 or kWaitPageEnd). With `deferPresent` the text rectangle is shown
  // once at the end instead of after every line.
  void AdvanceMessage(bool deferPresent);
  void AddMessageLine(const std::string& line, bool deferPresent);
  void ScrollMessageLines();
  // Empties the window's lines, clears the speaker's name and shows the
  // text rectangle.
  void ClearMessageWindow();

 private:
  void BusyWait();
  int32_t NextLineStep();
  void TypeStep();
  void ScrollStep();

  MessageWindow& w_;
  OMesStepAction s_;
  // Counts AdvanceMessage calls, so that a step whose wait let a click in
  // does not show its older picture over the completed page.
  uint32_t advances_ = 0;
};

}  // namespace zuk::text
