/*
 * Draws the names and values of two variable grids in a second SDL window that has its own
 * renderer and ImGui context. Rows arrive through SetRows, and Show makes the window the first
 * time it is needed. Feed passes the window's events to ImGui and asks for a few frames; Update,
 * called after the event pump, decides whether a frame is due and has Frame draw it. Clicks and
 * close requests are just noted while events and frames are handled, and Update runs their
 * callbacks once no ImGui frame is open. The ImGui context is switched in for each use and the
 * previous one put back afterwards.
 */
#include "platform/sdl/sdl_variable_list_window.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/imgui_menu_bar.h"

namespace zuk::platform::sdl {

namespace {

// "変数リスト", "ローカル変数", "グローバル変数", "無し" (UTF-8).
constexpr char kCaption[] = "変数リスト";
constexpr char kLocalsLabel[] = "ローカル変数";
constexpr char kGlobalsLabel[] = "グローバル変数";
constexpr char kNone[] = "無し";
constexpr float kFontPixels = 12.0f;
constexpr float kNameColumn = 117.0f;
constexpr float kSplitter = 4.0f;

// ImGui works on one global current context. This switches to the given one and restores the
// former on every way out of the block, so another user of ImGui finds its own context again.
class ContextScope {
 public:
  explicit ContextScope(void* c) : before_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(c));
  }
  ~ContextScope() { ImGui::SetCurrentContext(before_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* before_;
};

}  // namespace

// SDL_Event is a union, and each kind keeps its window id in a different member, so the type has
// to choose which one is read. An event kind without a case here counts as belonging to no window,
// and Owns then leaves it to the game.
std::optional<Uint32> EventWindowId(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_WINDOWEVENT: return ev.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return ev.key.windowID;
    case SDL_TEXTEDITING: return ev.edit.windowID;
    case SDL_TEXTINPUT: return ev.text.windowID;
    case SDL_MOUSEMOTION: return ev.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return ev.button.windowID;
    case SDL_MOUSEWHEEL: return ev.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return ev.drop.windowID;
    default: return std::nullopt;
  }
}

struct SdlVariableListWindow::Font {
  ImVector<ImWchar> ranges;  // must outlive the atlas's font
  std::string file;
};

SdlVariableListWindow::SdlVariableListWindow(SDL_Window* gameWindow) : gameWindow_(gameWindow) {
  // Seeds the atlas text with the fixed labels, so that the first font built can already draw
  // them. No window or context exists yet.
  CoverTexts(std::string(kCaption) + kLocalsLabel + kGlobalsLabel + kNone);
}

