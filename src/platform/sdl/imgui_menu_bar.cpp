#include "platform/sdl/imgui_menu_bar.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>
#include <imgui_impl_sdlrenderer.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/dialogs.h"

namespace zuk::platform::sdl {

void ImGuiMenuBar::MappedFont::Map(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st{};
  if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < (int64_t{1} << 30)) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      data = p;
      size = static_cast<size_t>(st.st_size);
    }
  }
  close(fd);
}

ImGuiMenuBar::MappedFont::~MappedFont() {
  if (data) munmap(data, size);
}

std::string JapaneseMenuFontFile() {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (!pattern) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    // Only a face that covers Japanese will do.
    FcLangSet* langs = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

ImGuiMenuBar::ImGuiMenuBar(SDL_Window* window, SDL_Renderer* renderer, std::function<void()> changed)
    : window_(window), renderer_(renderer), changed_(std::move(changed)) {}

ImGuiMenuBar::~ImGuiMenuBar() {
  if (!context_) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool ImGuiMenuBar::EnsureContext() {
  if (context_) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the bar is stored
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  fontFile_ = faceSource_ ? faceSource_() : JapaneseMenuFontFile();
  BuildFontAtlas();
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  context_ = true;
  return true;
}

namespace {

// The ranges of the characters set in `chars` (first, last, ..., 0), as
// ImGui's own BuildRanges makes them, found a word of the bit set at a time.
void CharacterRanges(const ImFontGlyphRangesBuilder& chars, ImVector<ImWchar>* out) {
  constexpr int kWords = 0x10000 / 32;
  const int words = std::min(kWords, chars.UsedChars.Size);
  int first = -1;
  for (int w = 0; w < words; ++w) {
    const ImU32 bits = chars.UsedChars[w];
    if (bits == 0 && first < 0) continue;
    for (int b = 0; b < 32; ++b) {
      const int c = w * 32 + b;
      const bool set = (bits >> b) & 1u;
      if (set && first < 0) first = c;
      if (!set && first >= 0) {
        out->push_back(static_cast<ImWchar>(first));
        out->push_back(static_cast<ImWchar>(c - 1));
        first = -1;
      }
    }
  }
  if (first >= 0) {
    out->push_back(static_cast<ImWchar>(first));
    out->push_back(static_cast<ImWchar>(words * 32 - 1));
  }
  out->push_back(0);
}

}  // namespace

// The atlas holds the characters of the captions only: the bar draws no other
// text, and rasterising glyphs is the larger part of the bar's start (every
// Japanese glyph of the face would cost more than the rest of the engine's
// start-up together).
void ImGuiMenuBar::BuildFontAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  ImFontGlyphRangesBuilder builder;
  // Beside the captions' characters: the space, ImGui's fallback '?' (shown
  // for a character the face lacks) and the dots of its ellipsis.
  builder.AddText(" ?.");
  builder.AddText(atlasText_.c_str());
  glyphRanges_.clear();
  CharacterRanges(builder, &glyphRanges_);
  // The face is mapped, not read: ImGui reads only the tables of the glyphs
  // it rasterises, a small part of a large Japanese face.
  if (!fontFile_.empty() && !fontMap_.data) fontMap_.Map(fontFile_);
  // Handed over as the atlas's own so that ImGui does not copy the whole
  // face, then marked as ours at once: the mapping is unmapped by us, never
  // freed by the atlas.
  ImFontConfig config;
  config.FontDataOwnedByAtlas = true;
  ImFont* font = fontMap_.data ? io.Fonts->AddFontFromMemoryTTF(fontMap_.data, static_cast<int>(fontMap_.size),
                                                                kFontSize, &config, glyphRanges_.Data)
                               : nullptr;
  for (ImFontConfig& added : io.Fonts->ConfigData) added.FontDataOwnedByAtlas = false;
  if (!font) {
    // Latin captions still read; Japanese ones show as boxes.
    if (!fontFile_.empty() || !warnedNoFont_)
      SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "menu bar: no Japanese font, using ImGui's own");
    warnedNoFont_ = true;
    fontFile_.clear();
    io.Fonts->AddFontDefault();
    fontSize_ = 13.0f;
  }
}

