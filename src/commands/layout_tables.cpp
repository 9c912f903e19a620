/*
 * Keeps captions, buttons, parts and fill areas in vectors, plus one optional background, and
 * finds the vector objects by linear search on their script id. Creation stamps an object with the
 * current layer level, and deletion by level relies on that stamp. Mark raises the level to 1 and
 * parks the buttons' enabled bytes by index; RollBack deletes what was created since and puts the
 * bytes back, so a single button deletion in between has to shift the parked bytes too. Caption
 * bindings hold vector indices, so they go stale when captions are erased.
 */
#include "commands/layout_tables.h"

#include <algorithm>

namespace zuk {
namespace {

template <typename T>
int FindId(const std::vector<T>& table, int32_t id) {
  if (id < 0 || id > kLayoutIdLimit) return -1;
  // Both sides are cut to 16 bits because button ids are unsigned and the other kinds' ids signed.
  // Ids up to 31000 fit either type, so two valid ids cannot collide.
  for (size_t i = 0; i < table.size(); ++i)
    if ((static_cast<uint16_t>(table[i].id)) == static_cast<uint16_t>(id)) return static_cast<int>(i);
  return -1;
}

// The creation rule shared by every kind.
template <typename T>
T* Create(std::vector<T>& table, int32_t id, size_t limit, int32_t level) {
  const int found = FindId(table, id);
  T* slot = nullptr;
  if (found >= 0) {
    // Resetting in place keeps the index, so drawing order and any parked enabled byte for that
    // index stay aligned. A full table therefore still accepts an id it already holds.
    slot = &table[static_cast<size_t>(found)];
    *slot = T{};
  } else {
    if (table.size() >= limit) return nullptr;
    // Growing may reallocate the vector, so a pointer returned by an earlier creation must not be
    // kept across this.
    table.emplace_back();
    slot = &table.back();
  }
  slot->id = static_cast<decltype(slot->id)>(id);
  slot->level = static_cast<uint8_t>(level);
  return slot;
}

}  // namespace

int LayoutObjectTables::FindCaption(int32_t id) const { return FindId(captions_, id); }
int LayoutObjectTables::FindButton(int32_t id) const { return FindId(buttons_, id); }
int LayoutObjectTables::FindPart(int32_t id) const { return FindId(parts_, id); }
int LayoutObjectTables::FindFillArea(int32_t id) const { return FindId(fills_, id); }

int LayoutObjectTables::CountActiveButtons() const {
  return static_cast<int>(std::count_if(buttons_.begin(), buttons_.end(),
                                        [](const LayoutButton& b) { return b.enabled && b.shown; }));
}

// The new caption has binding 0. The binding table follows only when RebuildCaptionBindings runs
// after the caller has set the byte.
LayoutCaption* LayoutObjectTables::CreateCaption(int32_t id) {
  if (id < 0 || id > kLayoutIdLimit) return nullptr;
  LayoutCaption* c = Create(captions_, id, kLayoutCaptionLimit, mark_.layerLevel);
  // Copies the switch, so a successful creation with auto-show off makes this false.
  if (c) objectLayerFilled = objectLayerAutoShow;
  return c;
}

LayoutButton* LayoutObjectTables::CreateButton(int32_t id) {
  if (id < 0 || id > kLayoutIdLimit) return nullptr;
  LayoutButton* b = Create(buttons_, id, kLayoutButtonLimit, mark_.layerLevel);
  if (b) objectLayerFilled = objectLayerAutoShow;
  return b;
}

LayoutPart* LayoutObjectTables::CreatePart(int32_t id) {
  if (id < 0 || id > kLayoutIdLimit) return nullptr;
  LayoutPart* p = Create(parts_, id, kLayoutPartLimit, mark_.layerLevel);
  if (p) objectLayerFilled = objectLayerAutoShow;
  return p;
}

FillArea* LayoutObjectTables::CreateFillArea(int32_t id) {
  if (id < 0 || id > kLayoutIdLimit) return nullptr;
  FillArea* f = Create(fills_, id, kLayoutFillLimit, mark_.layerLevel);
  if (f) objectLayerFilled = objectLayerAutoShow;
  return f;
}

void LayoutObjectTables::SetBackground(std::unique_ptr<TBitmap> picture) {
  background_ = std::move(picture);
  // A null picture means no background; the level is recorded either way, but the filled flag is
  // then left as it was.
  hasBackground_ = background_ != nullptr;
  backgroundLevel_ = static_cast<uint8_t>(mark_.layerLevel);
  if (hasBackground_) objectLayerFilled = objectLayerAutoShow;
}

bool LayoutObjectTables::AcceptPicture(int32_t target, std::unique_ptr<TBitmap> picture,
                                       std::unique_ptr<TBitmap> mask) {
  if (target >= 10000 && target <= 10999) {
    SetBackground(std::move(picture));
    return true;
  }
  // n is a position in the table, not a script id: 11003 addresses the fourth part and is refused
  // while fewer than four exist.
  if (target >= 11000 && target < 11000 + kLayoutPartLimit) {
    const size_t n = static_cast<size_t>(target - 11000);
    if (n >= parts_.size()) return false;
    parts_[n].image = std::move(picture);
    parts_[n].mask = std::move(mask);
    return true;
  }
  if (target >= 12000 && target < 12000 + kLayoutButtonLimit) {
    const size_t n = static_cast<size_t>(target - 12000);
    if (n >= buttons_.size()) return false;
    buttons_[n].image = std::move(picture);
    buttons_[n].mask = std::move(mask);
    return true;
  }
  return false;
}

int LayoutObjectTables::BoundCaption(int kind, int slot) const {
  if (kind < 1 || kind > 5 || slot < 0 || slot > 3) return -1;
  return bindings_[static_cast<size_t>(kind - 1)][static_cast<size_t>(slot)];
}

void LayoutObjectTables::RebuildCaptionBindings() {
  bindings_ = MakeUnbound();
  for (size_t i = 0; i < captions_.size(); ++i) {
    // Byte 0x23 is kind 3, slot 2 and lands in bindings_[2][2]. When two captions carry the same
    // byte the later index wins; byte 0 binds nothing because kind 0 is out of range.
    const int kind = captions_[i].binding & 15, slot = captions_[i].binding >> 4;
    if (kind >= 1 && kind <= 5 && slot <= 3) bindings_[static_cast<size_t>(kind - 1)][static_cast<size_t>(slot)] =
        static_cast<int>(i);
  }
  if (onKind4Binding) {
    bool bound = false;
    // Row 3 is kind 4; one bound slot is enough.
    for (int s = 0; s < 4; ++s) bound = bound || bindings_[3][static_cast<size_t>(s)] >= 0;
    onKind4Binding(bound);
  }
}

void LayoutObjectTables::ClearAll() {
  hasBackground_ = false;
  backgroundLevel_ = 0;
  background_.reset();
  captions_.clear();
  buttons_.clear();
  parts_.clear();
  fills_.clear();
  bindings_ = MakeUnbound();
  objectLayerVisible = false;
  objectLayerFilled = false;
  hoverButton = -1;
  // Dropping the mark returns the level to 0, so a RollBack that follows does nothing.
  mark_ = LayoutLayerMark{};
}

void LayoutObjectTables::DeleteButtonAt(int index) {
  // The hover is an index and moves with its button: hover 4 becomes 3 when button 2 is deleted.
  if (hoverButton == index) hoverButton = -1;
  else if (hoverButton > index) --hoverButton;
  // The parked flags of the scene's buttons stay with their buttons.
  if (index < mark_.markCounts[1]) {
    // Closes the gap in step with the vector: parked bytes 1, 0, 1 with index 1 deleted become 1,
    // 1, 0, and the count falls from 3 to 2. Buttons at or past the count came after the mark and
    // have no parked byte.
    std::copy(mark_.parkedEnabled.begin() + index + 1, mark_.parkedEnabled.end(),
              mark_.parkedEnabled.begin() + index);
    mark_.parkedEnabled.back() = 0;
    --mark_.markCounts[1];
  }
  buttons_.erase(buttons_.begin() + index);
}

// Later captions move down one index, so callers rebuild the bindings once they have finished
// erasing.
void LayoutObjectTables::DeleteCaptionAt(int index) { captions_.erase(captions_.begin() + index); }

void LayoutObjectTables::DeleteLayoutObjects(int type, int32_t id, bool single) {
  if (single) {
    switch (type) {
      case kLayoutBackground:
        background_.reset();
        hasBackground_ = false;
        break;
      case kLayoutParts:
        if (const int i = FindPart(id); i >= 0) parts_.erase(parts_.begin() + i);
        break;
      case kLayoutButtons:
      case kLayoutButtonsToo:
        if (const int i = FindButton(id); i >= 0) DeleteButtonAt(i);
        break;
      case kLayoutCaptions:
        if (const int i = FindCaption(id); i >= 0) {
          DeleteCaptionAt(i);
          RebuildCaptionBindings();
        }
        break;
      case kLayoutFills:
        if (const int i = FindFillArea(id); i >= 0) fills_.erase(fills_.begin() + i);
        break;
      default:
        break;
    }
    // Removing the last object also resets the layer's visible and filled flags, the hover and the
    // mark.
    if (Empty()) ClearAll();
    return;
  }
  if (type == kLayoutAll || type == kLayoutBackground) {
    background_.reset();
    hasBackground_ = false;
  }
  if (type == kLayoutAll || type == kLayoutCaptions) {
    captions_.clear();
    bindings_ = MakeUnbound();
  }
  if (type == kLayoutAll || type == kLayoutParts) parts_.clear();
  if (type == kLayoutAll || type == kLayoutButtons) {
    rightClickButton = -1;
    buttons_.clear();
    hoverButton = -1;
  }
  if (type == kLayoutAll || type == kLayoutFills) fills_.clear();
  if (type == kLayoutAll) {
    ClearAll();
    // Set separately because ClearAll leaves auto-show alone.
    objectLayerAutoShow = true;
  }
}

void LayoutObjectTables::DeleteObjectsFromLevel(int level) {
  // Levels are unsigned, so level 0 or below covers every object and takes the full reset instead.
  if (level <= 0) {
    DeleteLayoutObjects(kLayoutAll, 0, false);
    return;
  }
  if (hasBackground_ && backgroundLevel_ >= level) {
    background_.reset();
    hasBackground_ = false;
  }
  bool captionsGone = false;
  // Walking backwards means an erase shifts only elements that were already checked.
  for (int i = static_cast<int>(captions_.size()) - 1; i >= 0; --i)
    if (captions_[static_cast<size_t>(i)].level >= level) {
      DeleteCaptionAt(i);
      captionsGone = true;
    }
  for (int i = static_cast<int>(parts_.size()) - 1; i >= 0; --i)
    if (parts_[static_cast<size_t>(i)].level >= level) parts_.erase(parts_.begin() + i);
  for (int i = static_cast<int>(buttons_.size()) - 1; i >= 0; --i)
    if (buttons_[static_cast<size_t>(i)].level >= level) DeleteButtonAt(i);
  for (int i = static_cast<int>(fills_.size()) - 1; i >= 0; --i)
    if (fills_[static_cast<size_t>(i)].level >= level) fills_.erase(fills_.begin() + i);
  if (captionsGone) RebuildCaptionBindings();
}

void LayoutObjectTables::Mark() {
  mark_.layerLevel = 1;
  mark_.markCounts = {static_cast<int16_t>(captions_.size()), static_cast<int16_t>(buttons_.size()),
                      static_cast<int16_t>(parts_.size()), static_cast<int16_t>(fills_.size())};
  mark_.parkedEnabled.fill(0);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // The index fits the array because CreateButton stops at kLayoutButtonLimit, which is also the
    // array's size.
    mark_.parkedEnabled[i] = buttons_[i].enabled;
    buttons_[i].enabled = 0;
  }
}

void LayoutObjectTables::RollBack() {
  if (mark_.layerLevel == 0) return;
  // Deletion comes before restoring, so that the surviving buttons line up with the parked bytes.
  // A scene button re-created since the mark has level 1 and goes as well, taking its parked byte
  // with it.
  DeleteObjectsFromLevel(mark_.layerLevel);
  // Deleting all buttons by type does not lower the count, so it can exceed the buttons that are
  // left.
  const size_t n = std::min(buttons_.size(), static_cast<size_t>(std::max<int16_t>(mark_.markCounts[1], 0)));
  for (size_t i = 0; i < n; ++i) buttons_[i].enabled = mark_.parkedEnabled[i];
  mark_.layerLevel = 0;
}

void LayoutObjectTables::LayoutLayerCommand(int sub) {
  switch (sub) {
    case 0: Mark(); break;
    case 1: RollBack(); break;
    case 2: objectLayerAutoShow = false; break;
    case 3: objectLayerAutoShow = true; break;
    default: break;
  }
}

}  // namespace zuk
