/*
 * Copies the fonts marked in the configuration's bit mask into the temporary folder, then
 * registers every listed font from there or from the extra-data folder. Each path enters
 * installed_ only after AddFontFile has accepted it, so that list is exactly what RemoveGameFonts
 * has to undo. A failure while registering takes the same way back as a normal exit.
 */
#include "app/game_fonts.h"

#include "base/cp932.h"
#include "platform/files.h"

namespace zuk {

namespace {
// "テンポラリフォルダーが使用できません。"
constexpr char kTempFolderUnusable[] = "\x83\x65\x83\x93\x83\x7C\x83\x89\x83\x8A\x83\x74\x83\x48\x83\x8B\x83\x5F\x81"
                                       "\x5B\x82\xAA\x8E\x67\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// "重要データの初期化に失敗しました。"
constexpr char kImportantDataFailed[] = "\x8F\x64\x97\x76\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82"
                                        "\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
}  // namespace

bool GameFonts::InstallGameFonts(const SystemConfig& config) {
  const size_t count = GameFontCount(config);
  const uint8_t mask = config.fontExtractBits;
  if (mask != 0) {
    if (files_.PrepareTempFolder().empty()) {
      dialogs_.MessageBeep(platform::BeepKind::Error);
      dialogs_.ShowMessage(kTempFolderUnusable, "", platform::MessageButtons::Ok, platform::MessageIcon::Error);
      return false;
    }
    // The mask has eight bits, so only fonts 0 to 7 can be extracted: mask 5 copies fonts 0 and 2,
    // and the others come from the extra-data folder.
    for (size_t i = 0; i < count && i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      if (!files_.ExtractEntryToTemp(ConfigText(config.fontNames[i]))) {
        dialogs_.MessageBeep(platform::BeepKind::Error);
        dialogs_.ShowMessage(kImportantDataFailed, "", platform::MessageButtons::Ok, platform::MessageIcon::Error);
        return false;
      }
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string_view name = ConfigText(config.fontNames[i]);
    const bool extracted = i < 8 && (mask & (1u << i));
    const std::string folder = files_.GetKindFolder(extracted ? kKindExtract : kKindExtraData);
    std::optional<std::string> path;
    if (!folder.empty() && files::IsSafeComponent(name)) {
      path = files::FindInFolder(folder, name);
      if (!path) {
        auto utf8 = cp932::ToUtf8(name);
        path = folder + (utf8 ? *utf8 : std::string(name));
      }
    }
    if (!path || !files::IsRegularFile(*path) || !registry_.AddFontFile(*path)) {
      RemoveGameFonts();
      return false;
    }
    installed_.push_back(*path);
  }
  return true;
}

void GameFonts::RemoveGameFonts() {
  // The fonts are unregistered before the temporary folder goes, since extracted ones lie in it.
  // With the list emptied, a second call unregisters nothing.
  for (const std::string& path : installed_) registry_.RemoveFontFile(path);
  installed_.clear();
  ClearTempFolder();
}

bool GameFonts::ClearTempFolder() {
  files_.RemoveTempFolder();
  return true;
}

void GameFonts::ClearLeftoverTempFolders() {
  files_.RemoveTempFolder();
  files_.RemoveLeftoverTempFolders();
}

}  // namespace zuk
