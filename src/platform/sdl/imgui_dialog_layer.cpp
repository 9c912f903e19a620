#include "platform/sdl/imgui_dialog_layer.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/imgui_menu_bar.h"

namespace zuk::platform::sdl {

namespace {

// Makes a context current for a scope and puts the one before back (the
// menu band's, or none), so that the band never draws into a view's context.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* c) : before_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(c); }
  ~ContextScope() { ImGui::SetCurrentContext(before_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* before_;
};

// One view's ImGui context with its backends over one window and renderer.
class ViewContext {
 public:
  ViewContext(SDL_Window* window, SDL_Renderer* renderer, const std::string& texts) {
    ImGuiContext* before = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of a view is stored
    io.LogFilename = nullptr;
    BuildFont(texts);
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.FrameRounding = 3.0f;
    style.WindowPadding = ImVec2(16, 12);
    style.ItemSpacing = ImVec2(10, 10);
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    ImGui::SetCurrentContext(before);
  }
  ~ViewContext() {
    ContextScope scope(context_);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    // DestroyContext leaves no context current; the scope puts the old one back.
  }
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;

  ImGuiContext* get() const { return context_; }
  float fontPixels() const { return fontPixels_; }

 private:
  // The atlas holds Latin and the view's own characters only.
  void BuildFont(const std::string& texts) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.AddText(texts.c_str());
    builder.AddChar(0x30FB);  // a fallback mark that the face has
    builder.BuildRanges(&ranges_);
    const std::string file = JapaneseMenuFontFile();
    ImFont* font = nullptr;
    if (!file.empty())
      font = io.Fonts->AddFontFromFileTTF(file.c_str(), ImGuiDialogLayer::kFontPixels, nullptr, ranges_.Data);
    if (!font) {
      // Latin still reads; Japanese shows as marks, and stderr has the text.
      SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "message box: no Japanese font, using ImGui's own");
      io.Fonts->AddFontDefault();
      fontPixels_ = 13.0f;
    }
  }

  ImGuiContext* context_ = nullptr;
  ImVector<ImWchar> ranges_;  // must outlive the atlas's font
  float fontPixels_ = ImGuiDialogLayer::kFontPixels;
};

// A small window of the view's own, for boxes before the game's window is up.
struct OwnWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~OwnWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

ModalKeys KeysOf(const SDL_Event& ev) {
  ModalKeys k;
  if (ev.type != SDL_KEYDOWN) return k;
  switch (ev.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: k.enter = true; break;
    case SDLK_ESCAPE: k.escape = true; break;
    case SDLK_LEFT: k.move = -1; break;
    case SDLK_RIGHT: k.move = 1; break;
    case SDLK_TAB: k.move = (ev.key.keysym.mod & KMOD_SHIFT) ? -1 : 1; break;
    default: break;
  }
  return k;
}

}  // namespace

ImGuiDialogLayer::ImGuiDialogLayer(SDL_Window* gameWindow, SDL_Renderer* gameRenderer, Hooks hooks)
    : gameWindow_(gameWindow), gameRenderer_(gameRenderer), hooks_(std::move(hooks)) {}

