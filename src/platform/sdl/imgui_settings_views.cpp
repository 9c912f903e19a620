/*
 * Builds three modal dialogs with Dear ImGui, each by handing a frame function to the dialog
 * layer's RunModal and waiting for its result. The frame function looks at Esc and Enter first,
 * then submits the widgets, and returns Done or Continue. Widgets write straight into the caller's
 * view, or into a local buffer for the text entry, while the answer sits in a local captured by
 * reference. A false result from RunModal becomes an empty optional, which keeps "not shown" apart
 * from "cancelled".
 */
#include "platform/sdl/imgui_settings_views.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace zuk::platform::sdl {

namespace {

constexpr float kButtonWidth = 96.0f;

// OK and Cancel, right-aligned; the answer when one was pressed.
std::optional<bool> OkCancelRow(const char* cancelLabel) {
  // Two buttons and the gap: 96 * 2 + 10 = 202. With the content's right edge at 592 the row
  // starts at x = 390; the max keeps it from starting left of the cursor when the window is
  // narrower than the row.
  const float row = kButtonWidth * 2 + 10;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - row));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.72f, 0.95f, 1.0f));
  const bool ok = ImGui::Button("OK##ok", ImVec2(kButtonWidth, 0));
  ImGui::PopStyleColor();
  ImGui::SameLine(0, 10);
  const bool cancel = ImGui::Button(cancelLabel, ImVec2(kButtonWidth, 0));
  if (ok) return true;
  if (cancel) return false;
  return std::nullopt;
}

}  // namespace

// Choices land in `view` as they are clicked and Cancel does not restore them, so a caller that
// gets false must drop the view's contents itself.
std::optional<bool> RunTypingConfig(ImGuiDialogLayer& layer, TypingConfigView& view) {
  static constexpr char kTitle[] = "タイピング設定";
  static constexpr char kHeading[] = "タイピング時のローマ字の適用条件を設定できます";
  static constexpr char kTt[] = "可能な場合に次の文字を重ねて「ッ」を処理する";
  static constexpr char kNn[] = "可能な場合に「ン」を「N」一文字で処理する";
  std::string texts = std::string(kHeading) + kTt + kNn;
  for (const TypingConfigView::Group& g : view.groups) texts += g.caption;
  bool answer = false;
  const bool ran = layer.RunModal(
      kTitle, texts, Size{600, 420},
      [&](const ModalKeys& keys) {
        // Esc is tested before Enter, so it wins when both arrive in one frame. Either key ends
        // the dialog before any widget of that frame is submitted.
        if (keys.escape) {
          answer = false;
          return ModalStep::Done;
        }
        if (keys.enter) {
          answer = true;
          return ModalStep::Done;
        }
        ImGui::TextUnformatted(kHeading);
        // The groups in four columns, scrolled within the dialog's client.
        ImGui::BeginChild("groups", ImVec2(560, 230), true);
        // EndTable may be called only when BeginTable returned true, whereas EndChild below is due
        // whatever BeginChild returned.
        if (ImGui::BeginTable("slots", 4)) {
          for (size_t i = 0; i < view.groups.size(); ++i) {
            TypingConfigView::Group& g = view.groups[i];
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(g.caption.c_str());
            for (size_t k = 0; k < g.items.size(); ++k) {
              // ImGui derives a widget's identity from its label, and the part from "##" on is not
              // displayed. Group 2, item 0 gets the suffix "##g2_0", so equal item texts in
              // different groups stay separate buttons.
              const std::string label = g.items[k] + "##g" + std::to_string(i) + "_" + std::to_string(k);
              // A `selected` that matches no index simply leaves the group with no button lit
              // until one is clicked.
              if (ImGui::RadioButton(label.c_str(), g.selected == static_cast<int>(k))) g.selected = static_cast<int>(k);
              if (k + 1 < g.items.size()) ImGui::SameLine();
            }
          }
          ImGui::EndTable();
        }
        ImGui::EndChild();
        ImGui::Checkbox(kTt, &view.doubledConsonant);
        ImGui::Checkbox(kNn, &view.singleN);
        if (const std::optional<bool> pressed = OkCancelRow("Cancel##cancel")) {
          answer = *pressed;
          return ModalStep::Done;
        }
        return ModalStep::Continue;
      },
      [&] { answer = false; });
  if (!ran) return std::nullopt;
  return answer;
}

