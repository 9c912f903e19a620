// The speaker's name plate, the Faceplate reservations and the Infoplate
// labels of the message window.
//
// The name plate is a rectangle filled with a colour at an alpha in which
// the speaker's name is laid, taken from the first line of a message: the
// part before the last separator character is the name, the part after it
// may carry an "@slot pattern" form that puts a reserved Faceplate into the
// window. The name is rendered once per message into a 1-bit bitmap (at
// double size for the anti-aliased form) and blended onto every frame.
//
// The Infoplate is message part 12 of the window, a picture of cells
// ("pages"); up to 16 text labels are drawn on it, each on one page.
//
// NamePlate keeps the name-plate fields of the message window and the 16
// label records; what it needs of the window and the main form it asks
// through NamePlateHost.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zuk_file.h"
#include "platform/font_service.h"
#include "raster/bitmap.h"
#include "raster/image_button.h"
#include "raster/types.h"
#include "text/glyph_output.h"
#include "text/message_decorations.h"

namespace zuk {
class ZUKScript;
}

namespace zuk::text {

// "作業領域の確保に失敗しました"
inline constexpr char kMsgWorkAreaFailed[] =
    "\x8D\xEC\x8B\xC6\x97\xCC\x88\xE6\x82\xCC\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

inline constexpr size_t kNameLineRestLimit = 63;  // bytes kept after the separator
inline constexpr int kInfoPlateLabelCount = 16;
inline constexpr size_t kInfoLabelTextLimit = 47;
inline constexpr uint8_t kInfoLabelNoPage = 255;

// --- Name lines ---------------------------------------------------------------

struct NameLineParts {
  std::string speakerName;
  std::string rest;  // after the separator, at most 63 bytes; empty without one
  friend bool operator==(const NameLineParts&, const NameLineParts&) = default;
};

// Splits a name line at its last `separator` before the first LF (or NUL,
// or the end). A double-byte character is stepped over whole, so its second
// byte never counts as the separator or the LF. Without a separator the
// whole line up to that end is the name.
NameLineParts SplitNameLine(std::string_view line, char separator);

// The "@slot pattern" form in the rest of a name line: from the first "@"
// (outside double-byte characters) the bytes up to the first digit are
// skipped, the digits give the slot, at least one non-digit follows and the
// digits after it give the pattern; anything later is ignored. Numbers
// saturate at INT32_MAX. nullopt when there is no "@" or the pattern never
// begins ("@25": one number only).
struct FaceplateForm {
  int32_t slot = 0;
  int32_t pattern = 0;
  friend bool operator==(const FaceplateForm&, const FaceplateForm&) = default;
};
std::optional<FaceplateForm> ParseFaceplateForm(std::string_view rest);

// --- Records --------------------------------------------------------------------

// One text label of the Infoplate.
struct InfoPlateLabel {
  uint8_t fontIndex = 0;  // caption font 0-3 (others use their low two bits)
  uint8_t align = 0;      // 0 left, 1 right, other centred
  uint8_t sizePx = 0;     // font height in pixels
  uint8_t shown = 0;
  int16_t x = 0, y = 0;   // relative to the plate
  int16_t width = 0, height = 0;
  TRect placement{};      // stage coordinates
  uint8_t page = kInfoLabelNoPage;  // the plate cell it is drawn on
  uint32_t colour = 0;    // Windows colour, 255 in the top byte
  uint8_t style = 0;      // platform::FontStyle bits
  std::string text;       // at most 47 bytes
  friend bool operator==(const InfoPlateLabel&, const InfoPlateLabel&) = default;
};

// Where a label lies on the stage: at its offset from the plate's
// top-left, its width and height (edges kept inside the int range).
TRect LabelPlacement(const TRect& plateDest, const InfoPlateLabel& label);

// The name-plate fields of the message window.
struct NamePlateFields {
  bool namePlateEnabled = false;
  bool drawDoubleSize = false;    // the double-size switch as of the last rendering
  uint32_t namePlateTextColour = 0;  // Windows colour of the name
  uint32_t namePlateColour = 0;      // plate fill: alpha in bits 24-31, Windows colour below
  uint8_t namePlateStyle = 0;        // platform::FontStyle bits
  TRect namePlateRect{};             // the plate, stage coordinates
  TRect namePlateTextRect{};         // the name's area, stage coordinates
  TRect namePlateGlyphRect{};        // the rendered name in namePlateBitmap
  int32_t namePlateFontHeight = 0;   // pixels x 72
  std::string speakerName;
  std::string nameLineRest;
  CanvasFont namePlateFont{};        // face and attributes of the plate font
  // Readiness: the plate turns on once all three were set up.
  bool namePlateRectSet = false;
  bool namePlateFontSet = false;
  bool namePlateColoursSet = false;
};

// --- Host -------------------------------------------------------------------------

// What the name plate asks of the message window and the main form.
class NamePlateHost {
 public:
  virtual ~NamePlateHost() = default;
  // The interpreter: its switches (alignment, double size, separator,
  // label anti-aliasing, the Faceplate-follows-name flags), the handler
  // nesting depth and the Faceplate reservations of the scene state, and
  // its error box.
  virtual ZUKScript& Script() = 0;
  // Presents a stage rectangle at once.
  virtual void PresentStage(const TRect& rect) = 0;
  // Puts reservation `slot` with pattern `pattern` into the Faceplate;
  // true when the Faceplate now shows it.
  virtual bool ApplyReservedFaceplate(int32_t slot, int32_t pattern) = 0;
  // Shows or hides the Faceplate (when it has a picture), presenting its
  // rectangle with `redraw`.
  virtual void SetFaceplateVisible(bool visible, bool redraw) = 0;
  // Message part 12.
  virtual ImageButton& InfoPlate() = 0;
  // Frees the Infoplate's image and mask and zeroes its record.
  virtual void FreeInfoPlatePicture() = 0;
  // Shows or hides the Infoplate; true when it redrew (only while it is
  // shown and the message window is visible).
  virtual bool SetInfoplateVisible(bool visible, bool redraw) = 0;
  // The button-cell operation: cell shown (negative hides); false without
  // a picture or for a cell past the last.
  virtual bool SetButtonHighlight(ImageButton& button, int cell) = 0;
  // The message window is open and the player has not hidden it.
  virtual bool MessageWindowVisible() = 0;
  // Caption font 0-3.
  virtual CanvasFont CaptionFont(int index) = 0;
  // The message window's glyph scratch (twice the stage size).
  virtual GlyphScratch& Scratch() = 0;
};

// --- The plate ------------------------------------------------------------------

class NamePlate final : public MessageDecorations {
 public:
  NamePlate(NamePlateHost& host, platform::Fonts& fonts);
  NamePlate(const NamePlate&) = delete;
  NamePlate& operator=(const NamePlate&) = delete;

