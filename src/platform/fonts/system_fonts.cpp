#include "platform/fonts/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "base/cp932.h"
#include "platform/fake_font.h"
#include "platform/fonts.h"
#include "platform/fonts/face_record.h"

// fontconfig keeps a block from loading its configuration that it never
// frees. The private-font registry names it for the sanitizer builds as
// well; this weak twin covers programs that only draw text, and gives way to
// the registry's when both are linked. Unused outside those builds.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace zuk::platform {

namespace {

// Windows face names and the local face each one stands for. The fixed-pitch
// faces (every character one or two cells wide) go to IPAGothic, the
// proportional ones to IPAPGothic, so that layouts built on either keep
// their widths.
struct AliasRule {
  const char* windowsName;
  const char* localFamily;
};
constexpr AliasRule kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳゴシック", "IPAGothic"},
    {"MS ゴシック", "IPAGothic"},     {"MS Gothic", "IPAGothic"},
    {"ＭＳ 明朝", "IPAGothic"},       {"ＭＳ明朝", "IPAGothic"},
    {"MS 明朝", "IPAGothic"},         {"MS Mincho", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳＰゴシック", "IPAPGothic"},
    {"MS Pゴシック", "IPAPGothic"},   {"MS PGothic", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPGothic"},     {"ＭＳＰ明朝", "IPAPGothic"},
    {"MS P明朝", "IPAPGothic"},       {"MS PMincho", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},   {"メイリオ", "IPAPGothic"},
    {"Meiryo", "IPAPGothic"},         {"Meiryo UI", "IPAPGothic"},
};

// fontconfig rules: each Windows name is replaced outright by its local face,
// so that no system preference wins. Only the first family, the name asked
// for, is tested: the system's rules append Windows names to every pattern
// as weak fallbacks.
std::string AliasConfigXml() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const AliasRule& rule : kAliases) {
    xml += " <match target=\"pattern\">\n  <test name=\"family\" qual=\"first\"><string>";
    xml += rule.windowsName;
    xml += "</string></test>\n  <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>";
    xml += rule.localFamily;
    xml += "</string></edit>\n </match>\n";
  }
  xml += "</fontconfig>\n";
  return xml;
}

// The current configuration with the alias rules in it; null when
// fontconfig cannot load one.
FcConfig* ConfigWithAliases() {
  static std::mutex mutex;
  static std::set<FcConfig*> loaded;
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return nullptr;
  std::lock_guard lock(mutex);
  if (loaded.count(config)) return config;
  const std::string xml = AliasConfigXml();
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue))
    return nullptr;
  loaded.insert(config);
  return config;
}

// Changes whenever fonts are added to or cleared from the application set.
std::pair<const void*, int> ApplicationSetStamp(FcConfig* config) {
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  return {set, set ? set->nfont : 0};
}

// Family names compare as fontconfig compares them: ASCII case and spaces
// do not count.
bool SameFamilyName(std::string_view a, std::string_view b) {
  auto next = [](std::string_view s, size_t& i) -> int {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return -1;
    char c = s[i++];
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
  };
  size_t i = 0, j = 0;
  for (;;) {
    int x = next(a, i), y = next(b, j);
    if (x != y) return false;
    if (x < 0) return true;
  }
}

bool HasFamilyValue(FcPattern* pattern, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (SameFamilyName(reinterpret_cast<const char*>(value), family)) return true;
  return false;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Asks fontconfig for a face of `family` with Japanese coverage. `wanted`
// receives the family the rules turned the name into.
PatternPtr MatchFamily(FcConfig* config, const std::string& family, uint8_t style, std::string* wanted) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, (style & kFontBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, (style & kFontItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern.get());
  FcChar8* first = nullptr;
  if (wanted && FcPatternGetString(pattern.get(), FC_FAMILY, 0, &first) == FcResultMatch)
    *wanted = reinterpret_cast<const char*>(first);
  FcResult result = FcResultNoMatch;
  return PatternPtr(FcFontMatch(config, pattern.get(), &result));
}

std::optional<ResolvedFace> FaceOf(FcPattern* match, ResolvedFace::How how) {
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch) family = nullptr;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  ResolvedFace face;
  face.file = reinterpret_cast<const char*>(file);
  face.family = family ? reinterpret_cast<const char*>(family) : "";
  face.index = index;
  face.how = how;
  return face;
}