bool ImGuiDialogLayer::RunModal(const std::string& title, const std::string& texts, Size size,
                                const std::function<ModalStep(const ModalKeys& keys)>& frame,
                                const std::function<void()>& dismiss) {
  // The context the menu band may have: current again whenever the engine's
  // own code runs (timers, repaints).
  ImGuiContext* const outer = ImGui::GetCurrentContext();
  // A box opened from a timer while another is up: the outer one draws
  // over the game window again once this one is answered.
  void* const outerView = overGame_;
  const bool overGame = gameRenderer_ && hooks_.gameWindowUsable && hooks_.gameWindowUsable(size);
  // Asked from another window of ours (a row of the variable list): the
  // keyboard goes to the game's window, where the box is drawn.
  if (overGame) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus && focus != gameWindow_ && SDL_SetWindowInputFocus(gameWindow_) != 0) SDL_RaiseWindow(gameWindow_);
  }
  OwnWindow own;
  SDL_Window* window = gameWindow_;
  SDL_Renderer* renderer = gameRenderer_;
  if (!overGame) {
    // Made larger than the box, hidden: ImGui sizes the box to its contents
    // within the window, and the window then takes the box's size.
    own.window = SDL_CreateWindow(title.empty() ? "ZUKEngine" : title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, std::max(size.width, 800), std::max(size.height, 600),
                                  SDL_WINDOW_HIDDEN);
    if (own.window) own.renderer = SDL_CreateRenderer(own.window, -1, 0);
    if (!own.renderer) return false;
    window = own.window;
    renderer = own.renderer;
  }
  ViewContext view(window, renderer, texts + title);
  const Uint32 windowId = SDL_GetWindowID(window);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 (overGame ? 0 : ImGuiWindowFlags_NoTitleBar);
  // ImGui needs a name; the caption may be empty.
  const std::string name = title + "###zukmodal";
  last_ = LastFrame{};
  last_.inGameWindow = overGame;
  last_.fontPixels = static_cast<int>(view.fontPixels());
  if (!overGame) {
    ContextScope scope(view.get());
    ImGui::GetStyle().DisplaySafeAreaPadding = ImVec2(0, 0);
    ImGui::GetStyle().WindowRounding = 0.0f;
  }
  bool done = false;
  bool quitSeen = false;
  bool closedOtherwise = false;
  bool shown = false;
  int frames = 0;
  while (!done) {
    ModalKeys keys;
    {
      ContextScope scope(view.get());
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
          case SDL_QUIT:
            // A termination request closes the box and then reaches the
            // engine as it would have without it.
            quitSeen = true;
            closedOtherwise = true;
            done = true;
            continue;
          case SDL_WINDOWEVENT:
            if (ev.window.windowID != windowId) {
              if (ev.window.event == SDL_WINDOWEVENT_EXPOSED && hooks_.repaintGameWindow) {
                ContextScope outside(outer);
                hooks_.repaintGameWindow();
              }
              continue;
            }
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
              done = true;
              closedOtherwise = true;
            }
            break;
          case SDL_KEYDOWN:
          case SDL_KEYUP:
          case SDL_TEXTINPUT:
          case SDL_MOUSEMOTION:
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
          case SDL_MOUSEWHEEL: {
            // Only the view's window answers; the stage gets nothing while
            // the box is up.
            const Uint32 id = ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP ? ev.key.windowID
                              : ev.type == SDL_TEXTINPUT                      ? ev.text.windowID
                              : ev.type == SDL_MOUSEMOTION                    ? ev.motion.windowID
                              : ev.type == SDL_MOUSEWHEEL                     ? ev.wheel.windowID
                                                                              : ev.button.windowID;
            if (id != windowId && id != 0) continue;
            // Keys after an answer in the same frame change nothing.
            const ModalKeys k = KeysOf(ev);
            if (!keys.enter && !keys.escape) {
              keys.move += k.move;
              keys.enter = k.enter;
              keys.escape = k.escape;
            }
            break;
          }
          default: break;
        }
        ImGui_ImplSDL2_ProcessEvent(&ev);
      }
      if (done) break;

      ImGui_ImplSDLRenderer_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      if (overGame) {
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // The stage is dimmed behind the box.
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), display, IM_COL32(0, 0, 0, 96));
      } else {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
      }
      bool open = true;
      ImGui::Begin(name.c_str(), overGame ? &open : nullptr, flags);
      if (ImGui::IsWindowAppearing()) ImGui::SetWindowFocus();
      const ModalStep step = frame(keys);
      const ImVec2 wanted = ImGui::GetWindowSize();
      ImGui::End();
      ImGui::Render();
      if (!open) {
        done = true;
        closedOtherwise = true;
      }
      if (step == ModalStep::Done) done = true;

      SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
      SDL_RenderClear(renderer);
      if (overGame && hooks_.drawGameWindow) {
        ContextScope outside(outer);
        hooks_.drawGameWindow();
      }
      ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
      SDL_RenderPresent(renderer);
      overGame_ = overGame ? view.get() : nullptr;
      // A window of its own takes the box's size (ImGui sizes an auto-sized
      // window over the first two frames), then shows.
      if (!overGame && !shown && ++frames >= 3) {
        const int w = static_cast<int>(std::ceil(wanted.x)), h = static_cast<int>(std::ceil(wanted.y));
        if (w > 0 && h > 0) SDL_SetWindowSize(window, w, h);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        shown = true;
      }
    }
    if (done) break;
    // The engine's timers tick while the box is up; the view waits for the
    // next event or tick, at most one frame.
    std::optional<uint32_t> next;
    if (hooks_.betweenFrames) next = hooks_.betweenFrames();
    const int wait = static_cast<int>(std::min<uint32_t>(next.value_or(16), 16));
    SDL_WaitEventTimeout(nullptr, wait);
  }
  overGame_ = outerView;
  if (closedOtherwise && dismiss) dismiss();
  if (quitSeen) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  if (overGame && hooks_.repaintGameWindow) hooks_.repaintGameWindow();
  return true;
}

void ImGuiDialogLayer::DrawOverGameWindow() {
  if (!overGame_) return;
  ContextScope scope(static_cast<ImGuiContext*>(overGame_));
  if (ImDrawData* d = ImGui::GetDrawData()) ImGui_ImplSDLRenderer_RenderDrawData(d);
}

const char* ButtonLabel(MessageAnswer a) {
  switch (a) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Cancel: return "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB";  // キャンセル
    case MessageAnswer::Abort: return "\xE4\xB8\xAD\xE6\xAD\xA2";                                   // 中止
    case MessageAnswer::Retry: return "\xE5\x86\x8D\xE8\xA9\xA6\xE8\xA1\x8C";                       // 再試行
    case MessageAnswer::Ignore: return "\xE7\x84\xA1\xE8\xA6\x96";                                  // 無視
    case MessageAnswer::Yes: return "\xE3\x81\xAF\xE3\x81\x84";                                     // はい
    case MessageAnswer::No: return "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88";                          // いいえ
    case MessageAnswer::All: return "\xE3\x81\x99\xE3\x81\xB9\xE3\x81\xA6";                         // すべて
  }
  return "OK";
}