  // MessageDecorations.
  bool SetNamePlate(std::string_view nameLine, bool redraw, std::string* name) override;
  bool NamePlateEnabled() const override { return fields_.namePlateEnabled; }
  void DrawNamePlate(TBitmap& target, const TRect& clip, const TRect* clip2) override;
  void DrawFrameLabels(TBitmap& target, const TRect& clip, const TRect* clip2) override;
  void RecordFaceplateReservation(int number, const PackFileRef& file, bool sideBySide, int patternCount,
                                  uint32_t colourKey, int x, int y, std::string_view fileName) override;

  // --- Set-up (each completes readiness when the other two are done) ----
  // The plate at (left, top, width, height); the name's area inside the
  // four margins, or the whole plate when the margins leave nothing.
  // Edges are kept inside the int range. An existing name bitmap takes
  // twice the name area's size (when it cannot, it keeps its old size and
  // later names are cut to it).
  void SetPlateRect(int32_t left, int32_t top, int32_t width, int32_t height, int32_t marginLeft,
                    int32_t marginTop, int32_t marginRight, int32_t marginBottom);
  // The plate font by face, pixel height and style bits.
  void SetPlateFont(std::string_view face, int pixelHeight, uint8_t style);
  // The name's colour and the plate's fill colour with its alpha.
  void SetPlateColours(uint8_t alpha, uint8_t nameRed, uint8_t nameGreen, uint8_t nameBlue, uint8_t plateRed,
                       uint8_t plateGreen, uint8_t plateBlue);
  // The message font was set: the plate takes its face (and attributes)
  // and the style bits.
  void MessageFontSet(const CanvasFont& messageFont, uint8_t style);
  void Disable() { fields_.namePlateEnabled = false; }

  // --- Infoplate ----------------------------------------------------------------
  std::array<InfoPlateLabel, kInfoPlateLabelCount>& labels() { return labels_; }
  const std::array<InfoPlateLabel, kInfoPlateLabelCount>& labels() const { return labels_; }
  // Presents the plate's rectangle when the plate is shown and the window
  // is visible; true when it presented.
  bool PresentInfoPlate();
  // Places every label with a width and a height from the plate's position.
  void PlaceInfoPlateLabels();
  // Shows page `page` (the shown flag stays); a page outside the plate's
  // cells (negative ones too) is refused with result 0. With the script's
  // auto redraw the plate is then presented and the result is 1, else 0.
  int32_t SetInfoPlatePage(int32_t page);
  // Frees the plate's picture and empties all labels (every page 255);
  // true when there was a picture.
  bool ClearInfoPlate();

  NamePlateHost& host() { return host_; }
  NamePlateFields& fields() { return fields_; }
  const NamePlateFields& fields() const { return fields_; }
  // The rendered name (null before the first rendering).
  const TBitmap* namePlateBitmap() const { return bitmap_.get(); }

 private:
  void CompleteReadiness();
  platform::Font& OpenFont(const CanvasFont& font, int pixelHeight);

  NamePlateHost& host_;
  platform::Fonts& fonts_;
  NamePlateFields fields_;
  std::unique_ptr<TBitmap> bitmap_;
  std::shared_ptr<platform::Font> font_;
  platform::FontRequest fontRequest_;
  std::array<InfoPlateLabel, kInfoPlateLabelCount> labels_{};
};

}  // namespace zuk::text
