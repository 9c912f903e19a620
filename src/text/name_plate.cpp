/*
 * Renders a speaker's name into a 1-bit bitmap once per SetNamePlate call, then blends that bitmap
 * over a colour fill whenever a frame is drawn; it also draws the Infoplate picture with its
 * labels and records Faceplate reservations. The setters store rectangle, font and colours in
 * fields_, and the last of the three to arrive enables the plate and renders an empty name.
 * DrawNamePlate takes its scale from the last rendering, not from the current switch. Names and
 * labels share one cached font.
 */
#include "text/name_plate.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/cp932.h"
#include "platform/font_sizes.h"
#include "raster/composite.h"
#include "raster/mask_copy.h"
#include "script/zuk_script.h"

namespace zuk::text {
namespace {

// Callers add in 64 bits and narrow here, so a sum past the int range sticks at the limit instead
// of wrapping.
int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rectangles that do not meet give crossed edges (Right below Left), not a zero rectangle, so test
// the result with IsEmpty before deriving a source from it.
TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// Maps name-area coordinates to the double-size bitmap: a left edge of 30 becomes 60.
TRect Doubled(const TRect& r) {
  return TRect{Saturate(int64_t{r.Left} * 2), Saturate(int64_t{r.Top} * 2), Saturate(int64_t{r.Right} * 2),
               Saturate(int64_t{r.Bottom} * 2)};
}

// Drops the top byte, which holds the plate's alpha or a constant 255 and is no part of the
// colour.
TColor RgbOf(uint32_t colour) { return static_cast<TColor>(colour & 0xFFFFFF); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at `i`, saturating at INT32_MAX.
int32_t ReadNumber(std::string_view text, size_t& i) {
  int64_t v = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // Clamping at each digit keeps v * 10 far inside 64 bits however long the run is; "3000000000"
    // gives 2147483647.
    v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    ++i;
  }
  return static_cast<int32_t>(v);
}

}  // namespace

NameLineParts SplitNameLine(std::string_view line, char separator) {
  // Without a NUL, find returns npos and the min turns that into the full length.
  line = line.substr(0, std::min(line.find('\0'), line.size()));
  size_t end = 0;
  std::optional<size_t> split;
  while (end < line.size() && line[end] != '\n') {
    const size_t n = cp932::CharLength(line, end);
    // Each later separator overwrites the earlier one, so with '/' the line "A/B/@3 2" gives the
    // name "A/B" and the rest "@3 2".
    if (n == 1 && line[end] == separator) split = end;
    end += n;
  }
  NameLineParts parts;
  if (!split) {
    parts.speakerName.assign(line.substr(0, end));
    return parts;
  }
  parts.speakerName.assign(line.substr(0, *split));
  parts.rest.assign(line.substr(*split + 1, std::min(end - *split - 1, kNameLineRestLimit)));
  return parts;
}

std::optional<FaceplateForm> ParseFaceplateForm(std::string_view rest) {
  rest = rest.substr(0, std::min(rest.find('\0'), rest.size()));
  size_t i = 0;
  // The "@" of a form, never the second byte of a double-byte character
  // (the full-width space ends in the same byte).
  while (i < rest.size() && rest[i] != '@') i += cp932::CharLength(rest, i);
  if (i >= rest.size()) return std::nullopt;
  while (i < rest.size() && !IsDigit(rest[i])) ++i;
  if (i >= rest.size()) return std::nullopt;
  FaceplateForm form;
  form.slot = ReadNumber(rest, i);
  // A first number that runs to the end of the text has no pattern behind it. In "@3 2" the space
  // ends the slot at 3 and the pattern reads 2.
  if (i >= rest.size()) return std::nullopt;
  ++i;  // the one non-digit that must follow
  while (i < rest.size() && !IsDigit(rest[i])) ++i;
  if (i >= rest.size()) return std::nullopt;
  form.pattern = ReadNumber(rest, i);
  return form;
}

TRect LabelPlacement(const TRect& plateDest, const InfoPlateLabel& label) {
  // The right and bottom edges are added to the unclamped 64-bit left and top. A plate at 100 with
  // x 20 and width 50 gives edges 120 and 170.
  const int64_t left = int64_t{plateDest.Left} + label.x, top = int64_t{plateDest.Top} + label.y;
  return TRect{Saturate(left), Saturate(top), Saturate(left + label.width), Saturate(top + label.height)};
}

NamePlate::NamePlate(NamePlateHost& host, platform::Fonts& fonts) : host_(host), fonts_(fonts) {}

// Keeps the last font opened and reopens only when face, height or style differs. The returned
// reference is good until a call with another request replaces font_.
platform::Font& NamePlate::OpenFont(const CanvasFont& font, int pixelHeight) {
  platform::FontRequest request{font.name, std::max(pixelHeight, 1), font.style};
  if (!font_ || request.faceName != fontRequest_.faceName || request.pixelHeight != fontRequest_.pixelHeight ||
      request.style != fontRequest_.style) {
    // Open must use the request before it is moved into fontRequest_, the key that the next call
    // compares against.
    font_ = fonts_.Open(request);
    fontRequest_ = std::move(request);
  }
  return *font_;
}

bool NamePlate::SetNamePlate(std::string_view nameLine, bool redraw, std::string* name) {
  ZUKScript& script = host_.Script();
  const ScriptSwitches& sw = script.switches();
  // The mask keeps the separator a 7-bit value, so it can never match a byte of 0x80 or above.
  NameLineParts parts = SplitNameLine(nameLine, static_cast<char>(sw.nameSeparator & 0x7F));
  fields_.speakerName = std::move(parts.speakerName);
  fields_.nameLineRest = std::move(parts.rest);
  if (name) *name = fields_.speakerName;

  const TRect& textRect = fields_.namePlateTextRect;
  // The bitmap is created on the first call, at twice the name area in both modes, so switching to
  // double size later needs no new one. It is stored only after sizing succeeds; after a failure
  // the next call tries again, though the name fields and the caller's name are already set.
  if (!bitmap_) {
    auto bitmap = std::make_unique<TBitmap>(0, 0, TPixelFormat::pf1bit);
    const int64_t w = int64_t{textRect.Width()} * 2, h = int64_t{textRect.Height()} * 2;
    if (w > TBitmap::kMaxSide || h > TBitmap::kMaxSide ||
        !bitmap->SetSize(static_cast<int>(std::max<int64_t>(w, 0)), static_cast<int>(std::max<int64_t>(h, 0)))) {
      script.ShowScriptError(kMsgWorkAreaFailed);
      return false;
    }
    MakeMaskBitmap(*bitmap, MaskPad::None);
    bitmap_ = std::move(bitmap);
  }

  const bool twice = sw.namePlateDoubleSize != 0;
  fields_.drawDoubleSize = twice;
  CanvasFont font = fields_.namePlateFont;
  // Dividing before doubling makes the large size exactly twice the small one.
  font.size = fields_.namePlateFontHeight / platform::kPixelsPerInch * (twice ? 2 : 1);
  font.style = fields_.namePlateStyle;
  const int scale = twice ? 2 : 1;
  fields_.namePlateGlyphRect = TRect{0, 0, Saturate(int64_t{std::max(textRect.Width(), 0)} * scale),
                                     Saturate(int64_t{std::max(textRect.Height(), 0)} * scale)};
  // The bitmap may be smaller than the glyph area when SetPlateRect could not resize it; the
  // intersection keeps filling and drawing inside it.
  const TRect glyph = Intersect(fields_.namePlateGlyphRect, bitmap_->BoundsRect());
  bitmap_->FillRect(glyph, RGBColor(255, 255, 255));
  // The old name is already wiped at this point, so an empty name leaves a blank bitmap. A
  // non-empty glyph area also means the bitmap has a row for ScanLine(0).
  if (!fields_.speakerName.empty() && !glyph.IsEmpty()) {
    platform::Font& f = OpenFont(font, font.PixelHeight());
    const int textWidth = f.TextWidth(fields_.speakerName);
    const int glyphWidth = fields_.namePlateGlyphRect.Width();
    int x = 0;
    // Here 1 is left, -1 right and anything else centred, unlike the label codes in
    // DrawFrameLabels. A name wider than the area gets a negative x and loses its start; the shift
    // rounds down, so an excess of 3 gives -2.
    if (sw.namePlateAlign == 1)
      x = 0;
    else if (sw.namePlateAlign == -1)
      x = Saturate(int64_t{glyphWidth} - textWidth);
    else
      x = Saturate((int64_t{glyphWidth} - textWidth) >> 1);
    const platform::MonoBitmapView view{bitmap_->ScanLine(0), bitmap_->Stride(), bitmap_->Width(),
                                        bitmap_->Height()};
    f.DrawText(view, platform::Rect{glyph.Left, glyph.Top, glyph.Right, glyph.Bottom}, x, 0, fields_.speakerName);
  }

  if (!fields_.nameLineRest.empty()) {
    // A rest without a complete form leaves the Faceplate as it is.
    if (const std::optional<FaceplateForm> form = ParseFaceplateForm(fields_.nameLineRest)) {
      host_.ApplyReservedFaceplate(form->slot, form->pattern);
      if (sw.faceplateFollowsName) host_.SetFaceplateVisible(true, sw.faceplateFollowRedraw != 0);
    }
  }
  if (redraw) host_.PresentStage(fields_.namePlateRect);
  return true;
}

void NamePlate::DrawNamePlate(TBitmap& target, const TRect& clip, const TRect* clip2) {
  const TRect* clips[2] = {&clip, clip2};
  const uint32_t fill = fields_.namePlateColour;
  for (const TRect* c : clips) {
    if (!c) continue;
    // The fill packs both parts: 0x800000FF is red at alpha 128. Clips are filled one by one, so
    // pixels lying in both would take the alpha twice.
    FillAlpha(target, Intersect(fields_.namePlateRect, *c), RgbOf(fill), Opacity(static_cast<uint8_t>(fill >> 24)));
  }
  if (!bitmap_) return;
  const TRect& textRect = fields_.namePlateTextRect;
  const TColor colour = RgbOf(fields_.namePlateTextColour);
  for (const TRect* c : clips) {
    if (!c) continue;
    const TRect dest = Intersect(*c, textRect);
    if (dest.IsEmpty()) continue;
    // Shifts the clipped part into name-area coordinates: with the area at 200 and a clip starting
    // at 230, the source starts at 30.
    const TRect source{Saturate(int64_t{dest.Left} - textRect.Left), Saturate(int64_t{dest.Top} - textRect.Top),
                       Saturate(int64_t{dest.Right} - textRect.Left),
                       Saturate(int64_t{dest.Bottom} - textRect.Top)};
    // The stored flag matches how the bitmap was rendered. Reading the live switch here would
    // sample at the wrong scale if it changed since the last name.
    if (fields_.drawDoubleSize)
      BlendAntiAliasedText(target, dest, colour, Doubled(source), *bitmap_);
    else
      BlendText(target, *bitmap_, colour, source, dest);
  }
}

void NamePlate::DrawFrameLabels(TBitmap& target, const TRect& clip, const TRect* clip2) {
  const TRect* clips[2] = {&clip, clip2};
  const ImageButton& plate = host_.InfoPlate();
  if (plate.image) {
    for (const TRect* c : clips) {
      if (!c) continue;
      const TRect part = Intersect(*c, plate.dest);
      if (part.IsEmpty()) continue;
      // The clipped part moves by the distance between the cell and the plate: a part at 130 on a
      // plate at 100 with its cell at 400 reads from 430.
      const TRect source =
          Bounds(Saturate(int64_t{part.Left} + plate.source.Left - plate.dest.Left),
                 Saturate(int64_t{part.Top} + plate.source.Top - plate.dest.Top), part.Width(), part.Height());
      CopyThroughMask(target, part.Left, part.Top, *plate.image, plate.mask, source);
    }
  }
  const bool antiAliased = host_.Script().switches().infoLabelsAntiAliased != 0;
  GlyphScratch* scratch = nullptr;
  for (const InfoPlateLabel& label : labels_) {
    // The test for kInfoLabelNoPage stands apart so that an unassigned label stays hidden even if
    // the cell number were 255.
    if (!label.shown || label.page == kInfoLabelNoPage || label.page != plate.cell || label.text.empty()) continue;
    if (!scratch) scratch = &host_.Scratch();
    CanvasFont font = host_.CaptionFont(label.fontIndex & 3);
    font.size = platform::PointsFromPixels(label.sizePx);
    font.colour = RgbOf(label.colour);
    font.style = label.style;
    // The width is measured at normal size in both modes, because the offset below is in stage
    // pixels.
    const int textWidth = OpenFont(font, font.PixelHeight()).TextWidth(label.text);
    if (antiAliased)
      PrepareGlyphFontDouble(*scratch, font);
    else
      PrepareGlyphFont(*scratch, font);
    int64_t offset = 0;
    // With width 100 and text 60, right alignment gives an offset of 40 and centring 20. Text
    // wider than the label starts left of it.
    if (label.align == 1)
      offset = int64_t{label.width} - textWidth;
    else if (label.align != 0)
      offset = (int64_t{label.width} - textWidth) / 2;
    const int x = Saturate(label.placement.Left + offset), y = label.placement.Top;
    for (const TRect* c : clips) {
      if (!c) continue;
      // Both text calls take y before x.
      if (antiAliased)
        DrawTextAntiAliased(*scratch, target, *c, label.text, y, x, font.colour);
      else
        DrawTextPlain(*scratch, target, *c, label.text, y, x, font.colour);
    }
  }
}

void NamePlate::RecordFaceplateReservation(int number, const PackFileRef& file, bool sideBySide, int patternCount,
                                           uint32_t colourKey, int x, int y, std::string_view fileName) {
  OParams& params = host_.Script().params();
  if (params.handlerNesting != 0) return;
  // The unsigned cast folds both range tests into one: -1 becomes a huge value and is refused like
  // a number past the end.
  if (static_cast<unsigned>(number) >= static_cast<unsigned>(kFaceplateReservationCount)) return;
  FaceplateReservation& r = params.faceplateReservations[static_cast<size_t>(number)];
  r.file = file;
  fileName = fileName.substr(0, std::min(fileName.find('\0'), fileName.size()));
  // Clearing first removes the tail of a longer earlier name, and copying at most one byte less
  // than the field keeps a final NUL.
  r.fileName.fill('\0');
  std::memcpy(r.fileName.data(), fileName.data(), std::min(fileName.size(), kFaceplateNameField - 1));
  r.pattern = FaceplatePatternByte(patternCount, sideBySide);
  r.colourKey = colourKey;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
}

// The three flags stay set, so each later setter call also gets here: it turns the plate on again
// after Disable() and blanks the current name.
void NamePlate::CompleteReadiness() {
  if (!fields_.namePlateRectSet || !fields_.namePlateFontSet || !fields_.namePlateColoursSet) return;
  fields_.namePlateEnabled = true;
  SetNamePlate("", false, nullptr);
}

void NamePlate::SetPlateRect(int32_t left, int32_t top, int32_t width, int32_t height, int32_t marginLeft,
                             int32_t marginTop, int32_t marginRight, int32_t marginBottom) {
  const int64_t right = int64_t{left} + width, bottom = int64_t{top} + height;
  fields_.namePlateRect = TRect{left, top, Saturate(right), Saturate(bottom)};
  // Margins are taken off the unclamped edges: left 100, width 300 and side margins 10 and 20 give
  // a name area from 110 to 380.
  TRect text{Saturate(int64_t{left} + marginLeft), Saturate(int64_t{top} + marginTop), Saturate(right - marginRight),
             Saturate(bottom - marginBottom)};
  if (text.IsEmpty()) text = fields_.namePlateRect;
  fields_.namePlateTextRect = text;
  // SetNamePlate sizes only a bitmap it creates, so an existing one has to follow the new area
  // here.
  if (bitmap_) {
    const int64_t w = int64_t{text.Width()} * 2, h = int64_t{text.Height()} * 2;
    if (w <= TBitmap::kMaxSide && h <= TBitmap::kMaxSide)
      bitmap_->SetSize(static_cast<int>(std::max<int64_t>(w, 0)), static_cast<int>(std::max<int64_t>(h, 0)));
  }
  fields_.namePlateRectSet = true;
  CompleteReadiness();
}

void NamePlate::SetPlateFont(std::string_view face, int pixelHeight, uint8_t style) {
  fields_.namePlateFont.name.assign(face.substr(0, std::min(face.find('\0'), face.size())));
  // Kept as pixels times 72 so that dividing by pixels per inch gives points.
  fields_.namePlateFontHeight = pixelHeight * 72;
  fields_.namePlateFont.size = fields_.namePlateFontHeight / platform::kPixelsPerInch;
  fields_.namePlateStyle = style & 0x0F;
  fields_.namePlateFont.style = fields_.namePlateStyle;
  fields_.namePlateFontSet = true;
  CompleteReadiness();
}

void NamePlate::SetPlateColours(uint8_t alpha, uint8_t nameRed, uint8_t nameGreen, uint8_t nameBlue,
                                uint8_t plateRed, uint8_t plateGreen, uint8_t plateBlue) {
  // Red sits in the lowest byte and blue in the third, the Windows colour order.
  fields_.namePlateTextColour =
      0xFF000000u | (uint32_t{nameBlue} << 16) | (uint32_t{nameGreen} << 8) | uint32_t{nameRed};
  fields_.namePlateColour =
      (uint32_t{alpha} << 24) | (uint32_t{plateBlue} << 16) | (uint32_t{plateGreen} << 8) | uint32_t{plateRed};
  fields_.namePlateColoursSet = true;
  CompleteReadiness();
}

// The size inside messageFont has no effect on the name: SetNamePlate computes it from
// namePlateFontHeight, which is left untouched here.
void NamePlate::MessageFontSet(const CanvasFont& messageFont, uint8_t style) {
  fields_.namePlateFont = messageFont;
  fields_.namePlateStyle = style & 0x0F;
  fields_.namePlateFontSet = true;
  CompleteReadiness();
}

bool NamePlate::PresentInfoPlate() {
  const ImageButton& plate = host_.InfoPlate();
  if (!plate.shown || !host_.MessageWindowVisible()) return false;
  host_.PresentStage(plate.dest);
  return true;
}

void NamePlate::PlaceInfoPlateLabels() {
  const ImageButton& plate = host_.InfoPlate();
  // Placements are stored, not worked out while drawing, so call this again after the plate moves
  // or a label's offset changes. Labels without an area keep their old placement.
  for (InfoPlateLabel& label : labels_) {
    if (label.width == 0 || label.height == 0) continue;
    label.placement = LabelPlacement(plate.dest, label);
  }
}

int32_t NamePlate::SetInfoPlatePage(int32_t page) {
  ImageButton& plate = host_.InfoPlate();
  if (page < 0 || page >= plate.cellCount) return 0;
  // The highlight call can change the shown flag, so it is saved and put back; changing the page
  // of a hidden plate must not reveal it.
  const bool shown = plate.shown;
  host_.SetButtonHighlight(plate, page);
  plate.shown = shown;
  // The result 1 reports that auto redraw is on, even when PresentInfoPlate finds the plate hidden
  // and presents nothing.
  if (!host_.Script().presentation().infoPlateAutoRedraw) return 0;
  PresentInfoPlate();
  return 1;
}

bool NamePlate::ClearInfoPlate() {
  // Read before the free, which zeroes the record.
  const bool had = host_.InfoPlate().image != nullptr;
  host_.FreeInfoPlatePicture();
  labels_.fill(InfoPlateLabel{});
  return had;
}

}  // namespace zuk::text
