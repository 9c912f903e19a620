// The main form's side of the stage: the platform services the stage uses,
// the image loader's targets in the form's work bitmaps, and the picture
// files of the picture commands, bundled with the stage and the commands
// the form installs into its interpreter.
#pragma once

#include <functional>
#include <memory>

#include "app/input_host.h"
#include "app/work_surfaces.h"
#include "archive/image_loader.h"
#include "archive/material_report.h"
#include "archive/system_config.h"
#include "commands/alpha_fade_commands.h"
#include "commands/layout_tables.h"
#include "commands/morph_commands.h"
#include "commands/overlay_layers.h"
#include "commands/picture_commands.h"
#include "commands/stream_line_commands.h"
#include "platform/platform.h"
#include "script/layer_host.h"
#include "stage/stage.h"

namespace zuk {

class FormStageServices final : public StageServices {
 public:
  explicit FormStageServices(platform::Platform& p) : p_(p) {}
  uint32_t Now() override { return p_.clock ? p_.clock->Now() : 0; }
  void SpinPause() override {
    if (p_.clock) p_.clock->SpinPause();
  }
  void Sleep(uint32_t ms) override {
    if (p_.clock) p_.clock->Sleep(ms);
  }
  void Pump() override {
    if (p_.loop) p_.loop->Pump();
  }
  void ProcessMessages() override {
    if (p_.loop) p_.loop->ProcessMessages();
  }
  void Present(const TBitmap& picture, const TRect& rect) override;
  bool IsKeyDown(uint16_t vk) override { return p_.input && p_.input->IsKeyDown(vk); }
  // The waits of the stage step the sound fades through the interpreter's
  // sound host.
  void ServiceSoundFades() override {
    if (script && script->hosts().sound) script->hosts().sound->ServiceSoundFades();
  }
  ZUKScript* script = nullptr;

 private:
  platform::Platform& p_;
};

// Where the image loader puts pictures: the stage's layers and strips, the
// stage picture, the compose picture. The message-frame parts and the
// layout objects arrive with their subsystems.
class FormImageTargets final : public ImageTargetHost {
 public:
  FormImageTargets(WorkSurfaces& s, Stage& stage, TBitmap& opeGraph, LayoutObjectTables& layout)
      : s_(s), stage_(stage), opeGraph_(opeGraph), layout_(layout) {}
  TBitmap* PictureLayer() override { return &s_.layer0; }
  void ResetWorkBuffers(int target, std::optional<int> aw, std::optional<int> ah, std::optional<int> bw,
                        std::optional<int> bh) override {
    stage_.ResetWorkBuffers(target, aw, ah, bw, bh);
  }
  TargetBitmaps CharacterLayer(int layer) override {
    return layer == 0 ? TargetBitmaps{&s_.layer1, &s_.layer1Alpha} : TargetBitmaps{&s_.layer2, &s_.layer2Alpha};
  }
  TargetBitmaps CellStrip(int strip) override {
    return strip == 0 ? TargetBitmaps{&s_.stripA, &s_.stripAMask} : TargetBitmaps{&s_.stripB, &s_.stripBMask};
  }
  TBitmap* BaseStage() override { return &s_.baseStage; }
  TBitmap* OpeGraph() override { return &opeGraph_; }
  FramePartBitmaps MessageFramePart(bool front) override { return framePart ? framePart(front) : FramePartBitmaps{}; }
  bool AcceptObjectPicture(int32_t target, std::unique_ptr<TBitmap> picture, std::unique_ptr<TBitmap> mask) override {
    if (menuChip && target >= kTargetMenuChip && target < kTargetFaceplate)
      return menuChip(std::move(picture), std::move(mask));
    if (backlog && target >= kTargetBacklog) return backlog(std::move(picture), std::move(mask));
    if (messagePart && (target < kTargetLayoutBackground || target >= kTargetMessagePart) &&
        target < kTargetBacklog && !(target >= kTargetMenuChip && target < kTargetFaceplate))
      return messagePart(target, std::move(picture), std::move(mask));
    return layout_.AcceptPicture(target, std::move(picture), std::move(mask));
  }

