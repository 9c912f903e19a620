// Shared set-up of the text tests: a message window on fake fonts with a
// host that keeps a fake 1 ms clock and records what is presented.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "platform/fake_font.h"
#include "script/zuk_script.h"
#include "text/message_window.h"
#include "text/typewriter.h"

namespace zuk::text::testing {

// Every lookup misses and every read returns -1 with the output vector untouched, so a script
// object can be built without any files.
class NoScriptData : public ScriptDataFiles {
 public:
  bool DataFileExists(uint8_t, const PackFileRef*, std::string_view) override { return false; }
  int ReadDataBytes(uint8_t, PackFileRef*, std::string_view, size_t, std::vector<uint8_t>&) override { return -1; }
};

// Gives the four edges, not a size: 20,400,620,448 is 600 wide and 48 high. Tests build their
// expected event strings with it too.
inline std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

class RecordingWindowHost : public MessageWindowHost {
 public:
  void ProcessMessages() override {}
  void ServiceSoundFades() override {}
  uint32_t now = 1000;
  bool hidden = false;
  int32_t waitState = 0;
  std::vector<std::string> events;  // "present R", "stage R", "wait-icon", "progress on/off", "auto N"
  uint32_t Now() override { return now; }
  // The only place this host moves its clock, 1 ms a call, so a wait shows up as exactly the
  // difference in `now`; a loop polling Now() without calling this would never end.
  void SpinPause() override { ++now; }
  void PresentStage(const TRect& r) override { events.push_back("stage " + RectText(r)); }
  void Present(const TBitmap&, const TRect& r) override { events.push_back("present " + RectText(r)); }
  void ShowWaitIcon(bool) override { events.push_back("wait-icon"); }
  void ShowProgressIcon(bool) override { events.push_back("progress on"); }
  void HideProgressIcon(bool) override { events.push_back("progress off"); }
  void StartAutoModeTimer(uint32_t ms) override { events.push_back("auto " + std::to_string(ms)); }
  void SetWaitState(int32_t code) override { waitState = code; }
  bool UserHidden() override { return hidden; }
  TBitmap* layerA = nullptr;
  TBitmap* layerAMask = nullptr;
  TBitmap* LayerABitmap() override { return layerA; }
  TBitmap* LayerAMask() override { return layerAMask; }
  void MergeOverlayLayers(bool clear) override { events.push_back(clear ? "merge clear" : "merge"); }
  void UpdateScreenNow() override { events.push_back("update"); }
  // Matches the start of an event only: "present" counts every rectangle, and "merge" also counts
  // "merge clear".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

// A 640 x 480 stage whose text rectangle is (20, 400) to (620, 400 +
// `textHeight`), a fake font 8 pixels a single-byte character, 12 pt (16 px).
class WindowTest : public ::testing::Test {
 protected:
  // A test may call this again for another height: window and typewriter are replaced, while the
  // host's clock and events and the script's switches carry over.
  void Build(int textHeight) {
    work_ = std::make_unique<TBitmap>(640, 480, TPixelFormat::pf32bit);
    base_ = std::make_unique<TBitmap>(640, 480, TPixelFormat::pf32bit);
    window_ = std::make_unique<MessageWindow>(host_, script_, fonts_, Extent{640, 480}, *work_, *base_, parts_);
    // With height 48 the area ends at 458; the margins of 10 leave 400 to 448 for text.
    window_->messageAreaRect = Rect(0, 390, 640, 400 + textHeight + 10);
    window_->textMargins = {20, 10, 20, 10};
    window_->messageFont.size = 12;
    window_->antiAliasedFont.size = 24;
    window_->LayoutMessageWindow();
    typewriter_ = std::make_unique<Typewriter>(*window_);
  }
  // 48 pixels hold three 16-pixel lines, the page size tests rely on unless they call Build
  // themselves.
  void SetUp() override { Build(48); }

  // Declaration order matters: members are destroyed in reverse, so the typewriter goes before its
  // window, and the window before the bitmaps, host, fonts and script it was given.
  scripthost::QuietScriptHosts scriptHost_;
  NoScriptData data_;
  ZUKScript script_{scriptHost_.hosts(), data_};
  platform::FakeFonts fonts_{8};
  RecordingWindowHost host_;
  std::array<ImageButton, 11> parts_{};
  std::unique_ptr<TBitmap> work_, base_;
  std::unique_ptr<MessageWindow> window_;
  std::unique_ptr<Typewriter> typewriter_;
};

}  // namespace zuk::text::testing