SdlVariableListWindow::~SdlVariableListWindow() {
  if (context_) {
    // The backends shut down while their context is current and the renderer still exists. The
    // font's ranges are freed after the context, whose atlas points at them, and the renderer goes
    // before its window.
    ContextScope scope(context_);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
  }
  delete font_;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Runs its setup once; later calls return true at once. If the window or the renderer cannot be
// made, window_ is null again, so the next Show tries afresh.
bool SdlVariableListWindow::Make() {
  if (window_) return true;
  // A tool window: sizeable, no entry in the task bar.
  window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  windowId_ = SDL_GetWindowID(window_);
  SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
  SDL_SetWindowMaximumSize(window_, kMaxWidth, 16384);
  // Beside the game's window, on its right where the screen has room, else
  // on its left, else at the screen's right edge.
  int gx = 0, gy = 0, gw = 0, gh = 0;
  SDL_GetWindowPosition(gameWindow_, &gx, &gy);
  SDL_GetWindowSize(gameWindow_, &gw, &gh);
  SDL_Rect screen{0, 0, 0, 0};
  // SDL gives a negative index when it cannot tell the display; the first display is taken then.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(gameWindow_));
  if (SDL_GetDisplayUsableBounds(display, &screen) != 0 || screen.w <= 0) screen = SDL_Rect{0, 0, 1 << 14, 1 << 14};
  // On a screen 1920 wide starting at 0, a game 640 wide at x = 100 puts the list at 748. With the
  // game at 1200, 1848 + 212 passes the edge, so the list goes to 1200 - 212 - 8 = 980. A game
  // filling the width leaves neither side, and the list lands at 1920 - 212 = 1708.
  int x = gx + gw + 8;
  if (x + kWidth > screen.x + screen.w) x = gx - kWidth - 8;
  if (x < screen.x) x = screen.x + screen.w - kWidth;
  SDL_SetWindowPosition(window_, std::max(screen.x, x), std::max(screen.y, gy));

  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  context_ = context;
  // The IO, the style and the backend setup below act on the current context, so this one must be
  // current until they are done.
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is stored
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(4, 4);
  style.ItemSpacing = ImVec2(4, 2);
  // One pixel above and below leaves 14 of a 16-pixel row for the Selectable, which is the
  // kRowHeight - 2 in DrawGrid; change them together.
  style.CellPadding = ImVec2(3, 1);
  style.WindowRounding = 0.0f;
  style.WindowBorderSize = 0.0f;
  font_ = new Font;
  font_->file = JapaneseMenuFontFile();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  ImGui::SetCurrentContext(before);
  // The atlas itself is built by the first Frame.
  fontStale_ = true;
  return true;
}

// The atlas holds Latin and the characters of the names shown so far.
void SdlVariableListWindow::CoverTexts(const std::string& text) {
  ImFontGlyphRangesBuilder have, wanted;
  have.AddText(atlasText_.c_str());
  wanted.AddText(text.c_str());
  // ASCII is skipped because BuildFont adds ImGui's default ranges anyway. One uncovered character
  // is enough to append the whole text and mark the font stale; a text made of known characters
  // costs no rebuild. atlasText_ only grows, so names shown earlier stay covered.
  for (unsigned c = 0x80; c <= 0xFFFF; ++c) {
    if (wanted.GetBit(c) && !have.GetBit(c)) {
      atlasText_ += text;
      fontStale_ = true;
      return;
    }
  }
}

void SdlVariableListWindow::BuildFont() {
  ImGuiIO& io = ImGui::GetIO();
  // With the old texture gone, the backend's NewFrame uploads the new atlas. This therefore has to
  // run before it, with the window's context current.
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  io.Fonts->Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  builder.AddText(atlasText_.c_str());
  // BuildRanges appends, so the old ranges must go first, and they may go only after the atlas
  // that pointed at them has been cleared.
  font_->ranges.clear();
  builder.BuildRanges(&font_->ranges);
  ImFont* font = nullptr;
  if (!font_->file.empty())
    font = io.Fonts->AddFontFromFileTTF(font_->file.c_str(), kFontPixels, nullptr, font_->ranges.Data);
  if (!font) io.Fonts->AddFontDefault();
  fontStale_ = false;
}

void SdlVariableListWindow::SetRows(VariableGridView locals, VariableGridView globals, std::string scriptName) {
  std::string text = scriptName;
  for (const std::string& n : locals.names) text += n;
  // The global names change once, at start; the locals with each script.
  for (const std::string& n : globals.names) text += n;
  // The names are gathered before the views are moved into the base class.
  CoverTexts(text);
  VariableListWindow::SetRows(std::move(locals), std::move(globals), std::move(scriptName));
  dirty_ = true;
}

void SdlVariableListWindow::Show() {
  VariableListWindow::Show();
  if (!Make() || shownNow_) return;
  // The game keeps the keyboard: the list is for watching beside it.
  const bool gameHadFocus = SDL_GetKeyboardFocus() == gameWindow_;
  // The hint is set around this one call and then cleared, so it does not affect windows shown
  // later.
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  SDL_ShowWindow(window_);
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, nullptr);
  // If the focus moved in spite of the hint, it is given back, but only when the game had it
  // before.
  if (gameHadFocus && SDL_GetKeyboardFocus() != gameWindow_) SDL_SetWindowInputFocus(gameWindow_);
  shownNow_ = true;
  dirty_ = true;
  framesWanted_ = 3;
}

void SdlVariableListWindow::Hide() {
  VariableListWindow::Hide();
  if (window_ && shownNow_) SDL_HideWindow(window_);
  shownNow_ = false;
}

bool SdlVariableListWindow::Owns(const SDL_Event& ev) const {
  // Before the window is made windowId_ is 0, and SDL uses 0 for events without a window; this
  // check keeps those from matching.
  if (!window_) return false;
  const std::optional<Uint32> id = EventWindowId(ev);
  return id && *id == windowId_;
}

void SdlVariableListWindow::Feed(const SDL_Event& ev) {
  if (!context_) return;
  if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) {
    // Only noted here; Update calls `closed` once the pump is done.
    closeAsked_ = true;
    return;
  }
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(&ev);
  // A press and its release may come in one batch: ImGui sees the release
  // a frame after the press, so a few frames follow any input.
  framesWanted_ = std::max(framesWanted_, 4);
}

