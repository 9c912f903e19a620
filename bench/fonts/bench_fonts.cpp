// Text output of the font service beside FreeType rendering the same
// characters straight from the face (what every character would cost
// without the glyph cache): one message line of 30 characters at the plain
// size (24 px) and at the double size of anti-aliased text (48 px), the
// bytes-that-fit measure of a line, and reopening a font that is in use.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "base/cp932.h"
#include "platform/fonts/system_fonts.h"

namespace {

using zuk::platform::Font;
using zuk::platform::FontRequest;
using zuk::platform::MonoBitmapView;
using zuk::platform::SystemFonts;

const std::string& Line() {
  static const std::string line =
      zuk::cp932::FromUtf8("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ").value();
  return line;
}

std::u32string LineCodePoints() {
  std::u32string out;
  const std::string& line = Line();
  for (size_t i = 0; i + 1 < line.size(); i += 2)
    out.push_back(static_cast<char32_t>(zuk::platform::Cp932CodeToUnicode(
        static_cast<uint16_t>(static_cast<uint8_t>(line[i]) << 8 | static_cast<uint8_t>(line[i + 1])))));
  return out;
}

SystemFonts& Fonts() {
  static SystemFonts fonts;
  return fonts;
}

FontRequest Request(int px) { return {zuk::cp932::FromUtf8("ＭＳ Ｐゴシック").value(), px, 0}; }

void BM_DrawLine(benchmark::State& state) {
  const int px = static_cast<int>(state.range(0));
  auto font = Fonts().Open(Request(px));
  const int width = 1600, height = 2 * px;
  std::vector<uint8_t> bits(static_cast<size_t>(width / 8) * height, 0xFF);
  MonoBitmapView view{bits.data(), width / 8, width, height};
  for (auto _ : state) {
    benchmark::DoNotOptimize(font->DrawText(view, {0, 0, width, height}, 3, 0, Line()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Line().size() / 2));
}
BENCHMARK(BM_DrawLine)->Arg(24)->Arg(48);

// Peer: FreeType loading and rendering each character in monochrome.
void BM_FreeTypeRenderLine(benchmark::State& state) {
  const int px = static_cast<int>(state.range(0));
  auto face = Fonts().Resolve(Request(px).faceName, 0);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face ft;
  if (!face || FT_New_Face(library, face->file.c_str(), face->index, &ft) != 0) {
    state.SkipWithError("no face");
    FT_Done_FreeType(library);
    return;
  }
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(px));
  const std::u32string text = LineCodePoints();
  for (auto _ : state) {
    for (char32_t c : text) {
      FT_Load_Char(ft, c, FT_LOAD_TARGET_MONO);
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO);
      benchmark::DoNotOptimize(ft->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  FT_Done_Face(ft);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderLine)->Arg(24)->Arg(48);

void BM_BytesThatFit(benchmark::State& state) {
  auto font = Fonts().Open(Request(24));
  for (auto _ : state) benchmark::DoNotOptimize(font->BytesThatFit(Line(), 500));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Line().size() / 2));
}
BENCHMARK(BM_BytesThatFit);

void BM_OpenFontInUse(benchmark::State& state) {
  const FontRequest request = Request(24);
  auto held = Fonts().Open(request);
  for (auto _ : state) benchmark::DoNotOptimize(Fonts().Open(request));
}
BENCHMARK(BM_OpenFontInUse);

}  // namespace
