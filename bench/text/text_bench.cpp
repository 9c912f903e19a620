// One typewriter step (a character drawn into the message window over the
// text rectangle and that rectangle presented) and the layout of a full page
// (its lines wrapped and the window drawn over the text rectangle), on an
// 800 x 600 stage with a 760 x 150 panel and 22-pixel text in the system's
// Japanese face, plain and anti-aliased. The peers copy and fill the same
// text rectangle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "scripthost/quiet_script_hosts.h"
#include "platform/fake_font.h"
#include "platform/fonts/system_fonts.h"
#include "script/zuk_script.h"
#include "text/message_window.h"
#include "text/typewriter.h"

namespace zuk::text {
namespace {

class NoData : public ScriptDataFiles {
 public:
  bool DataFileExists(uint8_t, const PackFileRef*, std::string_view) override { return false; }
  int ReadDataBytes(uint8_t, PackFileRef*, std::string_view, size_t, std::vector<uint8_t>&) override { return -1; }
};

// Presents into a screen copy, as the window's back buffer would take it.
class ScreenHost : public MessageWindowHost {
 public:
  void SpinPause() override {}
  void ProcessMessages() override {}
  void ServiceSoundFades() override {}
  void ShowWaitIcon(bool) override {}
  void ShowProgressIcon(bool) override {}
  void HideProgressIcon(bool) override {}
  void StartAutoModeTimer(uint32_t) override {}
  void SetWaitState(int32_t) override {}
  bool UserHidden() override { return false; }
  TBitmap* LayerABitmap() override { return nullptr; }
  TBitmap* LayerAMask() override { return nullptr; }
  void MergeOverlayLayers(bool) override {}
  void UpdateScreenNow() override {}
  TBitmap screen{800, 600, TPixelFormat::pf32bit};
  uint32_t Now() override { return 0; }
  void PresentStage(const TRect& r) override { screen.CopyRect(r, *stage, r); }
  void Present(const TBitmap& picture, const TRect& r) override { screen.CopyRect(r, picture, r); }
  TBitmap* stage = nullptr;
};

// "いろはにほへとちりぬるをわかよたれそつねならむ" and some ASCII, repeated.
const char kLine[] =
    "\x82\xA2\x82\xEB\x82\xCD\x82\xC9\x82\xD9\x82\xD6\x82\xC6\x82\xBF\x82\xE8\x82\xCA\x82\xE9\x82\xF0"
    "\x82\xED\x82\xA9\x82\xE6\x82\xBD\x82\xEA\x82\xBB\x82\xC2\x82\xCB\x82\xC8\x82\xE7\x82\xDE ABC 123 "
    "\x82\xA4\x82\xEE\x82\xCC\x82\xA8\x82\xAD\x82\xE2\x82\xDC";

struct Bench {
  platform::SystemFonts systemFonts;
  platform::FakeFonts fakeFonts{11};
  scripthost::QuietScriptHosts scriptHost;
  NoData data;
  ZUKScript script{scriptHost.hosts(), data};
  ScreenHost host;
  TBitmap work{800, 600, TPixelFormat::pf32bit}, base{800, 600, TPixelFormat::pf32bit};
  std::array<ImageButton, 11> parts{};
  std::unique_ptr<MessageWindow> window;
  std::unique_ptr<Typewriter> typewriter;

  explicit Bench(bool antiAliased) {
    std::mt19937 rng(7);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < base.Stride(); ++x) base.ScanLine(y)[x] = static_cast<uint8_t>(rng());
    host.stage = &base;
    platform::Fonts& fonts = systemFonts.ok() ? static_cast<platform::Fonts&>(systemFonts) : fakeFonts;
    window = std::make_unique<MessageWindow>(host, script, fonts, Extent{800, 600}, work, base, parts);
    window->messageAreaRect = Rect(20, 430, 780, 580);
    window->textMargins = {20, 14, 20, 14};
    window->windowColour = 0xB0301810u;
    window->messageFont = CanvasFont{"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 16, RGBColor(255, 255, 255)};
    window->antiAliasedFont = window->messageFont;
    window->antiAliasedFont.size = 33;
    window->linePitch = 30;
    window->antiAliasedText = antiAliased;
    window->LayoutMessageWindow();
    typewriter = std::make_unique<Typewriter>(*window);
  }
  std::vector<std::string> Page() { return {kLine, kLine, "ABC", kLine}; }
};

void TypewriterStep(benchmark::State& state, bool antiAliased) {
  Bench b(antiAliased);
  b.typewriter->StartMessageText(b.Page(), false);
  b.typewriter->StepTypewriter();
  for (auto _ : state) {
    if (b.typewriter->StepTypewriter() != kWaitTyping || b.typewriter->state().stepState != 2) {
      state.PauseTiming();
      // Start again at the last line of a full page: each character then
      // redraws every line above it too.
      b.typewriter->StartMessageText(b.Page(), false);
      for (int i = 0; i < 2000 && !(b.typewriter->state().nextLine == 4 && b.typewriter->state().stepState == 2); ++i)
        b.typewriter->StepTypewriter();
      state.ResumeTiming();
    }
  }
}
void BM_TypewriterStep(benchmark::State& s) { TypewriterStep(s, false); }
void BM_TypewriterStepAntiAliased(benchmark::State& s) { TypewriterStep(s, true); }

void PageLayout(benchmark::State& state, bool antiAliased) {
  Bench b(antiAliased);
  const std::vector<std::string> page = b.Page();
  for (auto _ : state) {
    std::vector<std::string> lines = b.typewriter->WrapMessageLines(page);
    if (lines.size() > 4) lines.resize(4);
    b.window->currentMemo = std::move(lines);
    const TRect r = b.window->textRect;
    b.work.CopyRect(r, b.base, r);
    b.window->DrawMessageWindow(b.work, r, nullptr, false, false);
    b.host.Present(b.work, r);
    benchmark::DoNotOptimize(b.work.ScanLine(r.Top));
  }
}
void BM_PageLayout(benchmark::State& s) { PageLayout(s, false); }
void BM_PageLayoutAntiAliased(benchmark::State& s) { PageLayout(s, true); }

// The peers: the text rectangle copied row by row, and filled.
void BM_PeerCopyTextRect(benchmark::State& state) {
  Bench b(false);
  const TRect r = b.window->textRect;
  for (auto _ : state) {
    for (int y = r.Top; y < r.Bottom; ++y)
      std::memcpy(b.work.ScanLine(y) + 4 * r.Left, b.base.ScanLine(y) + 4 * r.Left, static_cast<size_t>(4 * r.Width()));
    benchmark::DoNotOptimize(b.work.ScanLine(r.Top));
  }
}
void BM_PeerFillTextRect(benchmark::State& state) {
  Bench b(false);
  const TRect r = b.window->textRect;
  for (auto _ : state) {
    for (int y = r.Top; y < r.Bottom; ++y) std::memset(b.work.ScanLine(y) + 4 * r.Left, 0x40, static_cast<size_t>(4 * r.Width()));
    benchmark::DoNotOptimize(b.work.ScanLine(r.Top));
  }
}

BENCHMARK(BM_TypewriterStep);
BENCHMARK(BM_TypewriterStepAntiAliased);
BENCHMARK(BM_PageLayout);
BENCHMARK(BM_PageLayoutAntiAliased);
BENCHMARK(BM_PeerCopyTextRect);
BENCHMARK(BM_PeerFillTextRect);

}  // namespace
}  // namespace zuk::text
