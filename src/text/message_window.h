// The message window: the panel the message text is typed into. It holds
// the window's fields (its rectangles, colours, fonts, the two frame
// pictures, the Faceplate and the Infoplate records and the lines shown),
// lays the rectangles out from the script's settings, and draws the window
// onto any 32-bit bitmap clipped to one or two rectangles: background fill,
// back frame part, text lines, name plate, front frame part, Faceplate,
// system buttons and Infoplate. It also bakes the whole window into
// character layer A for the fade commands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font_service.h"
#include "raster/bitmap.h"
#include "raster/image_button.h"
#include "raster/types.h"
#include "script/zuk_script.h"
#include "text/glyph_output.h"
#include "text/message_decorations.h"

namespace zuk::text {

// A frame picture: drawn under the text (back) or over it (front).
struct FramePart {
  TBitmap image;                                // 32-bit
  TBitmap mask{0, 0, TPixelFormat::pf1bit};     // black = opaque
  TRect rel{};                                  // relative to the window origin
  int x = 0, y = 0;                             // window origin + rel's left, top
  TRect source{};                               // (0, 0, width, height)
  TRect dest{};                                 // position and size
  bool alpha = false;                           // blended by the image's own alpha
  bool loaded = false;
  bool overText = false;                        // covers part of the text rectangle
};

// Left, top, right and bottom insets.
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What the window and its typewriter need from the main form and the stage.
class MessageWindowHost {
 public:
  virtual ~MessageWindowHost() = default;
  // The 1 ms clock and the turns of a busy wait on it.
  virtual uint32_t Now() = 0;
  virtual void SpinPause() = 0;
  // Lets the window's queued events and timers run (long waits only).
  virtual void ProcessMessages() = 0;
  virtual void ServiceSoundFades() = 0;
  // The stage with every live layer over `rect`, shown at once.
  virtual void PresentStage(const TRect& rect) = 0;
  // `rect` of `picture` shown in the window as it is.
  virtual void Present(const TBitmap& picture, const TRect& rect) = 0;
  // The click-wait icon (message part 0) and the typing icon (part 1).
  virtual void ShowWaitIcon(bool redraw) = 0;
  virtual void ShowProgressIcon(bool redraw) = 0;
  virtual void HideProgressIcon(bool redraw) = 0;
  // Starts the auto-mode timer for a page end.
  virtual void StartAutoModeTimer(uint32_t ms) = 0;
  // The script's wait state, set when a click finishes a page.
  virtual void SetWaitState(int32_t code) = 0;
  // Whether the player hid the window with the right button.
  virtual bool UserHidden() = 0;
  // Character layer A and its alpha, for the baked window; null: none.
  virtual TBitmap* LayerABitmap() = 0;
  virtual TBitmap* LayerAMask() = 0;
  virtual void MergeOverlayLayers(bool clearLayerB) = 0;
  // The screen update that shows the composed stage at once.
  virtual void UpdateScreenNow() = 0;
};

class ChoiceWindow;

inline constexpr int kFaceplatePart = 11;
inline constexpr int kInfoplatePart = 12;
inline constexpr int kMessagePartCount = 13;

class MessageWindow {
 public:
  // `stage` is the stage size (the glyph scratch is twice it);
  // `messageWork` the stage-size work bitmap the window is drawn in before
  // it is shown; `baseStage` the stage picture without the windows;
  // `systemParts` the main form's message parts 0 to 10.
  MessageWindow(MessageWindowHost& host, ZUKScript& script, platform::Fonts& fonts, Extent stage,
                TBitmap& messageWork, TBitmap& baseStage, std::array<ImageButton, 11>& systemParts);
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // --- Fields -----------------------------------------------------------------
  TRect messageAreaRect{};  // set by the message-area command
  Margins textMargins, backgroundMargins;
  bool antiAliasedText = false;