  // The message window's pictures: its frame parts (targets 7 and 8) and
  // its message parts (13000 to 13010, 15000, 15001).
  std::function<FramePartBitmaps(bool)> framePart;
  std::function<bool(int32_t, std::unique_ptr<TBitmap>, std::unique_ptr<TBitmap>)> messagePart;
  // The choice window's chip picture (13500 to 14999).
  std::function<bool(std::unique_ptr<TBitmap>, std::unique_ptr<TBitmap>)> menuChip;
  // The backlog parts' base picture (16000 and above).
  std::function<bool(std::unique_ptr<TBitmap>, std::unique_ptr<TBitmap>)> backlog;

 private:
  WorkSurfaces& s_;
  Stage& stage_;
  TBitmap& opeGraph_;
  LayoutObjectTables& layout_;
};

// The object layer's part in the stage until it is drawn: its visible
// switch, and the automatic show of a display update.
class FormObjectLayer final : public StageOverlays, public PictureEffects {
 public:
  explicit FormObjectLayer(LayoutObjectTables& layout) : layout_(layout) {}
  bool ObjectLayerVisible() override { return layout_.objectLayerVisible; }
  void DrawWindows(TBitmap& target, const TRect& rect, const TRect* rect2) override {
    if (drawWindows) drawWindows(target, rect, rect2);
  }
  // The message window's part of every frame.
  std::function<void(TBitmap&, const TRect&, const TRect*)> drawWindows;
  // A part animation loaded, or a window shown.
  bool LiveLayersShown() override { return !liveLayersShown || liveLayersShown(); }
  std::function<bool()> liveLayersShown;
  // The part-animation layer at its depth.
  void DrawPartAnimes(TBitmap& target, const TRect& rect, int depth, bool tick) override {
    if (drawPartAnimes) drawPartAnimes(target, rect, depth, tick);
  }
  std::function<void(TBitmap&, const TRect&, int, bool)> drawPartAnimes;
  // The screen flash's hold of the part animations.
  void HoldPartAnimes(bool hold) override {
    if (holdPartAnimes) holdPartAnimes(hold);
  }
  std::function<void(bool)> holdPartAnimes;
  // The layout objects' part of every frame.
  void DrawObjectLayer(TBitmap& target, const TRect& rect) override {
    if (drawObjectLayer) drawObjectLayer(target, rect);
  }
  std::function<void(TBitmap&, const TRect&)> drawObjectLayer;
  // The loaded compose picture, as the picture commands keep it.
  const TBitmap* ComposePicture() override { return composePicture ? composePicture() : nullptr; }
  std::function<const TBitmap*()> composePicture;
  void ApplyObjectLayerAutoShow() override {
    if (layout_.objectLayerFilled) layout_.objectLayerVisible = layout_.objectLayerAutoShow;
  }
  // The stream line's strip while it is visible.
  void DrawStreamLine(TBitmap& target) override {
    if (drawStreamLine) drawStreamLine(target);
  }
  std::function<void(TBitmap&)> drawStreamLine;
  // The running telop strip in place of layer B (false: none runs, the
  // layer draws itself).
  bool DrawLayerB(TBitmap* target, const TRect& dest, TBitmap* maskTarget) override {
    return drawTelop && drawTelop(target, dest, maskTarget);
  }
  std::function<bool(TBitmap*, const TRect&, TBitmap*)> drawTelop;
  // The pattern commands' buffer and remembered name.
  bool AlphaFadePatternLoaded() override { return alphaFadeLoaded && alphaFadeLoaded(); }
  std::function<bool()> alphaFadeLoaded;
  // The region mosaic of opcode 50 form 6, on the picture commands' layers
  // and records.
  void MosaicPictureLayers(const MosaicRegion& record, int kind) override {
    if (pictures) pictures->ApplyMosaicPictureLayers(record, kind);
  }
  PictureCommands* pictures = nullptr;

 private:
  LayoutObjectTables& layout_;
};

class FormPictureSource final : public PictureSource {
 public:
  FormPictureSource(ImageLoader& loader, ZUKFile& files, MaterialReport& report, ZUKScript& script)
      : loader_(loader), files_(files), report_(report), script_(script) {}
  Loaded LoadPicture(PackFileRef& ref, std::string_view name, int32_t target) override;
  bool LoadStrip(PackFileRef& ref, std::string_view name, int strip, std::optional<int> cells, int& count,
                 int& cellHeight) override;
  bool PictureExists(PackFileRef& ref, std::string_view name) override;
  bool ReportMissing(std::string_view name) override;
  void CountUse(PackFileRef& ref, std::string_view name) override {
    script_.hosts().userData->UpdateAccessCount(&ref, name, 0);
  }

