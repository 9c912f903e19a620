#include "app/form_save_load.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "app/engine_main_form.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "save/save_messages.h"

namespace zuk {

namespace {

// Where the scene records lie in the scenario state: the alpha-fade
// pattern's reference and name at 340 (ScenarioState::alphaFade); the
// background's and the character layers' records with the base fill at 964;
// the two cell strips at 3156.
static_assert(offsetof(ScenarioState, alphaFade) == 340);

constexpr size_t kNameField = 32;
constexpr size_t kLayerRecordSize = 44;
constexpr size_t kFillAt = 3 * kLayerRecordSize;  // in the first block
constexpr size_t kStripRecordSize = 44;

void PutName(uint8_t* field, const std::string& name) {
  std::memset(field, 0, kNameField);
  if (name.size() < kNameField) std::memcpy(field, name.data(), name.size());
}

std::string GetName(const uint8_t* field) {
  const char* p = reinterpret_cast<const char*>(field);
  return std::string(p, strnlen(p, kNameField - 1));
}

// The loaded byte of a layer record.
constexpr uint8_t kLayerEmpty = 0, kLayerLoaded = 1;
// The layer held a picture whose name is longer than the field: its first
// 31 bytes are kept so that a load can name what it cannot restore.
constexpr uint8_t kLayerNameTooLong = 2;

void PutLayer(uint8_t* p, const PictureLayerRecord& r) {
  std::memset(p, 0, kLayerRecordSize);
  p[0] = r.name.empty() ? kLayerEmpty : r.name.size() < kNameField ? kLayerLoaded : kLayerNameTooLong;
  p[1] = r.tint;
  p[2] = r.filter;
  p[3] = r.mosaicBlock;
  std::memcpy(p + 4, r.ref.data(), 4);
  StoreLE16(p + 8, static_cast<uint16_t>(r.x));
  StoreLE16(p + 10, static_cast<uint16_t>(r.y));
  if (p[0] == kLayerLoaded) PutName(p + 12, r.name);
  if (p[0] == kLayerNameTooLong) PutName(p + 12, r.name.substr(0, kNameField - 1));
}

void GetLayer(const uint8_t* p, PictureLayerRecord& r, std::vector<std::string>* lostNames) {
  r.tint = p[1];
  r.filter = p[2];
  r.mosaicBlock = p[3];
  if (p[0] == kLayerNameTooLong && lostNames) lostNames->push_back(GetName(p + 12));
  // A damaged record that says loaded but names nothing is an empty layer.
  if (p[0] != kLayerLoaded || p[12] == 0) return;
  std::memcpy(r.ref.data(), p + 4, 4);
  r.x = static_cast<int16_t>(LoadLE16(p + 8));
  r.y = static_cast<int16_t>(LoadLE16(p + 10));
  r.name = GetName(p + 12);
}

void PutStrip(uint8_t* p, const CellStripRecord& s) {
  std::memset(p, 0, kStripRecordSize);
  if (s.count == 0 || s.name.empty() || s.name.size() >= kNameField) return;
  StoreLE16(p, s.count);
  StoreLE16(p + 2, s.cell);
  StoreLE16(p + 4, s.x);
  StoreLE16(p + 6, s.y);
  std::memcpy(p + 8, s.ref.data(), 4);
  PutName(p + 12, s.name);
}

void GetStrip(const uint8_t* p, CellStripRecord& s) {
  s = CellStripRecord{};
  const uint16_t count = LoadLE16(p);
  const std::string name = GetName(p + 12);
  if (count == 0 || name.empty()) return;
  s.count = count;
  s.cell = LoadLE16(p + 2);
  s.x = LoadLE16(p + 4);
  s.y = LoadLE16(p + 6);
  std::memcpy(s.ref.data(), p + 8, 4);
  s.name = name;
}

// The region mosaic of each layer (background, A, B) lies in scene bytes
// that older saves leave 0, so an older save reads as "no mosaic" and an
// older build never looks at them: a state byte, the two corners (left
// and top, right and bottom, signed 16-bit each), the compose picture's
// file reference and its name, unterminated when it fills the field.
// The state byte: bit 0 a record is kept, bit 1 the compose picture was a
// mask, bit 2 the layers were merged first (kind 12), bit 3 the compose
// picture's name was longer than the field (only its first bytes are
// kept), bits 4-7 the shape (every shape above 6 draws nothing, kept as 15).
constexpr size_t kMosaicNameField = 23;
struct MosaicSlot {
  size_t state, corner1, corner2, ref, name;
};
constexpr size_t kSceneA = offsetof(ScenarioState, scene72);
constexpr size_t kSceneB = offsetof(ScenarioState, scene194);
constexpr size_t kSceneC = offsetof(ScenarioState, scene208);
constexpr size_t kSceneD = offsetof(ScenarioState, scene636);
constexpr size_t kSceneLayersEnd = offsetof(ScenarioState, scene964) + kFillAt + 4;   // after the base fill
constexpr size_t kSceneStripsEnd = offsetof(ScenarioState, scene3156) + 2 * kStripRecordSize;  // after the strips
constexpr MosaicSlot kMosaicSlots[3] = {
    // The background: behind the cell strips.
    {kSceneStripsEnd + 23, kSceneStripsEnd + 28, kSceneStripsEnd + 32, kSceneStripsEnd + 24, kSceneStripsEnd},
    // Layer A: its name, state and reference in the first free area, its
    // corners behind the base fill.
    {kSceneA + 23, kSceneLayersEnd, kSceneLayersEnd + 4, kSceneA + 24, kSceneA},
    // Layer B.
    {kSceneC + 23, kSceneB, kSceneStripsEnd + 36, kSceneD, kSceneC},
};
constexpr uint8_t kMosaicKept = 1, kMosaicMask = 2, kMosaicMerged = 4, kMosaicNameLost = 8;

// Each field inside its free area (the areas are the state's unnamed
// scene bytes; nothing else of the state lies there).
constexpr bool Inside(size_t at, size_t size, size_t area, size_t areaSize) {
  return at >= area && at + size <= area + areaSize;
}
constexpr size_t kStripsArea = offsetof(ScenarioState, scene3156), kLayersArea = offsetof(ScenarioState, scene964);
static_assert(Inside(kMosaicSlots[0].name, kMosaicNameField, kStripsArea, sizeof(ScenarioState::scene3156)));
static_assert(kMosaicSlots[0].name >= kSceneStripsEnd);
static_assert(Inside(kMosaicSlots[0].state, 1, kStripsArea, sizeof(ScenarioState::scene3156)));
static_assert(Inside(kMosaicSlots[0].ref, 4, kStripsArea, sizeof(ScenarioState::scene3156)));
static_assert(Inside(kMosaicSlots[0].corner1, 4, kStripsArea, sizeof(ScenarioState::scene3156)));
static_assert(Inside(kMosaicSlots[0].corner2, 4, kStripsArea, sizeof(ScenarioState::scene3156)));
static_assert(Inside(kMosaicSlots[1].name, kMosaicNameField, kSceneA, sizeof(ScenarioState::scene72)));
static_assert(Inside(kMosaicSlots[1].state, 1, kSceneA, sizeof(ScenarioState::scene72)));
static_assert(Inside(kMosaicSlots[1].ref, 4, kSceneA, sizeof(ScenarioState::scene72)));
static_assert(Inside(kMosaicSlots[1].corner1, 4, kLayersArea, sizeof(ScenarioState::scene964)));
static_assert(Inside(kMosaicSlots[1].corner2, 4, kLayersArea, sizeof(ScenarioState::scene964)));
static_assert(Inside(kMosaicSlots[2].name, kMosaicNameField, kSceneC, sizeof(ScenarioState::scene208)));
static_assert(Inside(kMosaicSlots[2].state, 1, kSceneC, sizeof(ScenarioState::scene208)));
static_assert(Inside(kMosaicSlots[2].ref, 4, kSceneD, sizeof(ScenarioState::scene636)));
static_assert(Inside(kMosaicSlots[2].corner1, 4, kSceneB, sizeof(ScenarioState::scene194)));
static_assert(Inside(kMosaicSlots[2].corner2, 4, kStripsArea, sizeof(ScenarioState::scene3156)));
// Within one area the fields do not overlap.
static_assert(kMosaicSlots[0].name + kMosaicNameField <= kMosaicSlots[0].state &&
              kMosaicSlots[0].state + 1 <= kMosaicSlots[0].ref && kMosaicSlots[0].ref + 4 <= kMosaicSlots[0].corner1 &&
              kMosaicSlots[0].corner1 + 4 <= kMosaicSlots[0].corner2 &&
              kMosaicSlots[0].corner2 + 4 <= kMosaicSlots[2].corner2);
static_assert(kMosaicSlots[1].name + kMosaicNameField <= kMosaicSlots[1].state &&
              kMosaicSlots[1].state + 1 <= kMosaicSlots[1].ref);
static_assert(kMosaicSlots[1].corner1 + 4 <= kMosaicSlots[1].corner2);
static_assert(kMosaicSlots[2].name + kMosaicNameField <= kMosaicSlots[2].state);

uint8_t* At(ScenarioState& state, size_t offset) { return reinterpret_cast<uint8_t*>(&state) + offset; }
const uint8_t* At(const ScenarioState& state, size_t offset) {
  return reinterpret_cast<const uint8_t*>(&state) + offset;
}

void PutMosaic(ScenarioState& state, const MosaicSlot& slot, const PictureLayerRecord& r) {
  uint8_t* name = At(state, slot.name);
  std::memset(name, 0, kMosaicNameField);
  *At(state, slot.state) = 0;
  std::memset(At(state, slot.ref), 0, 4);
  std::memset(At(state, slot.corner1), 0, 4);
  std::memset(At(state, slot.corner2), 0, 4);
  if (!r.mosaicOn) return;
  const MosaicRegion& m = r.mosaic;
  uint8_t bits = kMosaicKept;
  if (m.flags & kMosaicMaskFlag) bits |= kMosaicMask;
  if (m.flags & kMosaicMergedFlag) bits |= kMosaicMerged;
  if (m.name.size() > kMosaicNameField) bits |= kMosaicNameLost;
  bits |= static_cast<uint8_t>(std::min<int>(m.shape, 15) << 4);
  *At(state, slot.state) = bits;
  StoreLE16(At(state, slot.corner1), static_cast<uint16_t>(m.left));
  StoreLE16(At(state, slot.corner1) + 2, static_cast<uint16_t>(m.top));
  StoreLE16(At(state, slot.corner2), static_cast<uint16_t>(m.right));
  StoreLE16(At(state, slot.corner2) + 2, static_cast<uint16_t>(m.bottom));
  std::memcpy(At(state, slot.ref), m.ref.data(), 4);
  std::memcpy(name, m.name.data(), std::min(m.name.size(), kMosaicNameField));
}

void GetMosaic(const ScenarioState& state, const MosaicSlot& slot, PictureLayerRecord& r,
               std::vector<std::string>* lostNames) {
  r.mosaicOn = false;
  r.mosaic = MosaicRegion{};
  const uint8_t bits = *At(state, slot.state);
  if (!(bits & kMosaicKept)) return;
  const char* name = reinterpret_cast<const char*>(At(state, slot.name));
  const std::string kept(name, strnlen(name, kMosaicNameField));
  if (bits & kMosaicNameLost) {
    // The mask cannot be named again: the layer comes back without this
    // mosaic, and the load says which picture it left out.
    if (lostNames) lostNames->push_back(kept);
    return;
  }
  MosaicRegion& m = r.mosaic;
  r.mosaicOn = true;
  m.shape = static_cast<uint8_t>(bits >> 4);
  if (bits & kMosaicMask) m.flags |= kMosaicMaskFlag;
  if (bits & kMosaicMerged) m.flags |= kMosaicMergedFlag;
  m.blockSize = r.mosaicBlock;
  m.left = static_cast<int16_t>(LoadLE16(At(state, slot.corner1)));
  m.top = static_cast<int16_t>(LoadLE16(At(state, slot.corner1) + 2));
  m.right = static_cast<int16_t>(LoadLE16(At(state, slot.corner2)));
  m.bottom = static_cast<int16_t>(LoadLE16(At(state, slot.corner2) + 2));
  std::memcpy(m.ref.data(), At(state, slot.ref), 4);
  m.name = kept;
}

}  // namespace

static_assert(kFillAt + 4 <= sizeof(ScenarioState::scene964));
static_assert(2 * kStripRecordSize <= sizeof(ScenarioState::scene3156));

void StorePictureScene(const PictureSceneRecords& records, ScenarioState& state) {
  uint8_t* layers = state.scene964;
  PutLayer(layers, records.background);
  PutLayer(layers + kLayerRecordSize, records.layerA);
  PutLayer(layers + 2 * kLayerRecordSize, records.layerB);
  const PictureLayerRecord& bg = records.background;
  layers[kFillAt] = bg.fillOn;
  layers[kFillAt + 1] = bg.fillRed;
  layers[kFillAt + 2] = bg.fillGreen;
  layers[kFillAt + 3] = bg.fillBlue;
  PutStrip(state.scene3156, records.layerA.strip);
  PutStrip(state.scene3156 + kStripRecordSize, records.layerB.strip);
  PutMosaic(state, kMosaicSlots[0], records.background);
  PutMosaic(state, kMosaicSlots[1], records.layerA);
  PutMosaic(state, kMosaicSlots[2], records.layerB);
}

PictureSceneRecords LoadPictureScene(const ScenarioState& state, std::vector<std::string>* lostNames) {
  PictureSceneRecords r;
  const uint8_t* layers = state.scene964;
  GetLayer(layers, r.background, lostNames);
  GetLayer(layers + kLayerRecordSize, r.layerA, lostNames);
  GetLayer(layers + 2 * kLayerRecordSize, r.layerB, lostNames);
  r.background.fillOn = layers[kFillAt] != 0;
  r.background.fillRed = layers[kFillAt + 1];
  r.background.fillGreen = layers[kFillAt + 2];
  r.background.fillBlue = layers[kFillAt + 3];
  GetStrip(state.scene3156, r.layerA.strip);
  GetStrip(state.scene3156 + kStripRecordSize, r.layerB.strip);
  GetMosaic(state, kMosaicSlots[0], r.background, lostNames);
  GetMosaic(state, kMosaicSlots[1], r.layerA, lostNames);
  GetMosaic(state, kMosaicSlots[2], r.layerB, lostNames);
  return r;
}

void FormSceneKeeper::CaptureScene(ScenarioState& live) {
  if (FormStage* stage = form_.stage()) StorePictureScene(stage->commands().records(), live);
}

// Nothing of the running scene outlives a load: the message window and its
// icons, the layout objects and the part animations go before the saved
// scene is rebuilt.
void FormSceneKeeper::PrepareLoad() {
  form_.ClearMessageWindow();
  form_.SetMessageWindowShown(false);
  form_.HideMessageIcons();
  if (FormStage* stage = form_.stage()) stage->layout().DeleteLayoutObjects(kLayoutAll, 0, false);
  if (FormPartAnime* anime = form_.partAnime()) anime->commands().UnloadAllPartAnimes();
}

void FormSceneKeeper::FinishLoad() {
  if (FormBacklog* backlog = form_.backlog()) backlog->commands().ResetMessageLog();
}

int FormSceneKeeper::RestoreScene(const ScenarioState& state) {
  // The CD track first, with its loop byte; a game saved without one stops
  // the track that plays.
  if (CdAudioCommands* cd = form_.cdCommands()) {
    if (state.cdTrack != 0) cd->PlayCdAudioTrack(state.cdTrack, state.cdLoopMode);
    else if (form_.cdAudio()->currentTrack() != 0) cd->PlayCdAudioTrack(0, 0);
  }
  const int sounds = RestoreSounds();
  if (sounds != 0) return sounds;
  std::vector<std::string> lost;
  const int pictures = RestorePictures(LoadPictureScene(state, &lost), state);
  // A picture whose name the saved record could not hold is named, by the
  // first bytes that were kept, in the missing-material report (with
  // material checking on) or in the picture error's box.
  for (const std::string& name : lost)
    form_.materialReport().ReportMissingFileOrError(name, "GRAPH", save::kMsgRestorePictureBroken);
  return pictures;
}

// The saved game's alpha-fade pattern is loaded again; a save without one
// leaves none remembered. A pattern that cannot be loaded shows its error
// (or is listed as missing) and the load goes on: the dissolves crossfade.
void FormSceneKeeper::RestoreAlphaFade(const ScenarioState& state) {
  FormStage* stage = form_.stage();
  if (!stage) return;
  const std::string name = AlphaFadeRecordName(state);
  if (name.empty()) stage->alphaFade().Forget();
  else stage->alphaFade().LoadAlphaFadeCommand(AlphaFadeRecordRef(state), name);
}

int FormSceneKeeper::RestoreSounds() {
  if (!form_.hasSound()) return 0;
  SoundChannels& sound = form_.sound();
  // Music first, then voice and effects. A one-shot sound (loop byte 1) is
  // over in the saved game and does not play again.
  for (const int c : {2, 1, 3, 4}) {
    const ChannelFileRecord record = sound.Record(c);
    const uint8_t loop = sound.RecordLoop(c);
    const std::string name(record.name, strnlen(record.name, sizeof record.name));
    if (!name.empty() && loop != 1) {
      const int32_t r = sound.PlaySoundChannel(PackFileRef::FromBytes(record.ref), name, 0, loop, true, true, c);
      if (r != 0 && r != 1) return -2;
    } else if (sound.IsSoundChannelPlaying(c)) {
      sound.StopSoundChannel(c, 0, false);
    }
  }
  return 0;
}

// The layers' region mosaics, in the order background, A, B, each with the
// compose picture it was made through loaded again (and left loaded while
// it applies). A layer without a picture has nothing to mosaic; a mask that
// cannot be loaded drops that layer's mosaic and gives -3.
int FormSceneKeeper::RestoreMosaics(const PictureSceneRecords& saved) {
  FormStage* stage = form_.stage();
  PictureCommands& pictures = stage->commands();
  PictureSource& source = stage->pictures();
  int result = 0;
  const std::pair<int, const PictureLayerRecord*> layers[] = {
      {1, &saved.background}, {5, &saved.layerA}, {6, &saved.layerB}};
  std::optional<std::pair<std::array<uint8_t, 4>, std::string>> lastMask;
  for (const auto& [kind, record] : layers) {
    if (!record->mosaicOn || (record->name.empty() && !(kind == 1 && record->fillOn))) continue;
    const MosaicRegion& m = record->mosaic;
    const bool masked = !m.name.empty();
    if (masked) {
      // The character layers share a mask that was just loaded.
      const bool same = kind != 1 && lastMask && lastMask->first == m.ref && cp932::EqualsIgnoreCase(lastMask->second, m.name);
      if (!same) {
        PackFileRef ref{m.ref};
        lastMask.reset();
        if (!source.LoadPicture(ref, m.name, (m.flags & kMosaicMaskFlag) ? 11 : 10).ok) {
          PictureLayerRecord& live = kind == 1 ? pictures.records().background
                                     : kind == 5 ? pictures.records().layerA
                                                 : pictures.records().layerB;
          live.mosaicOn = false;
          live.mosaic = MosaicRegion{};
          result = -3;
          continue;
        }
        lastMask.emplace(m.ref, m.name);
      }
    }
    pictures.composePictureLoaded = masked;
    pictures.ApplyMosaicPictureLayers(m, kind == 1 && (m.flags & kMosaicMergedFlag) ? 12 : kind);
    pictures.composePictureLoaded = false;
  }
  return result;
}

int FormSceneKeeper::RestorePictures(const PictureSceneRecords& saved, const ScenarioState& state) {
  FormStage* stage = form_.stage();
  if (!stage) return 0;
  PictureCommands& pictures = stage->commands();
  PictureSource& source = stage->pictures();
  pictures.ClearPictureLayers(0);
  int result = 0;
  // Each layer's picture back at its saved place: the background (kind 1),
  // the character layers A (5) and B (6).
  const std::pair<int, const PictureLayerRecord*> layers[] = {
      {1, &saved.background}, {5, &saved.layerA}, {6, &saved.layerB}};
  PictureSceneRecords kept = saved;
  for (const auto& [kind, record] : layers) {
    if (record->name.empty()) continue;
    PackFileRef ref{record->ref};
    const PictureSource::Loaded pic = source.LoadPicture(ref, record->name, kind);
    if (!pic.ok) {
      result = -3;
      PictureLayerRecord& gone = kind == 1 ? kept.background : kind == 5 ? kept.layerA : kept.layerB;
      gone = PictureLayerRecord{};
      continue;
    }
    pictures.SetPictureLayerRects(kind, record->x, record->y, pic.width, pic.height);
  }
  // The stream line with its saved settings, running again when it ran.
  stage->streamLine().RestoreStreamLine();
  RestoreAlphaFade(state);
  if (saved.background.fillOn && saved.background.name.empty())
    pictures.FillBaseLayer(saved.background.fillRed, saved.background.fillGreen, saved.background.fillBlue);
  // The layers' tints, then their filters, as they were applied (a filled
  // background's too).
  // A layer whose picture is gone has no record left to replay.
  const std::pair<int, const PictureLayerRecord*> effects[] = {
      {1, &kept.background}, {5, &kept.layerA}, {6, &kept.layerB}};
  for (const auto& [kind, record] : effects) {
    if (record->tint != 0) pictures.TintPictureLayers(kind, GetColourFilterPreset(record->tint - 1u), std::nullopt);
  }
  for (const auto& [kind, record] : effects) {
    if (record->filter != 0) pictures.FilterPictureLayers(kind, record->filter - 1);
  }
  for (const int strip : {5, 6}) {
    const CellStripRecord& s = (strip == 5 ? kept.layerA : kept.layerB).strip;
    if (s.count == 0 || (strip == 5 ? kept.layerA : kept.layerB).name.empty()) continue;
    pictures.LoadCellStrip(strip, PackFileRef{s.ref}, s.name, s.count, true);
    const bool placed = s.x != 0xFFFF && s.y != 0xFFFF;
    pictures.ShowStripCell(strip, placed, s.x, s.y, s.cell);
  }
  pictures.records() = kept;
  if (RestoreMosaics(kept) != 0) result = -3;
  // The rebuilt stage comes in with the load's crossfade.
  stage->stage().UpdateScreen(8, 0, 0, TColor{}, false);
  return result;
}

}  // namespace zuk
