// The backlog view: the message log laid out as one scrollable page over the
// frozen stage, with up to eight buttons and eight pictures cut from one
// base image. The view wraps every entry into lines once when it opens,
// keeps the scroll position between its limits, answers the keys, the wheel
// and the buttons, and paints any rectangle of the page from a prepared
// background: the lines that fit whole, the bars that say nothing lies
// above or below, and the parts. It knows no window: the caller hands it
// the bitmaps, finds the button under the pointer and presents what the
// view says changed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raster/bitmap.h"
#include "raster/image_button.h"
#include "raster/types.h"
#include "text/glyph_output.h"

namespace zuk::text {

inline constexpr int kLogButtonCount = 8;
inline constexpr int kLogPictureCount = 8;
// One entry never wraps into more lines than this.
inline constexpr int kLogEntryLineLimit = 256;
// Bits of a line table value.
inline constexpr uint16_t kLogLineBytes = 0x7FFF;
inline constexpr uint16_t kLogLineNewline = 0x8000;

// What a backlog button does, by its id.
enum LogButtonId : int32_t {
  kLogLeave = 1,
  kLogTop = 2,
  kLogBottom = 3,
  kLogLineUp = 4,
  kLogLineDown = 5,
  kLogPageUp = 6,
  kLogPageDown = 7,
};

// A decorative picture cut from the base image.
struct LogPicture {
  int32_t id = 0;
  bool shown = false;
  TRect source{};
  TRect dest{};
};

// Where the walk over the lines stopped for a scroll position.
struct LogScrollPosition {
  int32_t y = 0;           // content y of the line
  int32_t entry = 0;       // entry index (the entry count past the last line)
  int32_t line = 0;        // line within the entry
  int32_t byteOffset = 0;  // of the line in the entry's text
};

// The look and the geometry of the view.
struct LogViewState {
  TRect logPanelRect{};
  TRect logTextRect{};
  uint32_t logPanelColour = 0;  // alpha in bits 24-31, then blue, green, red
  uint32_t logTextColour = 0;   // low 24 bits
  uint32_t logBarColour = 0;    // alpha in bits 24-31
  CanvasFont logFont{};
  int32_t logLinePitch = 0;  // 0: the font's pixel height
  int32_t logScrollStep = 0;
  int32_t logWheelStep = 0;
  int32_t logEntryGap = 0;
  std::array<ImageButton, kLogButtonCount> logButtons{};
  std::array<LogPicture, kLogPictureCount> logPictures{};
  // The base image (32-bit) and its 1-bit mask every part is cut from;
  // null until one is loaded or set.
  std::unique_ptr<TBitmap> logBaseImage, logBaseMask;
  bool logBaseLoaded = false;
  TRect logPartsBounds{};
  bool logAntiAliased = false;
  int32_t logWheelSign = 1;

  // The page, made by BuildLogPage.
  std::vector<uint16_t> logLineTable;
  int32_t logLineCount = 0;
  int32_t logContentHeight = 0;
  int32_t logScrollPos = 0, logScrollMin = 0, logScrollMax = 0;
  int32_t logHoverButton = -1, logPressedButton = -1;
};

// The bytes before the next line end (a double-byte character counts whole
// and never hides a newline), and the bytes the line consumes with its
// newline.
struct LogLineMeasure {
  size_t bytes = 0;
  size_t consumed = 0;
  bool newline = false;
};
LogLineMeasure MeasureLogLine(std::string_view text);

// Wraps one entry's text to `width` pixels of `font` into at most 256 line
// table values appended to `table`; the number of lines. An empty line
// before a newline is a line of 0 bytes.
int WrapLogEntry(platform::Font& font, int width, std::string_view text, std::vector<uint16_t>& table);

// The bars' colour for a panel colour: the panel's colour with the alpha
// that brings panel and bar together to at most 224 (128 over a faint
// panel).
uint32_t LogBarColourFor(uint32_t panelColour);

// What a key or a button asked of the caller.
enum class LogAction { None, Close, Repaint };

class BacklogView {
 public:
  explicit BacklogView(GlyphScratch& scratch) : scratch_(scratch) {}
  BacklogView(const BacklogView&) = delete;
  BacklogView& operator=(const BacklogView&) = delete;

  LogViewState& state() { return state_; }
  const LogViewState& state() const { return state_; }

  // Whether the view is open (the form routes its input here).
  bool open() const { return open_; }
  // Entering: no hover, no press; the page is built and the buttons set.
  void Enter(std::vector<std::string> texts);
  void Leave() { open_ = false; }

  // Wraps every entry of the log (its texts, oldest first) and sets the geometry and the limits; the
  // page opens at its end, and a log shorter than the text rectangle stands
  // at the bottom of it.
  void BuildLogPage(std::vector<std::string> texts);
  // The panel and the two side bars over whatever `background` holds.
  void DrawPageBackground(TBitmap& background) const;
  // The buttons' looks from the scroll position.
  void UpdateLogButtons();
  // Clamps a new scroll position and updates the buttons.
  void ScrollTo(int32_t position);
  LogScrollPosition FindLogScrollPosition(int32_t scrollY) const;

  // Paints the text, the bars and the parts of `rect` into `page` (which
  // holds the background there).
  void PaintLogRect(TBitmap& page, const TRect& rect);
  void DrawLogText(TBitmap& page, const TRect& clip);
  void DrawLogParts(TBitmap& page, const TRect& clip) const;

  // A key (virtual-key code): Enter and Escape close, the arrows, Page Up,
  // Page Down, Home and End scroll (Repaint, also when the page did not
  // move); any other key does nothing.
  LogAction KeyDown(uint16_t key);
  // A wheel turn; `pageStep` when Ctrl or the middle button is held. True
  // when the page moved.
  bool Wheel(int wheelDelta, bool pageStep);
  // The pointer over button `hit` (-1 none): the rectangles whose look
  // changed.
  std::vector<TRect> MouseMove(int hit);
  bool SetLogButtonHover(int n, bool on);
  // A press on button `hit` (-1 none): its click sound (0 none) and the
  // rectangle to repaint, or nothing.
  struct Press {
    int32_t sound = 0;
    TRect repaint{};
  };
  std::optional<Press> MouseDown(int hit);
  // A release: the pressed button goes back (`repaint` receives its
  // rectangle). `right`: the right button closes. Otherwise the pressed
  // button acts when the point (x, y) is over it and over a black pixel of
  // its mask unless `ignoreMasks`.
  LogAction MouseUp(bool right, int x, int y, bool ignoreMasks, std::optional<TRect>& repaint);

  // The entries' texts as the page was built, and each entry's first line
  // and line count.
  const std::vector<std::string>& entryTexts() const { return texts_; }
  struct EntryLines {
    int32_t first = 0;
    int32_t count = 0;
  };
  const std::vector<EntryLines>& entryLines() const { return entries_; }

 private:
  void DrawLogLine(TBitmap& page, const TRect& clip, std::string_view text, int y);

  GlyphScratch& scratch_;
  LogViewState state_;
  bool open_ = false;
  std::vector<std::string> texts_;
  std::vector<EntryLines> entries_;
};

}  // namespace zuk::text
