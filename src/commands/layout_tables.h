// The layout object tables: the stage objects a script builds over the
// pictures (one background picture, captions, image buttons, picture parts
// and translucent fill areas), addressed by script ids, kept in creation
// order (which is their drawing order within a kind), deleted one by one,
// by type or from a layer level, and the layer mark that makes the objects
// an event handler creates temporary: the scene's buttons stop reacting
// while the handler runs and the handler's own objects go when it returns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/bitmap.h"
#include "raster/types.h"

namespace zuk {

inline constexpr int kLayoutCaptionLimit = 48;
inline constexpr int kLayoutButtonLimit = 64;
inline constexpr int kLayoutPartLimit = 48;
inline constexpr int kLayoutFillLimit = 48;
inline constexpr int32_t kLayoutIdLimit = 31000;

// "Layout captionが制限個数を越えて作成されました"
inline constexpr char kMsgTooManyCaptions[] =
    "\x4C\x61\x79\x6F\x75\x74\x20\x63\x61\x70\x74\x69\x6F\x6E\x82\xAA\x90\xA7\x8C\xC0\x8C\xC2\x90\x94"
    "\x82\xF0\x89\x7A\x82\xA6\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Layout buttonが制限個数を越えて作成されました"
inline constexpr char kMsgTooManyButtons[] =
    "\x4C\x61\x79\x6F\x75\x74\x20\x62\x75\x74\x74\x6F\x6E\x82\xAA\x90\xA7\x8C\xC0\x8C\xC2\x90\x94\x82"
    "\xF0\x89\x7A\x82\xA6\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Layout partsが制限個数を越えて作成されました"
inline constexpr char kMsgTooManyParts[] =
    "\x4C\x61\x79\x6F\x75\x74\x20\x70\x61\x72\x74\x73\x82\xAA\x90\xA7\x8C\xC0\x8C\xC2\x90\x94\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// "Layout fillareaが制限個数を越えて作成されました"
inline constexpr char kMsgTooManyFillAreas[] =
    "\x4C\x61\x79\x6F\x75\x74\x20\x66\x69\x6C\x6C\x61\x72\x65\x61\x82\xAA\x90\xA7\x8C\xC0\x8C\xC2\x90"
    "\x94\x82\xF0\x89\x7A\x82\xA6\x82\xC4\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

struct LayoutCaption {
  int16_t id = 0;
  uint8_t fontIndex = 0;  // caption font 0..3
  uint8_t align = 0;      // 0 left, 1 right, other centred
  uint8_t sizePx = 0;
  uint8_t linePitch = 0;
  uint8_t binding = 0;    // low nibble typing text kind 1..5, high nibble slot 0..3
  uint8_t visible = 1;
  int16_t x = 0, y = 0, width = 0, height = 0;
  TRect destRect{}, srcRect{};
  TColor textColour{}, backColour{};
  int16_t leftOffset = 0;
  uint8_t level = 0;
  uint8_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  bool hasText = false;
  std::string text;   // Shift-JIS, lines split by line breaks
};

// A layout button (the image-button record of the object layer, owning its
// pictures).
struct LayoutButton {
  uint16_t id = 0;
  int16_t cell = 0;
  uint8_t cellCount = 1;
  uint8_t enabled = 0;
  uint8_t shown = 0;
  uint8_t cellsAcross = 0;
  int16_t x = 0, y = 0;
  int16_t cellWidth = -1, cellHeight = -1;
  uint8_t clickSound = 0;
  uint8_t groupCells = 1;
  int8_t pressDx = 1, pressDy = 1;
  uint8_t snapshotFrame = 0;
  uint8_t snapshotSlot = 255;
  uint32_t startTime = 0;
  uint8_t level = 0;
  TRect destRect{}, srcRect{};
  std::unique_ptr<TBitmap> image, mask;  // 32-bit; 1-bit, black opaque
};

struct LayoutPart {
  int16_t id = 0;
  uint8_t visible = 1;
  uint8_t snapshotFrame = 0;
  uint8_t snapshotSlot = 255;
  uint8_t level = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  TRect destRect{}, srcRect{};
  std::unique_ptr<TBitmap> image, mask;
};

struct FillArea {
  int16_t id = 0;
  uint8_t level = 0;
  uint8_t alpha = 0;
  TColor colour{};
  TRect rect{};      // now filled (empty at creation)
  TRect baseRect{};  // given at creation
};

struct LayoutLayerMark {
  int32_t layerLevel = 0;                  // 0 or 1
  std::array<int16_t, 4> markCounts{};     // captions, buttons, parts, fill areas
  std::array<uint8_t, kLayoutButtonLimit> parkedEnabled{};
};

// Deletion types.
enum LayoutObjectType : int {
  kLayoutAll = 0,
  kLayoutBackground = 1,
  kLayoutParts = 2,
  kLayoutButtons = 3,
  kLayoutButtonsToo = 4,  // as 3 for one object; deleting all of it does nothing
  kLayoutCaptions = 5,
  kLayoutFills = 6,
};

class LayoutObjectTables {
 public:
  // --- Lookups: index or -1; ids outside 0..31000 are never found.
  int FindCaption(int32_t id) const;
  int FindButton(int32_t id) const;
  int FindPart(int32_t id) const;
  int FindFillArea(int32_t id) const;
  // Buttons both enabled and shown.
  int CountActiveButtons() const;