 private:
  ImageLoader& loader_;
  ZUKFile& files_;
  MaterialReport& report_;
  ZUKScript& script_;
};

// The alpha-fade pattern files: the game's data files, a miss listed in
// the material report under "ALPHA" while material checking is on.
class FormAlphaFadeFiles final : public AlphaFadeFiles {
 public:
  FormAlphaFadeFiles(ZUKFile& files, MaterialReport& report) : files_(files), report_(report) {}
  std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view fileName) override;
  bool ReportMissing(std::string_view fileName) override;
  uint32_t LargestPatternSize() override { return files_.LargestAlphaFadeSize(); }

 private:
  ZUKFile& files_;
  MaterialReport& report_;
};

// The stream-line files: the game's data files, a miss listed in the
// material report under "SLINE" while material checking is on.
class FormStreamLineFiles final : public StreamLineFiles {
 public:
  FormStreamLineFiles(ZUKFile& files, MaterialReport& report) : files_(files), report_(report) {}
  std::unique_ptr<Reader> Open(PackFileRef& ref, std::string_view fileName) override;
  bool ReportMissingFileOrError(std::string_view fileName, std::string_view errorText) override {
    return report_.ReportMissingFileOrError(fileName, kCategoryStreamLine, errorText);
  }
  uint32_t LargestDataSize() override {
    uint32_t size = 0;
    files_.GetStreamLineBufferSizes(1, &size);
    return size;
  }

 private:
  ZUKFile& files_;
  MaterialReport& report_;
};

// Everything the form holds of the stage, made once the work surfaces
// exist. It answers the interpreter's overlay-layer calls.
class FormStage final : public ScriptLayerHost, public InputStageHost {
 public:
  FormStage(platform::Platform& platform, WorkSurfaces& surfaces, Extent display, ZUKScript& script,
            ZUKFile& files, MaterialReport& report, const SystemConfig& config);
  Stage& stage() { return *stage_; }
  // Presents `rect` of the stage in the window (the input handlers' redraws).
  void PresentStage(const TRect& rect) override;
  PictureCommands& commands() { return *commands_; }
  PictureSource& pictures() { return *source_; }
  ImageLoader& loader() { return *loader_; }
  LayoutObjectTables& layout() { return layout_; }
  FormImageTargets& targets() { return *targets_; }
  FormObjectLayer& objectLayer() { return objectLayer_; }
  // The three picture layers' places, motion and ripple animation.
  OverlayLayers& overlayLayers() { return *overlayLayers_; }
  // Opcode 71 and the pattern buffer the dissolves play.
  AlphaFadeCommands& alphaFade() { return *alphaFade_; }
  // Opcode 70, its buffer and the strip the idle pass steps.
  StreamLineCommands& streamLine() { return *streamLine_; }

  // --- The interpreter's layer host: the picture layers as the
  // layer-motion commands and system variables see them (layer 0 the
  // background, 1 and 2 the character layers).
  LayerGeometry OverlayLayer(int layer) override;
  void FinishLayerMotion() override;
  void MoveOverlayLayer(int layer, int32_t left, int32_t top) override;

 private:
  FormStageServices services_;
  LayoutObjectTables layout_;
  FormObjectLayer objectLayer_{layout_};
  TBitmap opeGraph_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<FormImageTargets> targets_;
  std::unique_ptr<ImageLoader> loader_;
  std::unique_ptr<FormPictureSource> source_;
  std::unique_ptr<PictureCommands> commands_;
  std::unique_ptr<MorphCommands> morph_;
  std::unique_ptr<OverlayLayers> overlayLayers_;
  std::unique_ptr<FormAlphaFadeFiles> alphaFiles_;
  std::unique_ptr<AlphaFadeCommands> alphaFade_;
  std::unique_ptr<FormStreamLineFiles> streamLineFiles_;
  std::unique_ptr<StreamLineCommands> streamLine_;
};

}  // namespace zuk