// Adds the captions' characters to the atlas when some are new; the font
// texture is made again at the next frame.
void ImGuiMenuBar::CoverCaptions() {
  std::string text;
  for (const MenuView& m : menus()) {
    text += Cp932ToUtf8Lossy(m.caption);
    for (const MenuItemView& item : m.items) text += Cp932ToUtf8Lossy(item.caption);
  }
  ImFontGlyphRangesBuilder wanted;
  wanted.AddText(text.c_str());
  // The code points up to U+FFFF, 32 to a word of the bit sets.
  constexpr int kWords = 0x10000 / 32;
  bool missing = false;
  for (int i = 0; i < kWords && i < wanted.UsedChars.Size && !missing; ++i)
    missing = (wanted.UsedChars[i] & ~(i < atlasChars_.UsedChars.Size ? atlasChars_.UsedChars[i] : 0u)) != 0;
  if (!missing) return;
  atlasChars_.AddText(text.c_str());
  atlasText_ += text;
  if (!context_) return;
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  BuildFontAtlas();
}

bool ImGuiMenuBar::HasGlyph(uint32_t codePoint) const {
  if (!context_ || codePoint > 0xFFFF) return false;
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (!atlas->IsBuilt() || atlas->Fonts.empty()) return false;
  return atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(codePoint)) != nullptr;
}

int ImGuiMenuBar::BandHeight() const {
  if (menus().empty()) return 0;
  // The height of ImGui's main menu bar: one line of the font and the
  // frame's padding above and below.
  return static_cast<int>(std::ceil(fontSize_ + ImGuiStyle().FramePadding.y * 2));
}

bool ImGuiMenuBar::drawn() const { return !menus().empty() && (!stripMode() || stripShown()); }

void ImGuiMenuBar::Changed() {
  CoverCaptions();
  if (!menus().empty()) EnsureContext();
  dirty_ = true;
  if (changed_) changed_();
}

bool ImGuiMenuBar::AltToggled(const SDL_Event& event) {
  const bool alt = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                   (event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_RALT);
  if (event.type == SDL_KEYDOWN) {
    if (!alt) altAlone_ = false;
    else if (!event.key.repeat) altAlone_ = true;
  } else if (event.type == SDL_MOUSEBUTTONDOWN) {
    altAlone_ = false;
  } else if (event.type == SDL_KEYUP && alt && altAlone_) {
    altAlone_ = false;
    return true;
  }
  return false;
}

void ImGuiMenuBar::LeaveKeyboard() {
  keyboardFocus_ = false;
  enterMenus_ = false;
  leaveMenus_ = true;
}

bool ImGuiMenuBar::Feed(const SDL_Event& event, int windowY) {
  if (!context_) return false;
  dirty_ = true;
  // A bar not shown (the strip of full screen while the game keeps it away)
  // never takes the keyboard: the keys would vanish.
  if (AltToggled(event) && !menus().empty() && (keyboardFocus_ || drawn())) {
    if (keyboardFocus_) {
      LeaveKeyboard();
    } else {
      keyboardFocus_ = true;
      enterMenus_ = true;
      leaveMenus_ = false;
    }
    // At once: the keys that follow in the same batch go to the menus.
    FlushPending();
    Frame();
  }
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Alt itself goes to the game as always (in full screen it calls the
      // strip); ImGui never sees it, the bar does its toggle itself.
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_LALT || key == SDLK_RALT || !keyboardFocus_) return false;
      FlushPending();
      if (key == SDLK_ESCAPE && ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopup)) {
        // Esc in an open menu closes it and keeps the keyboard on its
        // title; Esc on the titles leaves the bar (ImGui's own Esc would
        // do both at once).
        if (event.type == SDL_KEYDOWN) {
          closeMenu_ = true;
          Frame();
        }
        return true;
      }
      SDL_Event e = event;
      // Enter picks like Space: ImGui takes Enter for text fields only.
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
      }
      // Judged now, so that a pick or Esc gives the very next key back to
      // the game.
      ImGui_ImplSDL2_ProcessEvent(&e);
      Frame();
      return true;
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      // The characters of the keys the bar took.
      return keyboardFocus_;
    default:
      break;
  }
  if (pending_.size() < kMaxPending) pending_.push_back(event);
  if (!drawn()) return false;
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      // On the bar, or anywhere while one of its menus is open. Decided
      // from the event's own position: ImGui's capture flag is only brought
      // up to date by the next frame, so the first move off the bar would
      // still count as the bar's and never reach the engine.
      return windowY < BandHeight() || ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopup);
    default:
      return false;
  }
}