  // --- Creation: a found id is replaced in place (its pictures and text
  // released), else appended while there is room. Null when the table is
  // full (the caller shows the kind's message and returns 3). The object
  // takes the current layer level.
  LayoutCaption* CreateCaption(int32_t id);
  LayoutButton* CreateButton(int32_t id);
  LayoutPart* CreatePart(int32_t id);
  FillArea* CreateFillArea(int32_t id);
  // The layout background (image target 10000-10999; any mask dropped).
  void SetBackground(std::unique_ptr<TBitmap> picture);

  // --- Deletion.
  void DeleteLayoutObjects(int type, int32_t id, bool single);
  void DeleteObjectsFromLevel(int level);
  // Opcode 102: 0 mark, 1 roll back, 2 auto-show off, 3 on.
  void LayoutLayerCommand(int sub);
  void Mark();
  void RollBack();

  // Image targets 11000 + n (part n) and 12000 + n (button n): the object
  // takes the pictures. False when no such object exists.
  bool AcceptPicture(int32_t target, std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask);

  const std::vector<LayoutCaption>& captions() const { return captions_; }
  std::vector<LayoutCaption>& captions() { return captions_; }
  const std::vector<LayoutButton>& buttons() const { return buttons_; }
  std::vector<LayoutButton>& buttons() { return buttons_; }
  const std::vector<LayoutPart>& parts() const { return parts_; }
  std::vector<LayoutPart>& parts() { return parts_; }
  const std::vector<FillArea>& fills() const { return fills_; }
  std::vector<FillArea>& fills() { return fills_; }
  bool hasBackground() const { return hasBackground_; }
  uint8_t backgroundLevel() const { return backgroundLevel_; }
  const TBitmap* background() const { return background_.get(); }
  const LayoutLayerMark& mark() const { return mark_; }
  bool Empty() const {
    return !hasBackground_ && captions_.empty() && buttons_.empty() && parts_.empty() && fills_.empty();
  }
  // Caption index bound to typing text `kind` 1..5, slot 0..3; -1 none.
  int BoundCaption(int kind, int slot) const;
  void RebuildCaptionBindings();

  // The object layer's switches (fields of the main form).
  bool objectLayerVisible = false;
  bool objectLayerFilled = false;
  bool objectLayerAutoShow = true;
  int32_t hoverButton = -1;
  int32_t rightClickButton = -1;
  // Told after the bindings are rebuilt whether a caption of kind 4 is bound.
  std::function<void(bool)> onKind4Binding;

 private:
  void DeleteButtonAt(int index);
  void DeleteCaptionAt(int index);
  void ClearAll();

  bool hasBackground_ = false;
  uint8_t backgroundLevel_ = 0;
  std::unique_ptr<TBitmap> background_;
  std::vector<LayoutCaption> captions_;
  std::vector<LayoutButton> buttons_;
  std::vector<LayoutPart> parts_;
  std::vector<FillArea> fills_;
  std::array<std::array<int, 4>, 5> bindings_ = MakeUnbound();
  LayoutLayerMark mark_;

  static std::array<std::array<int, 4>, 5> MakeUnbound() {
    std::array<std::array<int, 4>, 5> t{};
    for (auto& row : t) row.fill(-1);
    return t;
  }
};

}  // namespace zuk