std::optional<bool> RunSoundConfig(ImGuiDialogLayer& layer, SoundConfigView& view) {
  static constexpr char kTitle[] = "サウンド設定";
  static constexpr char kGroup[] = "音声関連の設定を行えます";
  std::string texts = std::string(kGroup) + view.note + view.directX;
  for (const SoundConfigView::CheckRow& r : view.rows) texts += r.caption;
  for (const std::string& d : view.drives) texts += d;
  bool answer = false;
  const bool ran = layer.RunModal(
      kTitle, texts, Size{SoundConfigView::kWidth + 40, SoundConfigView::kHeight + 80},
      [&](const ModalKeys& keys) {
        if (keys.escape) {
          answer = false;
          return ModalStep::Done;
        }
        if (keys.enter) {
          answer = true;
          return ModalStep::Done;
        }
        // The panel: rows at their tops, as the model placed them.
        ImGui::BeginChild("panel", ImVec2(SoundConfigView::kWidth, SoundConfigView::kHeight - 40), true);
        ImGui::SetCursorPos(ImVec2(8, 2));
        ImGui::TextUnformatted(kGroup);
        for (int i = 0; i < SoundConfigView::kRowCount; ++i) {
          SoundConfigView::CheckRow& r = view.rows[static_cast<size_t>(i)];
          // A hidden row also takes along what hangs on it: the note of kSystem or the drive list
          // of kDrive.
          if (!r.visible) continue;
          ImGui::SetCursorPos(ImVec2(12, static_cast<float>(r.top)));
          const std::string label = r.caption + "##row" + std::to_string(i);
          ImGui::Checkbox(label.c_str(), &r.checked);
          if (i == SoundConfigView::kSystem && !view.note.empty()) {
            ImGui::SameLine();
            // SameLine has set x just past the checkbox; only y is replaced here, by the model's
            // own position for the note.
            ImGui::SetCursorPosY(static_cast<float>(view.noteTop));
            ImGui::TextColored(ImVec4(0.0f, 0.5f, 0.0f, 1.0f), "%s", view.note.c_str());
          }
          if (i == SoundConfigView::kDrive) {
            ImGui::SetCursorPos(ImVec2(SoundConfigView::kWidth - 90.0f, static_cast<float>(view.drivesTop)));
            ImGui::SetNextItemWidth(80);
            // Reads the value the checkbox above may have changed in this very frame, so the list
            // greys out or wakes without a frame's delay.
            ImGui::BeginDisabled(!r.checked);
            // An index outside the list, such as -1, or 3 with three drives, shows an empty
            // preview instead of reading past the vector.
            const char* shown =
                view.selectedDrive >= 0 && static_cast<size_t>(view.selectedDrive) < view.drives.size()
                    ? view.drives[static_cast<size_t>(view.selectedDrive)].c_str()
                    : "";
            if (ImGui::BeginCombo("##drives", shown)) {
              for (size_t d = 0; d < view.drives.size(); ++d)
                if (ImGui::Selectable(view.drives[d].c_str(), view.selectedDrive == static_cast<int>(d)))
                  view.selectedDrive = static_cast<int>(d);
              ImGui::EndCombo();
            }
            ImGui::EndDisabled();
          }
        }
        ImGui::EndChild();
        // The empty text still takes up one line, so the buttons below keep their height whether
        // or not the message shows.
        if (view.directXVisible) ImGui::TextColored(ImVec4(0.0f, 0.0f, 0.5f, 1.0f), "%s", view.directX.c_str());
        else ImGui::TextUnformatted("");
        if (const std::optional<bool> pressed = OkCancelRow("Cancel##cancel")) {
          answer = *pressed;
          return ModalStep::Done;
        }
        return ModalStep::Continue;
      },
      [&] { answer = false; });
  if (!ran) return std::nullopt;
  return answer;
}

// The outer optional is empty when no dialog ran, the inner one when it was cancelled. OK on an
// empty field gives an empty string, which is a real answer.
std::optional<std::optional<std::string>> RunTextQuery(ImGuiDialogLayer& layer, const std::string& caption,
                                                       const std::string& prompt, const std::string& text) {
  // Zero-filled, and at most 255 bytes are copied in, so a terminator always remains. The limit
  // counts UTF-8 bytes: at three bytes each, 85 kana fill it.
  std::array<char, 256> buffer{};
  std::copy_n(text.begin(), std::min(text.size(), buffer.size() - 1), buffer.begin());
  std::optional<std::string> answer;
  bool focused = false;
  const bool ran = layer.RunModal(
      caption, prompt + text + "キャンセル", Size{320, 140},
      [&](const ModalKeys& keys) {
        if (keys.escape) {
          answer.reset();
          return ModalStep::Done;
        }
        if (keys.enter) {
          // The field has not run yet in this frame, so this takes the text as the previous frame
          // left it.
          answer = std::string(buffer.data());
          return ModalStep::Done;
        }
        ImGui::TextUnformatted(prompt.c_str());
        // Focus goes to the next widget submitted, hence before InputText, and only in the first
        // frame; asking every frame would keep pulling the keyboard away from the buttons.
        if (!focused) {
          ImGui::SetKeyboardFocusHere();
          focused = true;
        }
        ImGui::SetNextItemWidth(280);
        ImGui::InputText("##value", buffer.data(), buffer.size());
        if (const std::optional<bool> pressed = OkCancelRow("キャンセル##cancel")) {
          if (*pressed) answer = std::string(buffer.data());
          else answer.reset();
          return ModalStep::Done;
        }
        return ModalStep::Continue;
      },
      [&] { answer.reset(); });
  if (!ran) return std::nullopt;
  // Wraps `answer` whole: after a cancel the caller gets a filled outer optional holding an empty
  // inner one.
  return answer;
}

}  // namespace zuk::platform::sdl