namespace {

struct IconMark {
  ImU32 colour;
  const char* glyph;
};

std::optional<IconMark> MarkOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return IconMark{IM_COL32(200, 40, 40, 255), "\xC3\x97"};  // ×
    case MessageIcon::Warning: return IconMark{IM_COL32(230, 160, 0, 255), "!"};
    case MessageIcon::Information: return IconMark{IM_COL32(40, 100, 200, 255), "i"};
    case MessageIcon::Question: return IconMark{IM_COL32(40, 100, 200, 255), "?"};
    case MessageIcon::None: return std::nullopt;
  }
  return std::nullopt;
}

constexpr float kIconSize = 32.0f;
constexpr float kButtonWidth = 96.0f;
constexpr float kWrapWidth = 520.0f;

}  // namespace

std::optional<MessageAnswer> RunMessageBox(ImGuiDialogLayer& layer, const std::string& text,
                                           const std::string& caption, const std::vector<MessageAnswer>& buttons,
                                           MessageAnswer dismissed, MessageIcon icon, MessageAnswer preferred) {
  std::string labels;
  for (const MessageAnswer a : buttons) labels += ButtonLabel(a);
  const std::optional<IconMark> mark = MarkOf(icon);
  // The size a box of this text will have, for the choice of its window:
  // ImGui measures the same way in the frame.
  int lines = 1, longest = 0, run = 0;
  for (const char c : text) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) {
      longest = std::max(longest, ++run);
    }
  }
  const int textWidth = std::min(static_cast<int>(kWrapWidth), longest * static_cast<int>(ImGuiDialogLayer::kFontPixels));
  const int buttonsWidth = static_cast<int>(buttons.size()) * static_cast<int>(kButtonWidth + 10);
  const Size size{std::max(textWidth + (mark ? 48 : 0), buttonsWidth) + 40,
                  lines * 20 + 100 + (textWidth >= kWrapWidth ? 40 : 0)};
  MessageAnswer answer = dismissed;
  const size_t selected0 = static_cast<size_t>(std::find(buttons.begin(), buttons.end(), preferred) - buttons.begin());
  size_t selected = selected0 < buttons.size() ? selected0 : 0;
  const bool ran = layer.RunModal(
      caption, text + labels + (mark ? mark->glyph : ""), size,
      [&](const ModalKeys& keys) {
        if (keys.escape) {
          answer = dismissed;
          return ModalStep::Done;
        }
        if (!buttons.empty() && keys.move)
          selected = static_cast<size_t>(
              ((static_cast<long>(selected) + keys.move) % static_cast<long>(buttons.size()) +
               static_cast<long>(buttons.size())) %
              static_cast<long>(buttons.size()));
        if (keys.enter && !buttons.empty()) {
          answer = buttons[selected];
          return ModalStep::Done;
        }
        ImDrawList* draw = ImGui::GetWindowDrawList();
        if (mark) {
          const ImVec2 at = ImGui::GetCursorScreenPos();
          const ImVec2 centre(at.x + kIconSize * 0.5f, at.y + kIconSize * 0.5f);
          draw->AddCircleFilled(centre, kIconSize * 0.5f, mark->colour, 32);
          const ImVec2 g = ImGui::CalcTextSize(mark->glyph);
          draw->AddText(ImVec2(centre.x - g.x * 0.5f, centre.y - g.y * 0.5f), IM_COL32(255, 255, 255, 255),
                        mark->glyph);
          ImGui::Dummy(ImVec2(kIconSize, kIconSize));
          ImGui::SameLine(0, 16);
        }
        ImGui::BeginGroup();
        ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + kWrapWidth);
        const ImVec2 textAt = ImGui::GetCursorScreenPos();
        ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
        const ImVec2 textEnd = ImGui::GetItemRectMax();
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();
        layer.NoteTextRect(Rect{static_cast<int>(textAt.x), static_cast<int>(textAt.y),
                                static_cast<int>(std::ceil(textEnd.x)), static_cast<int>(std::ceil(textEnd.y))});
        ImGui::Spacing();
        // The buttons, centred under the text; the selected one is the
        // default that Enter answers.
        const float rowWidth = buttons.size() * kButtonWidth + (buttons.empty() ? 0 : (buttons.size() - 1) * 10.0f);
        const float avail = std::max(ImGui::GetContentRegionAvail().x, rowWidth);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - rowWidth) * 0.5f);
        for (size_t i = 0; i < buttons.size(); ++i) {
          if (i > 0) ImGui::SameLine(0, 10);
          const std::string label = std::string(ButtonLabel(buttons[i])) + "##b" + std::to_string(i);
          if (i == selected) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.72f, 0.95f, 1.0f));
          const bool pressed = ImGui::Button(label.c_str(), ImVec2(kButtonWidth, 0));
          if (i == selected) ImGui::PopStyleColor();
          if (pressed) {
            answer = buttons[i];
            return ModalStep::Done;
          }
        }
        return ModalStep::Continue;
      },
      [&] { answer = dismissed; });
  if (!ran) return std::nullopt;
  return answer;
}

}  // namespace zuk::platform::sdl
