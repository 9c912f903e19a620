/*
 * Answers the telop player's calls with the form, the stage, the script's state and the game
 * files. The constructor installs the command and the stage's drawing hook; after that TickTelop
 * moves a running strip on, and the player comes back through the host methods for time, files,
 * error reports and presenting.
 */
#include "app/form_telop.h"

#include "app/engine_main_form.h"

namespace zuk {

FormTelop::FormTelop(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, WorkSurfaces& surfaces,
                     ZUKScript& script, ZUKFile& files, MaterialReport& report)
    : form_(form),
      platform_(platform),
      stage_(stage),
      script_(script),
      files_(files),
      report_(report),
      player_(*this, surfaces.layer2, surfaces.layer2Alpha),
      commands_(script, player_) {
  commands_.Install();
  // The hook captures this, so the object must stay alive as long as the stage can draw.
  stage_.objectLayer().drawTelop = [this](TBitmap* target, const TRect& dest, TBitmap* mask) {
    return player_.DrawTelop(target, dest, mask);
  };
}

FormTelop::Tick FormTelop::TickTelop() {
  Tick tick;
  // With no strip running both flags stay false.
  if (player_.running()) tick.ended = player_.TelopTick(&tick.changed);
  return tick;
}

uint32_t FormTelop::Now() { return platform_.clock ? platform_.clock->Now() : 0u; }

Extent FormTelop::PaintBox() {
  const TRect box = form_.paintBox();
  return Extent{box.Width(), box.Height()};
}

bool FormTelop::TelopFileExists(PackFileRef& ref, std::string_view name) {
  // The lookup writes into a copy; ref takes it over only when the file was found.
  PackFileRef found = ref;
  if (!files_.DataFileExists(ref.kind(), &ref, nullptr, &found, name)) return false;
  ref = found;
  return true;
}

std::unique_ptr<TelopStream> FormTelop::OpenTelopFile(PackFileRef& ref, std::string_view name) {
  // Only a failed open becomes null; other exceptions pass through to the caller.
  try {
    return std::make_unique<ZUKFileTelopStream>(files_, name, ref);
  } catch (const EFOpenError&) {
    return nullptr;
  }
}

bool FormTelop::ReportMissingFileOrError(std::string_view name, std::string_view errorText) {
  return report_.ReportMissingFileOrError(name, kTelopCategory, errorText);
}

void FormTelop::ShowScriptError(std::string_view text) { form_.ShowScriptError(text); }

void FormTelop::PlaceLayerB(const TRect& dest, const TRect& source) {
  StageRects& rects = stage_.stage().rects();
  rects.layerBDest = dest;
  rects.layerBSource = source;
}

void FormTelop::ShowStageNow() {
  Stage& stage = stage_.stage();
  stage.UpdateScreen(0, 0, 0, TColor{}, false);
  stage.PresentStage(false, stage.displayRect());
}

}  // namespace zuk
