#include "platform/sdl/imgui_menu_bar.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cmath>

#include "platform/dialogs.h"

namespace zuk::platform::sdl {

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
  const std::string font = JapaneseMenuFontFile();
  if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), fontSize_, nullptr,
                                                    io.Fonts->GetGlyphRangesJapanese())) {
    // Latin captions still read; Japanese ones show as boxes.
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "menu bar: no Japanese font, using ImGui's own");
    io.Fonts->AddFontDefault();
    fontSize_ = 13.0f;
  }
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  context_ = true;
  return true;
}

int ImGuiMenuBar::BandHeight() const {
  if (menus().empty()) return 0;
  // The height of ImGui's main menu bar: one line of the font and the
  // frame's padding above and below.
  return static_cast<int>(std::ceil(fontSize_ + ImGuiStyle().FramePadding.y * 2));
}

bool ImGuiMenuBar::drawn() const { return !menus().empty() && (!stripMode() || stripShown()); }

void ImGuiMenuBar::Changed() {
  if (!menus().empty()) EnsureContext();
  dirty_ = true;
  if (changed_) changed_();
}

bool ImGuiMenuBar::Feed(const SDL_Event& event, int windowY) {
  if (!context_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  dirty_ = true;
  if (!drawn()) return false;
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      // On the bar, or anywhere while one of its menus is open.
      return windowY < BandHeight() || ImGui::GetIO().WantCaptureMouse;
    default:
      return false;
  }
}

void ImGuiMenuBar::Draw() {
  dirty_ = false;
  if (!context_ || !drawn()) return;
  // Two frames: a press and its release that arrived together are seen as a
  // click only when a frame lies between them.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (ImGui::BeginMainMenuBar()) {
      int menuIndex = 0;
      for (const MenuView& m : menus()) {
        const std::string title = Cp932ToUtf8Lossy(m.caption) + "##m" + std::to_string(menuIndex++);
        if (!ImGui::BeginMenu(title.c_str(), m.enabled)) continue;
        int itemIndex = 0;
        for (const MenuItemView& item : m.items) {
          ++itemIndex;
          if (item.caption == "-") {
            ImGui::Separator();
            continue;
          }
          const std::string label = Cp932ToUtf8Lossy(item.caption) + "##i" + std::to_string(itemIndex);
          if (ImGui::MenuItem(label.c_str(), nullptr, item.checked, item.enabled)) clicks_.push_back(item.tag);
        }
        ImGui::EndMenu();
      }
      ImGui::EndMainMenuBar();
    }
    ImGui::Render();
  }
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

std::vector<uint32_t> ImGuiMenuBar::TakeClicks() {
  std::vector<uint32_t> out;
  out.swap(clicks_);
  return out;
}

}  // namespace zuk::platform::sdl
