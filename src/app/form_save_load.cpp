#include "app/form_save_load.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/engine_main_form.h"
#include "base/byte_order.h"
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
  if (p[0] != kLayerLoaded) return;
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
  // The rebuilt stage comes in with the load's crossfade.
  stage->stage().UpdateScreen(8, 0, 0, TColor{}, false);
  return result;
}

}  // namespace zuk