struct FtLibrary {
  FT_Library library = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FtLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

// 26.6 fixed point to whole pixels, rounded.
int RoundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

class FreeTypeFont final : public Font {
 public:
  // Takes the face; the library stays alive while the font does.
  FreeTypeFont(std::shared_ptr<FtLibrary> library, FT_Face face, int pixelHeight, uint8_t style)
      : Font(pixelHeight, style), library_(std::move(library)), face_(face) {
    unicode_ = FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0;
    if (!unicode_) shiftJis_ = FT_Select_Charmap(face_, FT_ENCODING_SJIS) == 0;
    boldSynthetic_ = (style & kFontBold) && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    italicSynthetic_ = (style & kFontItalic) && !(face_->style_flags & FT_STYLE_FLAG_ITALIC);
    // Synthetic bold widens every glyph, and its advance, by whole pixels as
    // the system's emboldening does.
    boldPixels_ = boldSynthetic_ ? std::max(1, (pixelHeight + 12) / 24) : 0;
    ComputeMetrics();
  }
  ~FreeTypeFont() override { FT_Done_Face(face_); }

 protected:
  Glyph RenderGlyph(uint16_t code) override {
    FT_UInt index = 0;
    if (unicode_) {
      int32_t cp = Cp932CodeToUnicode(code);
      if (cp >= 0) index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(cp));
    } else if (shiftJis_) {
      index = FT_Get_Char_Index(face_, code);
    }
    Glyph g;
    if (!Load(index) && (index == 0 || !Load(0))) return g;
    FT_GlyphSlot slot = face_->glyph;
    g.advance = RoundPixels(slot->advance.x) + boldPixels_;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (italicSynthetic_) {
        // The usual oblique slant of about 12 degrees, leaning right above
        // the baseline; the advance stays.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (boldSynthetic_) {
        FT_Outline_EmboldenXY(&slot->outline, boldPixels_ * 64, 0);
        FT_Outline_Translate(&slot->outline, boldPixels_ * 32, 0);
      }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
      return g;
    CopyBitmap(slot, &g);
    return g;
  }

 private:
  bool Load(FT_UInt index) {
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    // Embedded bitmaps cannot be slanted or widened.
    if (boldSynthetic_ || italicSynthetic_) flags |= FT_LOAD_NO_BITMAP;
    return FT_Load_Glyph(face_, index, flags) == 0;
  }

  static void CopyBitmap(FT_GlyphSlot slot, Glyph* g) {
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    g->width = static_cast<int>(bm.width);
    g->rows = static_cast<int>(bm.rows);
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->pitch = (g->width + 7) / 8;
    g->bits.assign(static_cast<size_t>(g->pitch) * g->rows, 0);
    const int pitch = std::abs(bm.pitch);
    for (int r = 0; r < g->rows; ++r) {
      // A negative pitch means the rows are stored bottom-up.
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(bm.pitch < 0 ? g->rows - 1 - r : r) * pitch;
      uint8_t* dst = g->bits.data() + static_cast<size_t>(r) * g->pitch;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        std::copy(src, src + g->pitch, dst);
        if (g->width % 8) dst[g->pitch - 1] &= static_cast<uint8_t>(0xFF00u >> (g->width % 8));
      } else {
        for (int c = 0; c < g->width; ++c)
          if (src[c] >= 128) dst[c / 8] |= static_cast<uint8_t>(0x80u >> (c % 8));
      }
    }
  }

  int Scale(long fontUnits) const {
    const long upem = face_->units_per_EM > 0 ? face_->units_per_EM : 1;
    return static_cast<int>((fontUnits * pixelHeight() + upem / 2) / upem);
  }

  // Cell metrics as GDI derives them from a TrueType face: the Windows
  // ascent and descent of the OS/2 table where there is one.
  void ComputeMetrics() {
    const int px = pixelHeight();
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;
    TextMetrics& m = metrics_;
    const bool scalable = FT_IS_SCALABLE(face_);
    if (scalable && os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      m.ascent = Scale(os2->usWinAscent);
      m.descent = Scale(os2->usWinDescent);
      const long hheaGap = face_->height - (face_->ascender - face_->descender);
      const long extra = (os2->usWinAscent + os2->usWinDescent) - (face_->ascender - face_->descender);
      m.externalLeading = std::max(0, Scale(hheaGap - extra));
    } else {
      m.ascent = RoundPixels(face_->size->metrics.ascender);
      m.descent = std::max(0, RoundPixels(-face_->size->metrics.descender));
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - px);
    m.averageCharWidth = (os2 && scalable) ? Scale(os2->xAvgCharWidth) : px / 2;
    m.maxCharWidth = (scalable ? Scale(face_->max_advance_width) : RoundPixels(face_->size->metrics.max_advance)) +
                     boldPixels_;
    if (scalable && face_->underline_thickness > 0) {
      m.underlineThickness = std::max(1, Scale(face_->underline_thickness));
      m.underlineOffset = std::max(0, Scale(-face_->underline_position) - m.underlineThickness / 2);
    } else {
      m.underlineThickness = std::max(1, px / 16);
      m.underlineOffset = std::max(0, m.descent / 2);
    }
    // Keep the line inside the cell where the descent leaves room for it.
    if (m.underlineOffset + m.underlineThickness > m.descent)
      m.underlineOffset = std::max(0, m.descent - m.underlineThickness);
    if (scalable && os2 && os2->yStrikeoutSize > 0) {
      m.strikeOutThickness = std::max(1, Scale(os2->yStrikeoutSize));
      m.strikeOutOffset = std::max(1, Scale(os2->yStrikeoutPosition));
    } else {
      m.strikeOutThickness = m.underlineThickness;
      m.strikeOutOffset = std::max(1, m.ascent * 2 / 5);
    }
  }

  std::shared_ptr<FtLibrary> library_;
  FT_Face face_;
  bool unicode_ = false;
  bool shiftJis_ = false;
  bool boldSynthetic_ = false;
  bool italicSynthetic_ = false;
  int boldPixels_ = 0;
};

