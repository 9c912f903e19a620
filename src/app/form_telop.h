// The main form's side of the telop strip: the player (held by the form for
// the whole run) over character layer B's bitmaps, its ".tsf" files from
// the game data, opcode 78, the stage drawing the running strip in place of
// layer B, and the tick of each idle pass.
#pragma once

#include <memory>

#include "app/stage_host.h"
#include "app/work_surfaces.h"
#include "archive/material_report.h"
#include "archive/zuk_file.h"
#include "platform/platform.h"
#include "script/zuk_script.h"
#include "text/telop_commands.h"
#include "text/telop_player.h"

namespace zuk {

class TEngineMainForm;

class FormTelop final : public TelopHost {
 public:
  FormTelop(TEngineMainForm& form, platform::Platform& platform, FormStage& stage, WorkSurfaces& surfaces,
            ZUKScript& script, ZUKFile& files, MaterialReport& report);
  FormTelop(const FormTelop&) = delete;
  FormTelop& operator=(const FormTelop&) = delete;

  TelopPlayer& player() { return player_; }

  // The idle pass's tick while a strip runs: whether the picture changed
  // and whether the strip ended (its end reached or a read error).
  struct Tick {
    bool changed = false;
    bool ended = false;
  };
  Tick TickTelop();

  // TelopHost.
  uint32_t Now() override;
  int32_t TickInterval() override { return script_.switches().telopInterval; }
  Extent PaintBox() override;
  bool TelopFileExists(PackFileRef& ref, std::string_view name) override;
  std::unique_ptr<TelopStream> OpenTelopFile(PackFileRef& ref, std::string_view name) override;
  bool ReportMissingFileOrError(std::string_view name, std::string_view errorText) override;
  void ShowScriptError(std::string_view text) override;
  void SetWaitState(int32_t state) override { script_.setWaitState(state); }
  void PlaceLayerB(const TRect& dest, const TRect& source) override;
  void ShowStageNow() override;

 private:
  TEngineMainForm& form_;
  platform::Platform& platform_;
  FormStage& stage_;
  ZUKScript& script_;
  ZUKFile& files_;
  MaterialReport& report_;
  TelopPlayer player_;
  TelopCommands commands_;
};

}  // namespace zuk
