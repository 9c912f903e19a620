// A name plate on fakes: an interpreter over in-memory scripts, a host that
// records what the plate presents, applies and shows, an Infoplate picture
// made in the test, and the fake fonts (single-byte characters half the
// pixel height wide, drawn as box outlines; bold fills them).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "platform/fake_font.h"
#include "script/zuk_script.h"
#include "text/name_plate.h"

namespace zuk::testing {

class RecordingScriptHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  bool ended = false;
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  void EndPlay() override { ended = true; }
};

class FakePlateHost : public text::NamePlateHost {
 public:
  explicit FakePlateHost(platform::Fonts& fonts) : script(scriptHost.hosts(), data), scratch(fonts, 1280, 960) {
    for (int i = 0; i < 4; ++i) captionFonts[i] = text::CanvasFont{"Caption" + std::to_string(i), 0, 12, {}};
  }

  RecordingScriptHost scriptHost;
  MemoryScriptData data;
  ZUKScript script;
  text::GlyphScratch scratch;
  std::vector<TRect> presents;
  std::vector<std::pair<int32_t, int32_t>> applied;
  std::vector<std::pair<bool, bool>> faceplateCalls;  // (visible, redraw)
  bool applyResult = true;
  bool windowVisible = true;
  int frees = 0;
  ImageButton infoPlate;
  TBitmap infoImage, infoMask{0, 0, TPixelFormat::pf1bit};
  std::array<text::CanvasFont, 4> captionFonts;

  // An Infoplate of `cells` stacked cells of w x h at (x, y), cell c filled
  // with colour (10 * (c + 1), 0, 0); the mask's left half opaque.
  void LoadInfoPlate(int cells, int x, int y, int w, int h, int cell) {
    infoImage = TBitmap(w, h * cells, TPixelFormat::pf32bit);
    for (int c = 0; c < cells; ++c)
      infoImage.FillRect(Bounds(0, c * h, w, h), RGBColor(static_cast<uint8_t>(10 * (c + 1)), 0, 0));
    infoMask = TBitmap(w, h * cells, TPixelFormat::pf1bit);
    infoMask.FillRect(infoMask.BoundsRect(), RGBColor(255, 255, 255));
    infoMask.FillRect(Rect(0, 0, w / 2, h * cells), RGBColor(0, 0, 0));
    infoPlate = ImageButton{};
    infoPlate.id = -2;
    infoPlate.cellCount = cells;
    infoPlate.cellWidth = w;
    infoPlate.cellHeight = h;
    infoPlate.enabled = true;
    infoPlate.dest = Bounds(x, y, w, h);
    infoPlate.source = Bounds(0, 0, w, h);
    infoPlate.image = &infoImage;
    infoPlate.mask = &infoMask;
    SetButtonHighlight(infoPlate, cell);
  }

  ZUKScript& Script() override { return script; }
  void PresentStage(const TRect& rect) override { presents.push_back(rect); }
  bool ApplyReservedFaceplate(int32_t slot, int32_t pattern) override {
    applied.emplace_back(slot, pattern);
    return applyResult;
  }
  void SetFaceplateVisible(bool visible, bool redraw) override { faceplateCalls.emplace_back(visible, redraw); }
  ImageButton& InfoPlate() override { return infoPlate; }
  void FreeInfoPlatePicture() override {
    ++frees;
    infoPlate = ImageButton{};
    infoPlate.cell = 0;
    infoImage = TBitmap();
    infoMask = TBitmap(0, 0, TPixelFormat::pf1bit);
  }
  bool SetInfoplateVisible(bool visible, bool redraw) override {
    if (!infoPlate.image) return false;
    infoPlate.shown = visible;
    if (!redraw || !visible || !windowVisible) return false;
    presents.push_back(infoPlate.dest);
    return true;
  }
  bool SetButtonHighlight(ImageButton& b, int cell) override { return ShowButtonCell(b, cell); }
  bool MessageWindowVisible() override { return windowVisible; }
  text::CanvasFont CaptionFont(int index) override { return captionFonts[static_cast<size_t>(index & 3)]; }
  text::GlyphScratch& Scratch() override { return scratch; }
};

}  // namespace zuk::testing