// Fonts handed out recently, so that callers which set a font for every
// label or line do not reopen the face each time.
constexpr size_t kMaxCachedFonts = 32;
// Names resolved; scripts use a handful, this only bounds odd input.
constexpr size_t kMaxCachedNames = 256;

}  // namespace

struct SystemFonts::Impl {
  std::shared_ptr<FtLibrary> library = std::make_shared<FtLibrary>();
  bool configLoaded = false;
  bool configOk = false;
  // While remembering: the faces of the last run's record (when it still
  // holds) and the faces looked up through fontconfig meanwhile.
  bool remembering = false;
  std::optional<FaceRecordFaces> remembered;
  FaceRecordFaces learned;

  int fontChangesAtStart = 0;  // ApplicationFontChanges() when remembering began

  // Answers come from the record: while remembering, before this service
  // loaded fontconfig, and while no game font has been registered since.
  bool NoFontChanges() const { return ApplicationFontChanges() == fontChangesAtStart; }
  bool Remembers() const { return remembering && !configLoaded && remembered && NoFontChanges(); }

  void EnsureConfig() {
    if (configLoaded) return;
    configLoaded = true;
    configOk = ConfigWithAliases() != nullptr;
  }
  std::pair<const void*, int> stamp{nullptr, -1};
  std::map<std::pair<std::string, uint8_t>, std::optional<ResolvedFace>> resolved;
  std::map<std::tuple<std::string, int, int, uint8_t>, std::shared_ptr<Font>> fonts;

  std::optional<ResolvedFace> Resolve(std::string_view cp932_name, uint8_t style);
  std::shared_ptr<Font> OpenFace(const ResolvedFace& face, int pixelHeight, uint8_t style);
};

std::optional<ResolvedFace> SystemFonts::Impl::Resolve(std::string_view cp932_name, uint8_t style) {
  style &= kFontBold | kFontItalic;
  if (Remembers()) {
    const auto it = remembered->find({std::string(cp932_name.substr(0, cp932_name.find('\0'))), style});
    if (it != remembered->end()) return it->second;
  }
  EnsureConfig();
  FcConfig* config = ConfigWithAliases();
  if (!config) return std::nullopt;
  if (auto now = ApplicationSetStamp(config); now != stamp) {
    resolved.clear();
    stamp = now;
  }
  // Names often come from fixed-size, NUL-padded fields.
  cp932_name = cp932_name.substr(0, cp932_name.find('\0'));
  auto key = std::make_pair(std::string(cp932_name), style);
  if (auto it = resolved.find(key); it != resolved.end()) return it->second;
  if (resolved.size() >= kMaxCachedNames) resolved.clear();

  std::optional<ResolvedFace> face;
  std::optional<std::string> utf8 = cp932::ToUtf8(cp932_name);
  if (utf8 && !utf8->empty()) {
    std::string wanted;
    PatternPtr match = MatchFamily(config, *utf8, style, &wanted);
    if (match && (HasFamilyValue(match.get(), wanted) || HasFamilyValue(match.get(), *utf8))) {
      bool aliased = !SameFamilyName(wanted, *utf8);
      face = FaceOf(match.get(), aliased ? ResolvedFace::How::kAlias : ResolvedFace::How::kFamily);
    }
  }
  if (!face) {
    // Whatever fontconfig offers for the default face, even when that face
    // itself is missing: a game must still show its text.
    PatternPtr match = MatchFamily(config, kFallbackFamily, style, nullptr);
    if (match) face = FaceOf(match.get(), ResolvedFace::How::kFallback);
  }
  // Only faces of the system's own fonts are remembered: a game's fonts are
  // not there at the next start.
  if (remembering && face && stamp.second == 0) learned[key] = *face;
  resolved.emplace(std::move(key), face);
  return face;
}