int ImGuiMenuBar::FlushPending() {
  // A frame after each button change: a click is seen only when a frame
  // lies between its press and its release.
  int frames = 0;
  for (const SDL_Event& e : pending_) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
      Frame();
      ++frames;
    }
  }
  pending_.clear();
  return frames;
}

void ImGuiMenuBar::Frame() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // Alt is the bar's own toggle (see Feed): ImGui's would toggle again.
  ImGui::GetIO().KeyAlt = false;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  bool picked = false;
  if (ImGui::BeginMainMenuBar()) {
    ImGuiWindow* bar = ImGui::GetCurrentWindow();
    if (closeMenu_) {
      ImGui::ClosePopupToLevel(0, false);
      enterMenus_ = true;
      enterTitle_ = openTitle_;
      closeMenu_ = false;
    }
    openTitle_ = 0;
    int menuIndex = 0;
    for (const MenuView& m : menus()) {
      const std::string title = Cp932ToUtf8Lossy(m.caption) + "##m" + std::to_string(menuIndex++);
      const ImGuiID id = bar->GetID(title.c_str());
      if (enterMenus_ && m.enabled && (enterTitle_ == 0 || enterTitle_ == id)) {
        // The keyboard on this title, as after Alt in any menu bar.
        ImGui::FocusWindow(bar);
        ImGui::SetNavID(id, ImGuiNavLayer_Menu, 0, ImRect());
        g.NavDisableHighlight = false;
        g.NavDisableMouseHover = true;
        enterMenus_ = false;
        enterTitle_ = 0;
      }
      if (!ImGui::BeginMenu(title.c_str(), m.enabled)) continue;
      openTitle_ = id;
      int itemIndex = 0;
      for (const MenuItemView& item : m.items) {
        ++itemIndex;
        if (item.caption == "-") {
          ImGui::Separator();
          continue;
        }
        const std::string label = Cp932ToUtf8Lossy(item.caption) + "##i" + std::to_string(itemIndex);
        if (ImGui::MenuItem(label.c_str(), nullptr, item.checked, item.enabled)) {
          clicks_.push_back(item.tag);
          picked = true;
        }
      }
      ImGui::EndMenu();
    }
    // No enabled title to go to: the keyboard stays with the game.
    if (enterMenus_) LeaveKeyboard();
    ImGui::EndMainMenuBar();
  }
  ImGui::Render();
  if (picked && keyboardFocus_) LeaveKeyboard();
  if (leaveMenus_) {
    // The keyboard goes back to the game: no title lights any more, and
    // keys still held are the game's (ImGui would see them held for ever).
    ImGui::CloseCurrentPopup();
    ImGui::FocusWindow(nullptr);
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    g.NavDisableHighlight = true;
    leaveMenus_ = false;
  } else if (keyboardFocus_ && !enterMenus_ &&
             (g.NavWindow == nullptr ||
              (g.NavLayer == ImGuiNavLayer_Main && !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopup)))) {
    // Esc (or a click elsewhere) has left the menus.
    keyboardFocus_ = false;
  }
}

void ImGuiMenuBar::Draw() {
  dirty_ = false;
  if (!context_ || !drawn()) {
    pending_.clear();
    // A strip sent away takes the keyboard focus with it.
    if (keyboardFocus_ && context_) LeaveKeyboard();
    return;
  }
  // Two frames at least, as the bar always drew.
  for (int frames = FlushPending(); frames < 2; ++frames) Frame();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

std::vector<uint32_t> ImGuiMenuBar::TakeClicks() {
  std::vector<uint32_t> out;
  out.swap(clicks_);
  return out;
}

}  // namespace zuk::platform::sdl