void SdlVariableListWindow::Update() {
  if (closeAsked_) {
    closeAsked_ = false;
    if (closed) closed();
    return;
  }
  if (!shownNow_ || !context_) return;
  const Uint32 now = SDL_GetTicks();
  // Wanted frames are drawn at once, while changed values alone wait out kFrameMs. After a frame
  // at 1000 ms, a Refresh at 1020 stays pending in dirty_ until 1050. The unsigned difference
  // stays right when SDL's tick counter wraps.
  const bool due = framesWanted_ > 0 || (dirty_ && now - lastFrame_ >= kFrameMs);
  if (!due) return;
  if (framesWanted_ > 0) --framesWanted_;
  dirty_ = false;
  lastFrame_ = now;
  Frame();
  if (clicked_) {
    // The click is taken out before the callback, so an Update reached from inside rowClicked
    // cannot run it a second time.
    const auto [local, row] = *clicked_;
    clicked_.reset();
    if (rowClicked) rowClicked(local, row);
    // The edit's box has had the events meanwhile; draw the new value.
    dirty_ = true;
    framesWanted_ = std::max(framesWanted_, 2);
  }
}

void SdlVariableListWindow::DrawGrid(bool local, const VariableGridView& grid, float height) {
  const char* id = local ? "##locals" : "##globals";
  const ImGuiTableFlags flags = ImGuiTableFlags_BordersInner | ImGuiTableFlags_BordersOuter |
                                ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  GridPlace& place = local ? localPlace_ : globalPlace_;
  place.left = static_cast<int>(at.x);
  place.top = static_cast<int>(at.y);
  place.width = static_cast<int>(ImGui::GetContentRegionAvail().x);
  place.rowPitch = kRowHeight;
  // ImGui reads a height of zero or less as "fill" or "measure from the bottom", hence the
  // minimum. When BeginTable returns false, EndTable must not be called.
  if (!ImGui::BeginTable(id, 2, flags, ImVec2(0, std::max(height, 20.0f)))) return;
  ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, kNameColumn);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  if (!grid.enabled) {
    // A grid with nothing to list: one row "無し", greyed.
    ImGui::BeginDisabled();
    ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(kNone);
    ImGui::EndDisabled();
    ImGui::EndTable();
    return;
  }
  ImGuiListClipper clipper;
  // The clipper submits just the rows in view, so valueOf is not asked about the others. It counts
  // on rows of equal height.
  clipper.Begin(static_cast<int>(grid.names.size()), kRowHeight);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
      ImGui::TableSetColumnIndex(0);
      // The row number keeps ImGui's ids apart when two variables have the same name.
      ImGui::PushID(row);
      // Whole-row selection; a click's release edits the row.
      if (ImGui::Selectable(grid.names[static_cast<size_t>(row)].c_str(), false,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap,
                            ImVec2(0, kRowHeight - 2)))
        clicked_ = std::make_pair(local, static_cast<size_t>(row));
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      // Values are fetched anew in each frame and not kept, which is why Refresh needs only to set
      // dirty_.
      const std::string value = valueOf ? valueOf(local, static_cast<size_t>(row)) : std::string();
      ImGui::TextUnformatted(value.c_str());
    }
  }
  ImGui::EndTable();
}

namespace {

// Bold by drawing the text twice, a pixel apart: the face has one weight.
void BoldLabel(const char* text) {
  // Read before TextUnformatted moves the cursor; the draw-list copy does not take part in the
  // layout.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 1, at.y), ImGui::GetColorU32(ImGuiCol_Text), text);
  ImGui::TextUnformatted(text);
}

}  // namespace

void SdlVariableListWindow::Frame() {
  ContextScope scope(context_);
  // ImGui locks the atlas during a frame, so a rebuild has to come before NewFrame.
  if (fontStale_) BuildFont();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(display);
  ImGui::Begin("##varlist", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // The upper panel (locals) keeps its height; the lower one (globals and
  // the script's name) takes the rest. The splitter between moves the line.
  const float total = ImGui::GetContentRegionAvail().y;
  const float lowerMin = line * 3 + 20;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With a 14-pixel line lowerMin is 62: a total of 318 allows up to 256, while a total
  // of 100 would give 38 and is raised to 48.
  topPanel_ = std::clamp(topPanel_, static_cast<float>(kTopPanelMin), std::max<float>(kTopPanelMin, total - lowerMin));
  BoldLabel(kLocalsLabel);
  // topPanel_ includes the label's line, so the grid gets the rest.
  DrawGrid(true, locals(), topPanel_ - line);
  ImGui::InvisibleButton("##splitter", ImVec2(ImGui::GetContentRegionAvail().x, kSplitter));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  // Takes effect in the next frame, after the clamp above has limited it.
  if (ImGui::IsItemActive()) topPanel_ += ImGui::GetIO().MouseDelta.y;
  BoldLabel(kGlobalsLabel);
  DrawGrid(false, globals(), ImGui::GetContentRegionAvail().y - line - 2);
  ImGui::TextUnformatted(scriptName().c_str());
  ImGui::End();
  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
}

}  // namespace zuk::platform::sdl
