// The settings dialogs and the text entry as modal views of the dialog
// layer. Each edits its view in place; nothing when no view could be shown.
// Private to the SDL backend.
#pragma once

#include <optional>
#include <string>

#include "platform/settings_views.h"
#include "platform/sdl/imgui_dialog_layer.h"

namespace zuk::platform::sdl {

// True for OK (Enter), false for Cancel (Esc, closing).
std::optional<bool> RunTypingConfig(ImGuiDialogLayer& layer, TypingConfigView& view);
std::optional<bool> RunSoundConfig(ImGuiDialogLayer& layer, SoundConfigView& view);
// A one-line entry with its caption and prompt (UTF-8): the text on OK.
std::optional<std::optional<std::string>> RunTextQuery(ImGuiDialogLayer& layer, const std::string& caption,
                                                       const std::string& prompt, const std::string& text);

}  // namespace zuk::platform::sdl