  TRect windowRect{};
  TRect textRelRect{};
  TRect textRect{};
  TRect backgroundRect{};
  uint32_t windowColour = 0;         // alpha << 24 | blue << 16 | green << 8 | red
  uint32_t textColour = 0xFFFFFFFF;  // 0xFF << 24 | Windows colour
  int32_t linePitch = 0;             // 0: the font height
  FramePart backPart, frontPart;
  bool windowOpen = false;

  // The lines in the window (the text control's lines).
  std::vector<std::string> currentMemo;
  // The plain text font and the anti-aliased one (double size); the plain
  // one is the font of every canvas the window draws on.
  CanvasFont messageFont{"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 12, TColor{0xFFFFFF}};
  CanvasFont antiAliasedFont{"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 24, TColor{0xFFFFFF}};
  // Widths of the plain and anti-aliased text controls.
  int plainMemoWidth = 0;
  int antiAliasedMemoWidth = 0;

  MessageDecorations* decorations = nullptr;
  // The choice window, whose font and text mode follow each layout (null:
  // none).
  ChoiceWindow* choiceWindow = nullptr;

  // Message parts 0 to 10 (the main form's), 11 the Faceplate, 12 the
  // Infoplate.
  ImageButton& part(int n);
  // The part pictures this window owns (index as part(n)).
  std::array<std::unique_ptr<TBitmap>, kMessagePartCount> partImages;
  std::array<std::unique_ptr<TBitmap>, kMessagePartCount> partMasks;

  GlyphScratch& glyphScratch() { return scratch_; }
  TBitmap& messageWork() { return messageWork_; }
  TBitmap& baseStage() { return baseStage_; }
  MessageWindowHost& host() { return host_; }
  ZUKScript& script() { return script_; }
  platform::Fonts& fonts() { return fonts_; }

  // --- Operations ---------------------------------------------------------------
  // Recomputes the rectangles, the text controls and the over-text flags.
  void LayoutMessageWindow();
  // After a frame picture was loaded: its source, placement and crop.
  void SetupFramePartMask(bool front);
  // Draws the window onto a 32-bit bitmap within `clip` (and `clip2`).
  void DrawMessageWindow(TBitmap& target, const TRect& clip, const TRect* clip2, bool back, bool front);
  // Background fill and text lines only, the lines `yOffset` pixels down.
  void DrawMessageText(TBitmap& target, const TRect& clip, const TRect* clip2, int yOffset);
  // Bakes the window into character layer A; with `refresh` the screen is
  // updated at once. Always 1.
  int32_t RebuildMessageWindowImage(bool refresh);

  // The line pitch rule: |linePitch|, or the font height stored into it
  // when 0; never below 1 (a font of height 0 still advances lines).
  int LinePitch();
  // Lines the text rectangle holds at `pitch`: at least 1.
  int LinesPerPage(int pitch) const;
  // The plain font and its measuring font (for the word wrap).
  platform::Font& MeasuringFont();
  // textWidthFactor (1/10000), from the script.
  int TextWidthFactor();

  bool userHidden() { return host_.UserHidden(); }

 private:
  MessageWindowHost& host_;
  ZUKScript& script_;
  platform::Fonts& fonts_;
  TBitmap& messageWork_;
  TBitmap& baseStage_;
  std::array<ImageButton, 11>& systemParts_;
  ImageButton faceplate_{}, infoplate_{};
  GlyphScratch scratch_;
  std::shared_ptr<platform::Font> measuring_;
  CanvasFont measuringFor_;
};

// Coverage tests for the over-text flags. A row of a 1-bit mask has ink
// when a whole byte is 0 (eight opaque pixels) or, for a width that is not
// a multiple of 8, the used high bits of the last byte are all 0.
bool RowHasInk(const uint8_t* row, int width);
bool RectTouchesMask(const TBitmap& mask, const TRect& rect);
// Only 8-bit (the byte) and 32-bit (the alpha byte) pictures: any non-zero.
bool RectTouchesAlpha(const TBitmap& image, const TRect& rect);

}  // namespace zuk::text
