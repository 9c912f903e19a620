// zukengine: the engine program. It shows the splash, builds the main form
// (start-up checks and stages), runs the window's message loop until play
// ends, tears everything down and releases the instance lock last.
//
//   zukengine [/d FOLDER] [/G] [/J] [/MF | /M]
//
// Exit status: 0 when play ended normally (the script's end, a close the
// game accepted), 1 when start-up failed or an error ended play, 2 for a
// parameter the engine does not know. Every message box is also written to
// stderr as a line.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/engine_main_form.h"
#include "app/format_keys_setting.h"
#include "app/game_settings.h"
#include "app/splash.h"
#include "platform/cdio/cdio_cd_audio.h"
#include "platform/ffmpeg/ffmpeg_movie_player.h"
#include "platform/fonts/system_fonts.h"
#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> params(argv + 1, argv + argc);
  const zuk::CommandLineCheck check = zuk::CheckCommandLine(params);
  if (check.help) {
    std::fputs(zuk::kCommandLineUsage, stdout);
    return 0;
  }
  if (!check.error.empty()) {
    std::fprintf(stderr, "zukengine: %s (zukengine --help lists the switches)\n", check.error.c_str());
    return 2;
  }
  zuk::EngineStart start{zuk::ParseCommandLine(params), zuk::platform::ExecutableFolder(),
                         zuk::save::UserDocumentsFolder()};
  // The form makes the data folder current: a relative one is taken from
  // where the program was started, once, before that.
  start.commandLine.dataFolder = zuk::ResolveFolder(start.commandLine.dataFolder, zuk::platform::CurrentFolder());
  const std::string gameFolder =
      start.commandLine.dataFolder.empty() ? start.programFolder : start.commandLine.dataFolder;
  // The start-up box says only that the data could not be read; the line
  // says where the engine looked and for what.
  if (const std::string problem = zuk::GameFolderProblem(gameFolder); !problem.empty())
    std::fprintf(stderr, "zukengine: %s\n", problem.c_str());
  std::string error;
  // Games made with other format keys name them in the engine's settings.
  if (!zuk::ApplyFormatKeysSetting(&error)) std::fprintf(stderr, "zukengine: %s (the built-in keys stay)\n", error.c_str());
  auto sdl = zuk::platform::sdl::SdlPlatform::Create({zuk::kSplashWidth, zuk::kSplashHeight}, &error);
  if (!sdl) {
    std::fprintf(stderr, "zukengine: %s\n", error.c_str());
    return 1;
  }
  zuk::platform::Platform& platform = sdl->platform();
  zuk::platform::SystemFonts textFonts;
  platform.textFonts = &textFonts;
  // Movies play their sound through the platform's mixer; the player ends
  // before the platform does.
  zuk::platform::FfmpegMoviePlayer movies(platform.mixer);
  platform.movies = &movies;
  zuk::platform::CdioCdAudio cdAudio;
  platform.cdAudio = &cdAudio;
  // The faces the engine's text and menu bar use come from the last run's
  // record while nothing fontconfig reads has changed and the game has
  // registered no font of its own: fontconfig's configuration then never
  // loads. Faces looked up meanwhile are written to the record at the end.
  textFonts.RememberFaces(true);
  sdl->SetMenuFaceSource(
      [&textFonts] { return textFonts.JapaneseUiFaceFile(&zuk::platform::sdl::JapaneseMenuFontFile); });
  {
    zuk::TSplash splash(*platform.window, &textFonts);
    splash.Show(gameFolder);
  }
  zuk::platform::ReportMoment("first-present");
  zuk::EngineProcessState process;
  // The player's settings: read at start, written when play ends.
  zuk::SettingsPlaces places = zuk::SettingsPlaces::ForUser();
  places.gameFolder = gameFolder;
  places.documentsFolder = start.documentsFolder;
  zuk::GameSettings settings(std::move(places));
  auto form = std::make_unique<zuk::TEngineMainForm>(platform, process, start, &settings);
  platform.window->SetBordered(true);
  form->FormShow();
  platform.loop->SetEventHandler([&form](const zuk::platform::InputEvent& e) { return form->HandleInputEvent(e); });
  if (!form->closed()) platform.loop->Run();
  // Play has ended: the window goes before the teardown.
  platform.window->Hide();
  const int status = process.ExitStatus();
  form.reset();
  sdl->SetMenuFaceSource(nullptr);
  textFonts.RememberFaces(false);
  return status;
}
