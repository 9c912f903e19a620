// zuksample ROOT [--packed] [--wait] [--pictures] [--motion] [--messages] [--sound FILE] [--movie FILE] [--script-error] [--missing-picture NAME] [--jump-forever|--call-forever] [--help-menu] [--full-screen] [--cd-track N]: writes the sample game (ROOT/Top or
// ROOT/ZUKDatas.pck), to be run with `zukengine /d ROOT`. With --wait the
// game waits for the window to be closed instead of ending by itself; with
// --pictures it shows a crossfaded picture scene and waits; with --motion
// the same scene waits for a click, moves the character 100 pixels to the
// right over a second and shows a message; with --messages
// it types two messages, each waiting for a click, and then waits; with
// --sound FILE the scenario first plays that .wav or .ogg file once; with
// --movie FILE it then plays that .avi file once and waits for its end; with
// --script-error it first calls a scenario script the game does not have;
// with --missing-picture NAME it loads a picture of that name, which the
// game does not have;
// with --jump-forever or --call-forever its scene ends in a loop that never
// waits (a jump to itself, a script calling itself by name); with --help-menu
// it has a second menu "Help" with the item "About"; with --full-screen it
// starts by switching to full screen; with --cd-track N it plays track N of
// the game CD once, waits for its end and then shows a green stage.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

#include "cli/tool_args.h"
#include "samplegame/sample_game.h"

int main(int argc, char** argv) {
  constexpr char kUsage[] =
      "usage: zuksample ROOT [--packed] [--wait] [--pictures] [--motion] [--messages] [--sound FILE] [--movie FILE] "
      "[--script-error] [--missing-picture NAME] [--jump-forever|--call-forever] [--help-menu] [--full-screen] [--cd-track N]\n";
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool packed = false;
  zuk::tools::SampleGameOptions options;
  std::vector<uint8_t> sound, movie;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--packed") packed = true;
    else if (flag == "--wait") options.waitForClose = true;
    else if (flag == "--pictures") options.pictureScene = true;
    else if (flag == "--motion") options.motionScene = true;
    else if (flag == "--messages") options.messageScene = true;
    else if (flag == "--script-error") options.callMissingScript = true;
    else if (flag == "--help-menu") options.helpMenu = true;
    else if (flag == "--full-screen") options.fullScreen = true;
    else if (flag == "--missing-picture" && i + 1 < argc) options.missingPicture = argv[++i];
    else if (flag == "--cd-track" && i + 1 < argc) {
      const std::string n = argv[++i];
      if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
        std::fprintf(stderr, "zuksample: --cd-track takes a track from 1 to 99, not %s\n", n.c_str());
        return 2;
      }
      options.cdTrack = std::stoi(n);
    }
    else if (flag == "--jump-forever") options.runaway = zuk::tools::SampleGameOptions::Runaway::kJump;
    else if (flag == "--call-forever") options.runaway = zuk::tools::SampleGameOptions::Runaway::kCall;
    else if (flag == "--sound" && i + 1 < argc) {
      const std::string path = argv[++i];
      auto bytes = zuk::files::ReadWholeFile(path);
      if (!bytes) {
        std::fprintf(stderr, "zuksample: cannot read %s\n", path.c_str());
        return 1;
      }
      sound = std::move(*bytes);
      options.sound = &sound;
      options.soundIsOgg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
    }
    else if (flag == "--movie" && i + 1 < argc) {
      const std::string path = argv[++i];
      auto bytes = zuk::files::ReadWholeFile(path);
      if (!bytes) {
        std::fprintf(stderr, "zuksample: cannot read %s\n", path.c_str());
        return 1;
      }
      movie = std::move(*bytes);
      options.movie = &movie;
    }
    else argc = 0;
  }
  // A root that looks like a switch is a mistake, not a folder to make.
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  if (!zuk::tools::WriteSampleGame(argv[1], packed, options, &error)) {
    std::fprintf(stderr, "zuksample: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