std::shared_ptr<Font> SystemFonts::Impl::OpenFace(const ResolvedFace& face, int pixelHeight, uint8_t style) {
  if (!library->library) return nullptr;
  auto key = std::make_tuple(face.file, face.index, pixelHeight, style);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  FT_Face ftFace = nullptr;
  if (FT_New_Face(library->library, face.file.c_str(), face.index, &ftFace) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    // A bitmap-only face without this size: take its nearest strike.
    if (ftFace->num_fixed_sizes <= 0) {
      FT_Done_Face(ftFace);
      return nullptr;
    }
    int best = 0;
    for (int i = 1; i < ftFace->num_fixed_sizes; ++i)
      if (std::abs(ftFace->available_sizes[i].height - pixelHeight) <
          std::abs(ftFace->available_sizes[best].height - pixelHeight))
        best = i;
    if (FT_Select_Size(ftFace, best) != 0) {
      FT_Done_Face(ftFace);
      return nullptr;
    }
  }
  auto font = std::make_shared<FreeTypeFont>(library, ftFace, pixelHeight, style);
  if (fonts.size() >= kMaxCachedFonts) fonts.clear();
  fonts.emplace(std::move(key), font);
  return font;
}

SystemFonts::SystemFonts() : impl_(std::make_unique<Impl>()) {}

SystemFonts::~SystemFonts() = default;

bool SystemFonts::ok() const {
  impl_->EnsureConfig();
  return impl_->configOk && impl_->library->library != nullptr;
}

void SystemFonts::RememberFaces(bool on) {
  Impl& m = *impl_;
  if (on == m.remembering) return;
  m.remembering = on;
  if (on) {
    m.fontChangesAtStart = ApplicationFontChanges();
    m.remembered = ReadFaceRecord(FaceRecordPath(), AliasConfigXml());
    m.learned.clear();
    return;
  }
  // Faces were looked up through fontconfig: the record is written anew,
  // with what still held of the old one.
  if (!m.learned.empty()) m.EnsureConfig();
  if (!m.learned.empty() && m.configOk) {
    FaceRecordFaces all = m.remembered.value_or(FaceRecordFaces{});
    for (const auto& [key, face] : m.learned) all[key] = face;
    WriteFaceRecord(FaceRecordPath(), AliasConfigXml(), ConfigWithAliases(), all);
  }
  m.remembered.reset();
  m.learned.clear();
}

std::optional<ResolvedFace> SystemFonts::Resolve(std::string_view cp932_name, uint8_t style) {
  return impl_->Resolve(cp932_name, style);
}

bool SystemFonts::HasFamily(std::string_view cp932_name) {
  auto face = impl_->Resolve(cp932_name, 0);
  return face && face->how != ResolvedFace::How::kFallback;
}

std::string SystemFonts::JapaneseUiFaceFile(const std::function<std::string()>& lookUp) {
  // A key no CP932 name can have (names end at their first NUL).
  static const std::pair<std::string, uint8_t> kKey{std::string("\0ui face", 8), 0};
  Impl& m = *impl_;
  if (m.Remembers()) {
    if (const auto it = m.remembered->find(kKey); it != m.remembered->end()) return it->second.file;
  }
  std::string file = lookUp ? lookUp() : std::string();
  if (m.remembering && !file.empty() && m.NoFontChanges())
    m.learned[kKey] = ResolvedFace{"", file, 0, ResolvedFace::How::kFamily};
  return file;
}

std::shared_ptr<Font> SystemFonts::Open(const FontRequest& request) {
  const int h = ClampFontPixelHeight(request.pixelHeight);
  std::shared_ptr<Font> font;
  if (auto face = impl_->Resolve(request.faceName, request.style)) {
    font = impl_->OpenFace(*face, h, request.style);
    if (!font && face->how != ResolvedFace::How::kFallback) {
      // The face was found but its file will not open: the default face.
      if (auto fallback = impl_->Resolve(std::string_view(), request.style))
        font = impl_->OpenFace(*fallback, h, request.style);
    }
  }
  if (!font) font = std::make_shared<FakeFont>(h, std::max(1, h / 2), request.style);
  return font;
}

}  // namespace zuk::platform
